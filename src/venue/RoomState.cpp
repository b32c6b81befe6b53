/*
 * Reduces a finished room run, or a setting held right now, to one of four states with a count of
 * differing fields, and gives each state its words. Both overloads fill the count for Differs
 * alone and leave it 0 otherwise, so two states compare equal whenever they would read the same.
 */
#include "venue/RoomState.h"

namespace mivo {

RoomState roomStateOf(const RoomReport& report) {
    switch (report.outcome) {
    case RoomOutcome::Matches:
    case RoomOutcome::AlreadyMatching:
    case RoomOutcome::Verified:
        return {RoomStateKind::Matches, 0};
    case RoomOutcome::Differs:
        return {RoomStateKind::Differs, report.differences.size()};
    case RoomOutcome::NoAnswer:
        return {RoomStateKind::Unreachable, 0};
    case RoomOutcome::Failed:
        // A failed write read back differently: what it holds is known.
        if (!report.differences.empty()) {
            return {RoomStateKind::Differs, report.differences.size()};
        }
        // Read, then refused (its backup could not be kept): the room itself answered.
        if (report.answered && !report.writeBegan) {
            return {RoomStateKind::NotChecked, 0};
        }
        // Either the room never answered, or a write had begun and no comparison tells what it
        // holds now.
        return {RoomStateKind::Unreachable, 0};
    case RoomOutcome::Answers:
    case RoomOutcome::BackedUp:
    case RoomOutcome::Stopped:
    case RoomOutcome::NotReached:
        break;
    }
    return {RoomStateKind::NotChecked, 0};
}

RoomState roomStateOf(const ParameterImage& setting, const ParameterImage& preset, bool extension) {
    const std::size_t n = differingFields(setting, preset, extension).size();
    // Three differing fields give {Differs, 3}; none gives {Matches, 0}.
    return n == 0 ? RoomState{RoomStateKind::Matches, 0} : RoomState{RoomStateKind::Differs, n};
}

const char* roomStateText(RoomStateKind kind) {
    switch (kind) {
    case RoomStateKind::Matches:
        return "与预设一致";
    case RoomStateKind::Differs:
        return "有 %1 项与预设不同";
    case RoomStateKind::Unreachable:
        return "无法联接";
    case RoomStateKind::NotChecked:
        break;
    }
    return "未检查";
}

} // namespace mivo
