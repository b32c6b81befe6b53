/*
 * Words the question asked before an unlinked write and the line that names its target afterwards.
 * Each function picks a template by what is known of the target, translates it and then fills in
 * the names, so a translation must keep the same %1 and %2.
 */
#include "app/WriteTargetText.h"

#include <QCoreApplication>
#include <QStringList>

namespace mivo {
namespace {

// Must match the context given in each QT_TRANSLATE_NOOP; with another one the lookup finds
// nothing and the Chinese source text is shown.
constexpr const char* kContext = "mivo::WriteTargetText";

// The whole setting goes, so the question says whose.
constexpr const char* kToRoom = QT_TRANSLATE_NOOP(
    "mivo::WriteTargetText", "控制台未联机。写配置会用控制台的设置替换房间“%1”（端口 %2）"
                             "处理器的全部设置。\n确定要写入吗？");
constexpr const char* kToPort = QT_TRANSLATE_NOOP(
    "mivo::WriteTargetText",
    "控制台未联机。写配置会用控制台的设置替换端口 %1 上处理器的全部设置。\n确定要写入吗？");
constexpr const char* kToFirstAnswering = QT_TRANSLATE_NOOP(
    "mivo::WriteTargetText", "控制台未联机。写配置会用控制台的设置替换以下端口中第一个应答的"
                             "处理器的全部设置：%1\n确定要写入吗？");
constexpr const char* kToWhatItFinds = QT_TRANSLATE_NOOP(
    "mivo::WriteTargetText", "控制台未联机。写配置会用控制台的设置替换所找到处理器的全部设置。"
                             "\n确定要写入吗？");
constexpr const char* kWrittenPort = QT_TRANSLATE_NOOP("mivo::WriteTargetText", "写入的端口：%1");
constexpr const char* kWrittenRoom =
    QT_TRANSLATE_NOOP("mivo::WriteTargetText", "写入的房间：%1（端口 %2）");
constexpr const char* kListSeparator = QT_TRANSLATE_NOOP("mivo::WriteTargetText", "、");

// As many as a question can show at a glance; the rest are tried all the same.
constexpr int kPortsShown = 8;

QString tr(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

} // namespace

QString writeQuestion(const QString& room, const std::vector<std::string>& ports) {
    if (!room.isEmpty() && !ports.empty()) {
        // The two-argument arg fills both places in one pass, so a room name that itself contains
        // %2 is left as it is.
        return tr(kToRoom).arg(room, QString::fromStdString(ports.front()));
    }
    if (ports.empty()) {
        return tr(kToWhatItFinds);
    }
    if (ports.size() == 1) {
        return tr(kToPort).arg(QString::fromStdString(ports.front()));
    }
    QStringList shown;
    for (const std::string& port : ports) {
        // Tested before adding: eight ports are listed in full, while ten give eight names and
        // then the ellipsis.
        if (shown.size() == kPortsShown) {
            shown << QStringLiteral("…");
            break;
        }
        shown << QString::fromStdString(port);
    }
    return tr(kToFirstAnswering).arg(shown.join(tr(kListSeparator)));
}

QString writtenText(const QString& room, const QString& port) {
    if (port.isEmpty()) {
        return {};
    }
    return room.isEmpty() ? tr(kWrittenPort).arg(port) : tr(kWrittenRoom).arg(room, port);
}

} // namespace mivo
