/*
 * Mirrors the console session in four status bar labels. The constructor builds the labels,
 * subscribes to the session's state signal and draws once; each later signal causes a full redraw.
 * A redraw reads link state, port, preset file and change flag afresh from the session and keeps
 * nothing between calls, so it can be repeated freely.
 */
#include "app/StatusLine.h"

#include "app/ConsoleSession.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

namespace mivo {
namespace {
// The macro only marks these texts for extraction; tr() looks them up at each redraw, so the
// context given here has to stay the class's qualified name.
constexpr const char* kLinked = QT_TRANSLATE_NOOP("mivo::StatusLine", "已联机");
constexpr const char* kNotLinked = QT_TRANSLATE_NOOP("mivo::StatusLine", "未联机");
constexpr const char* kLinking = QT_TRANSLATE_NOOP("mivo::StatusLine", "正在联机…");
constexpr const char* kDisconnecting = QT_TRANSLATE_NOOP("mivo::StatusLine", "正在断开…");
constexpr const char* kPort = QT_TRANSLATE_NOOP("mivo::StatusLine", "端口：%1");
constexpr const char* kPreset = QT_TRANSLATE_NOOP("mivo::StatusLine", "配置文件：%1");
constexpr const char* kChanged = QT_TRANSLATE_NOOP("mivo::StatusLine", "* 有未保存的修改");
constexpr const char* kUnchanged = QT_TRANSLATE_NOOP("mivo::StatusLine", "无修改");

QLabel* addLabel(QStatusBar& bar, const char* name, int stretch) {
    auto* label = new QLabel(&bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setContentsMargins(6, 0, 6, 0);
    bar.addWidget(label, stretch);
    return label;
}
} // namespace

// The labels join the bar in the order their fields are declared in the header, so reordering
// those fields reorders the bar. Only the preset label stretches: it takes the spare width and
// pushes the change label to the far end.
StatusLine::StatusLine(QStatusBar& bar, ConsoleSession& session)
    : QObject(&bar), session_(session), link_(addLabel(bar, "statusLink", 0)),
      port_(addLabel(bar, "statusPort", 0)), preset_(addLabel(bar, "statusPreset", 1)),
      change_(addLabel(bar, "statusChange", 0)) {
    bar.setSizeGripEnabled(false);
    connect(&session, &ConsoleSession::editorStateChanged, this, &StatusLine::sync);
    // The signal reports later changes only; without this call the labels would stay blank until
    // the first one.
    sync();
}

void StatusLine::sync() {
    const QString port = session_.linkedPort();
    switch (session_.linkShown()) {
    case ConsoleSession::LinkShown::NotLinked:
        link_->setText(tr(kNotLinked));
        break;
    case ConsoleSession::LinkShown::Linking:
        link_->setText(tr(kLinking));
        break;
    case ConsoleSession::LinkShown::Linked:
        link_->setText(tr(kLinked));
        break;
    case ConsoleSession::LinkShown::Disconnecting:
        link_->setText(tr(kDisconnecting));
        break;
    }
    port_->setText(port.isEmpty() ? QString() : tr(kPort).arg(port));
    port_->setVisible(!port.isEmpty());
    // The label has the bare file name and the tooltip the full path; with no file both are empty,
    // so no tooltip appears.
    const QString file = session_.presetFile();
    preset_->setText(file.isEmpty() ? QString() : tr(kPreset).arg(QFileInfo(file).fileName()));
    preset_->setToolTip(QDir::toNativeSeparators(file));
    change_->setText(session_.showsChanges() ? tr(kChanged) : tr(kUnchanged));
}

} // namespace mivo
