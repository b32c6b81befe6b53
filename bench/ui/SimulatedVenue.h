#pragma once

// A venue of simulated processors on pseudo-terminals in a folder of its own, for the rooms
// panel's benchmark and screenshots. POSIX only.
#include "presets/PresetFile.h"
#include "sim/PtySimulator.h"

#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace mivo::bench {

class SimulatedVenue {
public:
    struct Room {
        std::string name;
        std::optional<ParameterImage> image; // none: the room names no preset
        SimulatorFaults faults;
    };

    // The preset every room names; `rooms` hold what each processor holds.
    bool start(const ParameterImage& preset, const std::vector<Room>& rooms) {
        if (!dir_.isValid()) {
            return false;
        }
        const std::filesystem::path root(dir_.path().toStdString());
        // Saving mirrors the effect sends: a room given the preset holds what the file holds.
        ParameterImage saved = preset;
        if (!savePreset(root / "room.cfg", saved).ok()) {
            return false;
        }
        std::ostringstream text;
        text << "name = \"Test KTV\"\nhistory = \"history\"\n";
        for (const Room& room : rooms) {
            PtySimulator::Options options;
            options.image = !room.image || *room.image == preset ? saved : *room.image;
            options.faults = room.faults;
            sims_.push_back(std::make_unique<PtySimulator>(options));
            std::string error;
            if (!sims_.back()->start(&error)) {
                std::fprintf(stderr, "simulator: %s\n", error.c_str());
                return false;
            }
            text << "\n[rooms.\"" << room.name << "\"]\nport = \"" << sims_.back()->devicePath()
                 << "\"\n";
            if (room.image) {
                text << "preset = \"room.cfg\"\n";
            }
        }
        file_ = root / "venue.toml";
        std::ofstream(file_) << text.str();
        return true;
    }

    QString file() const { return QString::fromStdString(file_.string()); }

private:
    QTemporaryDir dir_;
    std::filesystem::path file_;
    std::vector<std::unique_ptr<PtySimulator>> sims_;
};

} // namespace mivo::bench
