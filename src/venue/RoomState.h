#pragma once

#include "venue/RoomReport.h"

#include <cstddef>

namespace mivo {

// Where a room stands against its preset, as the rooms panel shows it.
enum class RoomStateKind { NotChecked, Matches, Differs, Unreachable };

struct RoomState {
    RoomStateKind kind = RoomStateKind::NotChecked;
    std::size_t differences = 0; // for Differs

    bool operator==(const RoomState&) const = default;
};

// What a room's run found out. A run that answered but ended before anything was compared
// leaves the room as unknown as before: not checked.
RoomState roomStateOf(const RoomReport& report);

// The state of a setting a processor holds (while linked, all that has reached it) against the
// preset.
RoomState roomStateOf(const ParameterImage& setting, const ParameterImage& preset, bool extension);

// The window's text of a state, as the Chinese window shows it; "%1" stands for the number of
// differing fields. The window translates it.
const char* roomStateText(RoomStateKind kind);

} // namespace mivo
