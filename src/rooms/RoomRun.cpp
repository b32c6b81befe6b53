/*
 * Takes one room through a status, backup, check or write as a chain of asynchronous links, where
 * each link's callback either starts the next link or ends the run. start begins with a read, or
 * goes directly to the write when no earlier setting is wanted; afterRead settles the other three
 * actions and decides whether a write goes ahead. All links share one console image, which is a
 * read's result and a write's source, so it is refilled before each link. Findings gather in
 * report_, which is handed over complete when end calls ended_.
 */
#include "rooms/RoomRun.h"

#include "link/LinkSequencer.h"

namespace mivo {
namespace {

// Without a newline, find gives npos and substr returns the whole text.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

constexpr const char* kNoExtensionNote =
    "the processor has no extension block: the microphone tone bands were left out";
// Opens with a semicolon because it is appended to a message that already gives the failure.
constexpr const char* kMayHoldPart = "; the processor may hold part of its preset";

// The fields of the extension block where `device` does not hold `preset`.
std::vector<FieldDifference> toneBandDifferences(const ParameterImage& device,
                                                 const ParameterImage& preset) {
    std::vector<FieldDifference> out;
    for (const FieldDifference& d : differingFields(device, preset, true)) {
        if (d.field->offset >= layout::kExtensionBlockOffset) {
            out.push_back(d);
        }
    }
    return out;
}

} // namespace

// room_ is a reference, so the room must outlive the run. The link's directory holds this room's
// port alone, with system ports excluded.
RoomRun::RoomRun(const VenueRoom& room, Settings settings, std::function<void(RoomRun&)> ended)
    : room_(room), settings_(std::move(settings)), ended_(std::move(ended)),
      link_(PortDirectory({room.port}, PortDirectory::SystemPorts::Exclude), settings_.linkLimit,
            settings_.log) {
    report_.room = room.name;
    report_.port = room.port;
}

void RoomRun::start() {
    started_ = std::chrono::steady_clock::now();
    // Nothing to keep and nothing to compare: straight to the write.
    if (settings_.action == VenueAction::Write && !settings_.backup && settings_.force) {
        beginWrite();
        return;
    }
    link_.console().image.ResetToDefaults();
    link_.read([this](const LinkResult& r) { afterRead(r); });
}

// Without a store this counts as success and leaves the report unchanged. A failed save adds its
// reason to snapshotFailures, which stays a warning unless the caller takes it back out.
bool RoomRun::keep(SnapshotKind kind, const ParameterImage& image) {
    if (settings_.store == nullptr) {
        return true;
    }
    const SnapshotSaved saved = settings_.store->save(room_.name, kind, image);
    if (saved.ok) {
        report_.snapshots.push_back(saved.file);
    } else {
        report_.snapshotFailures.push_back(saved.message);
    }
    return saved.ok;
}

// A snapshot whose failure fails the room: its reason is the room's message, not a warning
// beside it.
std::string RoomRun::takeLastSnapshotFailure() {
    // back() needs a non-empty list: call this only straight after keep returned false, which has
    // just added the entry.
    std::string failure = std::move(report_.snapshotFailures.back());
    report_.snapshotFailures.pop_back();
    return failure;
}

void RoomRun::afterRead(const LinkResult& result) {
    report_.extension = result.extension;
    const bool status = settings_.action == VenueAction::Status;
    if (!result.ok) {
        // "No answer" is a processor greeted in vain; a device missing, busy or refused, or a
        // connection dropped, is named by the link's message.
        if (status && firstLine(result.message) == linktext::kNoDeviceAnswers) {
            end(RoomOutcome::NoAnswer, "");
            return;
        }
        const bool writing = settings_.action == VenueAction::Write;
        failedLink(writing ? RoomStep::ReadBeforeWrite : RoomStep::Read, result);
        end(RoomOutcome::Failed, (status    ? ""
                                  : writing ? "the read before the write failed (nothing was "
                                              "written): "
                                            : "the read failed: ") +
                                     result.message);
        return;
    }
    report_.answered = true;
    // A copy, because beginWrite overwrites the console's image with the preset while the old
    // setting is still needed for later comparison.
    const ParameterImage device = link_.console().image;
    before_ = device;
    beforeExtension_ = result.extension;
    const std::string note = result.extension ? "" : kNoExtensionNote;
    switch (settings_.action) {
    case VenueAction::Status:
        // The result is ignored on purpose: a processor that answered still counts as answering
        // when its snapshot fails, and the failure stays in the report as a warning.
        keep(SnapshotKind::Read, device);
        end(RoomOutcome::Answers, note);
        return;
    case VenueAction::Backup:
        // A backup that was not kept is no backup.
        if (!keep(SnapshotKind::Read, device)) {
            end(RoomOutcome::Failed, "read, but not kept: " + takeLastSnapshotFailure());
            return;
        }
        end(RoomOutcome::BackedUp, note);
        return;
    case VenueAction::Check:
        keep(SnapshotKind::Read, device);
        // Tone bands count only when the processor sent them and the preset has them. If either
        // lacks them, the main block alone decides between Matches and Differs.
        report_.differences = differingFields(device, *room_.presetImage,
                                              result.extension && room_.presetHasExtension);
        end(report_.differences.empty() ? RoomOutcome::Matches : RoomOutcome::Differs, note);
        return;
    case VenueAction::Write:
        break;
    }
    // Comes before the matching test and the stop request, so a room that ends as already matching
    // or stopped has had its setting kept too.
    if (settings_.backup && !keep(SnapshotKind::BeforeWrite, device)) {
        end(RoomOutcome::Failed, "the setting before the write could not be kept (" +
                                     takeLastSnapshotFailure() + "); nothing was written");
        return;
    }
    // Matching as check judges it: a 188-byte preset over the main block alone.
    if (!settings_.force &&
        differingFields(device, *room_.presetImage, result.extension && room_.presetHasExtension)
            .empty()) {
        end(RoomOutcome::AlreadyMatching, note);
        return;
    }
    // Asked last, after the read and the snapshot, so a stop that arrives during either still
    // prevents the write. A room that already matches is reported as such even when stopping.
    if (settings_.stopping && settings_.stopping()) {
        end(RoomOutcome::Stopped);
        return;
    }
    beginWrite();
}

void RoomRun::beginWrite() {
    report_.writeBegan = true;
    link_.console().image = *room_.presetImage;
    link_.write([this](const LinkResult& r) { afterWrite(r); }, settings_.firstBlockSent);
}

void RoomRun::afterWrite(const LinkResult& result) {
    // Kept for afterReadBack, which runs after another link and must still know how the write
    // ended.
    writeResult_ = result;
    if (result.ok) {
        keep(SnapshotKind::Write, *room_.presetImage);
        report_.extension = result.extension;
    }
    if (!settings_.verify) {
        // With no read-back to consult, the earlier read stands in for it. If a tone band held 3
        // before and the preset has 5, that field is listed and the room fails; if both held 5,
        // the unanswered write had nothing to change and the room passes.
        if (result.ok && !result.extension && before_ && beforeExtension_) {
            // The read before had the block, so the processor has one: its write went astray.
            report_.extension = true;
            report_.differences = toneBandDifferences(*before_, *room_.presetImage);
            if (!report_.differences.empty()) {
                end(RoomOutcome::Failed,
                    "written, but the processor did not answer the write of the microphone tone "
                    "bands, though it has them: the fields named may hold their old values" +
                        std::string(kMayHoldPart));
                return;
            }
            end(RoomOutcome::Verified);
        } else if (result.ok) {
            end(RoomOutcome::Verified, result.extension ? "" : kNoExtensionNote);
        } else {
            // The link's message says what a failed write may have left.
            failedLink(result.partialWrite ? RoomStep::WriteMidway : RoomStep::Write, result);
            end(RoomOutcome::Failed, "the write failed: " + result.message);
        }
        return;
    }
    // Even after a failed write: what the processor holds now is reported and kept.
    link_.console().image.ResetToDefaults();
    // The reset just before matters: the image still held the preset from beginWrite, so anything
    // this read did not deliver would otherwise compare as matching.
    link_.read([this](const LinkResult& r) { afterReadBack(r); });
}

void RoomRun::afterReadBack(const LinkResult& result) {
    // A failed write fails the room even when the read-back finds no differences; the read only
    // adds what the processor now holds.
    if (!writeResult_.ok) {
        std::string message = "the write failed: " + firstLine(writeResult_.message);
        if (result.ok) {
            keep(SnapshotKind::Read, link_.console().image);
            report_.differences =
                differingFields(link_.console().image, *room_.presetImage, result.extension);
        } else {
            message += "; it could not be read back: " + firstLine(result.message);
        }
        // The write's failure is recorded, not the read-back's, even when both links failed.
        failedLink(writeResult_.partialWrite ? RoomStep::WriteMidway : RoomStep::Write,
                   writeResult_);
        end(RoomOutcome::Failed, message);
        return;
    }
    if (!result.ok) {
        failedLink(RoomStep::ReadBack, result);
        end(RoomOutcome::Failed,
            "written, but the read-back failed: " + result.message + kMayHoldPart);
        return;
    }
    // The extension block counts wherever either read found it: a write whose tone bands went
    // unanswered is no sign that the processor lacks them.
    const bool extension = result.extension || (before_ && beforeExtension_);
    report_.extension = extension;
    if (extension && !result.extension) {
        // The main block alone is compared, since no tone bands came back and the image holds none
        // of the processor's values for them.
        report_.differences = differingFields(link_.console().image, *room_.presetImage, false);
        end(RoomOutcome::Failed,
            "written, but the read-back sent no extension block, though the read before the "
            "write had one: the microphone tone bands could not be checked" +
                std::string(kMayHoldPart));
        return;
    }
    // Here extension equals result.extension, the other case having returned above. Unlike the
    // test before the write, presetHasExtension is not consulted.
    report_.differences = differingFields(link_.console().image, *room_.presetImage, extension);
    if (!report_.differences.empty()) {
        // What it holds instead is kept too.
        keep(SnapshotKind::Read, link_.console().image);
        end(RoomOutcome::Failed, "written, but the read-back differs" + std::string(kMayHoldPart));
        return;
    }
    end(RoomOutcome::Verified, extension ? "" : kNoExtensionNote);
}

// Called for failed links only; a room that fails over a snapshot or differing fields leaves both
// members untouched.
void RoomRun::failedLink(RoomStep step, const LinkResult& result) {
    report_.failedStep = step;
    report_.linkFailure = result.failure;
}

// Every path through the callbacks that starts no further link must come here exactly once. The
// report is filled before ended_ runs, because the receiver reads it from inside that call.
void RoomRun::end(RoomOutcome outcome, std::string message) {
    report_.outcome = outcome;
    report_.message = std::move(message);
    report_.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    if (ended_) {
        ended_(*this);
    }
}

} // namespace mivo
