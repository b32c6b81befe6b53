#pragma once

#include <QString>

#include <string>
#include <vector>

namespace mivo {

// What a write says about where it goes, in the window's language.

// Asked before a write that is not linked: the room of the open venue it goes to (with its port)
// when one is chosen, else the port it will write, or the ports in the order the link tries them.
QString writeQuestion(const QString& room, const std::vector<std::string>& ports);

// Beneath the link's "written" message: the port written and, for a room, the room.
QString writtenText(const QString& room, const QString& port);

} // namespace mivo
