#include "server/RoomLine.h"

namespace mivo {

std::string_view lineStateName(LineState state) {
    return state == LineState::Linked ? "linked" : "unreachable";
}

} // namespace mivo
