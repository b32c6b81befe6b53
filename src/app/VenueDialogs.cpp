// The rooms panel's dialogs.
#include "app/Dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace mivo {
namespace {

// Must equal the context literal in the macros below; a differing one makes translate() return the
// untranslated source text.
constexpr const char* kContext = "mivo::VenueDialogs";
constexpr const char* kVenueCaption = QT_TRANSLATE_NOOP("mivo::VenueDialogs", "打开场所文件");
constexpr const char* kVenueFilter =
    QT_TRANSLATE_NOOP("mivo::VenueDialogs", "场所文件 (*.toml);;所有文件 (*)");
constexpr const char* kWriteCaption = QT_TRANSLATE_NOOP("mivo::VenueDialogs", "写入预设");
// %1 the room's name.
constexpr const char* kWriteText = QT_TRANSLATE_NOOP(
    "mivo::VenueDialogs", "将房间“%1”的预设写入其处理器？\n写入前会保存处理器现有的设置，"
                          "写入后会读回核对。");

QString translated(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

} // namespace

std::optional<QString> QtDialogs::openVenuePath() {
    const QString path = QFileDialog::getOpenFileName(parent_, translated(kVenueCaption), QString(),
                                                      translated(kVenueFilter));
    // Cancelling the file dialog yields an empty string; it becomes nullopt so that callers test
    // one thing, whether there is a path.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

bool QtDialogs::confirmRoomWrite(const QString& room) {
    // The room's name is filled in after the translation lookup, so a translated text has to keep
    // its %1.
    QMessageBox box(QMessageBox::Question, translated(kWriteCaption),
                    translated(kWriteText).arg(room), QMessageBox::Yes | QMessageBox::No, parent_);
    // Enter on the freshly opened box answers No, and so does Escape; a write to the processor
    // needs a deliberate Yes.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace mivo
