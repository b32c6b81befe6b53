/*
 * Maps each line state to its API word; a value outside the enum also reads "unreachable".
 */
#include "server/RoomLine.h"

namespace mivo {

std::string_view lineStateName(LineState state) {
    switch (state) {
    case LineState::Linked:
        return "linked";
    case LineState::Paused:
        return "paused";
    case LineState::Linking:
    case LineState::Unreachable:
        break;
    }
    return "unreachable";
}

} // namespace mivo
