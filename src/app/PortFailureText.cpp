/*
 * Turns the link's and the serial layer's failure records into texts in the interface language.
 * The serial layer describes causes in fixed English phrases; these are matched against tables
 * here and swapped for translated ones, and a phrase that matches nothing is shown as it came.
 * portFailureText() lists the ports tried, linkFailureText() describes one failure, and both draw
 * on problemText().
 */
#include "app/PortFailureText.h"

#include "link/NetworkPortName.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <string_view>

namespace mivo {
namespace {

// Must equal the context written in the QT_TRANSLATE_NOOP marks; with another, lookups find
// nothing and the Chinese source text shows.
constexpr const char* kContext = "mivo::PortFailureText";

constexpr const char* kHeading = QT_TRANSLATE_NOOP("mivo::PortFailureText", "尝试过的端口：");
constexpr const char* kLine = QT_TRANSLATE_NOOP("mivo::PortFailureText", "%1：%2");
constexpr const char* kMissing = QT_TRANSLATE_NOOP("mivo::PortFailureText", "没有这个设备");
constexpr const char* kNotOpened = QT_TRANSLATE_NOOP("mivo::PortFailureText", "无法打开");
constexpr const char* kNoAnswer = QT_TRANSLATE_NOOP("mivo::PortFailureText", "处理器没有应答");
constexpr const char* kNotSerial =
    QT_TRANSLATE_NOOP("mivo::PortFailureText", "不是串口设备，而是%1");
constexpr const char* kBusy =
    QT_TRANSLATE_NOOP("mivo::PortFailureText", "正被其他程序占用：请关闭该程序后重试");
// arg() fills both places of %1: the group "dialout" gives "sudo usermod -aG dialout $USER".
constexpr const char* kRefused = QT_TRANSLATE_NOOP(
    "mivo::PortFailureText",
    "无权打开：设备属于用户组“%1”，请把您的用户加入该组（sudo usermod -aG %1 $USER），"
    "然后注销并重新登录");
constexpr const char* kJoinedSinceLogin = QT_TRANSLATE_NOOP(
    "mivo::PortFailureText",
    "无权打开：设备属于用户组“%1”，您的用户是在本次登录之后才加入该组的，请注销并重新登录");
constexpr const char* kGroupLockedOut = QT_TRANSLATE_NOOP(
    "mivo::PortFailureText", "无权打开：设备的用户组“%1”也没有读写权限，请向系统管理员申请权限");
constexpr const char* kUnreachable = QT_TRANSLATE_NOOP("mivo::PortFailureText", "网络端口：%1");
constexpr const char* kConnectionLost = QT_TRANSLATE_NOOP("mivo::PortFailureText", "连接已中断");
constexpr const char* kDeviceGone = QT_TRANSLATE_NOOP("mivo::PortFailureText", "设备已断开");
constexpr const char* kDevice = QT_TRANSLATE_NOOP("mivo::PortFailureText", "设备：%1");

// What a path is instead of a serial device, as the serial layer names it.
struct Nature {
    // Compared for equality, so a phrase changed in the serial layer must change here too.
    std::string_view core;
    const char* shown;
};
constexpr Nature kNatures[] = {
    {"a folder", QT_TRANSLATE_NOOP("mivo::PortFailureText", "一个文件夹")},
    {"a regular file", QT_TRANSLATE_NOOP("mivo::PortFailureText", "一个普通文件")},
    {"a block device (a disk)", QT_TRANSLATE_NOOP("mivo::PortFailureText", "一个块设备（磁盘）")},
    {"neither a file nor a device",
     QT_TRANSLATE_NOOP("mivo::PortFailureText", "既不是文件也不是设备")},
    {"a device that is not a terminal",
     QT_TRANSLATE_NOOP("mivo::PortFailureText", "一个不是终端的设备")},
};

// Why a network port did not connect or answer, as the serial layer says it.
constexpr Nature kNetworkReasons[] = {
    {"name not resolved", QT_TRANSLATE_NOOP("mivo::PortFailureText", "主机名无法解析")},
    {"connection refused", QT_TRANSLATE_NOOP("mivo::PortFailureText", "连接被拒绝")},
    {"connection dropped while the line was being set",
     QT_TRANSLATE_NOOP("mivo::PortFailureText", "设置线路参数时连接中断")},
    {kOnlyNoise, QT_TRANSLATE_NOOP("mivo::PortFailureText", "没有应答，只收到杂乱的字节")},
};
constexpr std::string_view kNoAnswerWithin = "no answer within ";
constexpr std::string_view kSeconds = " s";
constexpr const char* kNoAnswerInTime =
    QT_TRANSLATE_NOOP("mivo::PortFailureText", "%1 秒内没有应答");

// Looked up at each call, not when the tables are built: static data is initialised before a
// translator can be installed.
QString tr(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

QString natureText(const std::string& nature) {
    for (const Nature& n : kNatures) {
        if (n.core == nature) {
            return tr(n.shown);
        }
    }
    return fromStd(nature);
}

QString networkReason(const std::string& reason) {
    for (const Nature& n : kNetworkReasons) {
        if (n.core == reason) {
            return tr(n.shown);
        }
    }
    // A phrase with a varying number cannot stand in the table, so the number is cut out: in "no
    // answer within 2.5 s" the prefix takes 17 characters and the suffix 2, which leaves
    // substr(17, 3), "2.5".
    const std::string_view r = reason;
    if (r.starts_with(kNoAnswerWithin) && r.ends_with(kSeconds)) {
        const std::string_view seconds =
            r.substr(kNoAnswerWithin.size(), r.size() - kNoAnswerWithin.size() - kSeconds.size());
        return tr(kNoAnswerInTime).arg(QString::fromUtf8(seconds.data(), seconds.size()));
    }
    return fromStd(reason); // the system's own words
}

QString problemText(const OpenProblem& p) {
    const QString group = fromStd(p.group);
    switch (p.kind) {
    case OpenProblem::Kind::NotSerial:
        return tr(kNotSerial).arg(natureText(p.nature));
    case OpenProblem::Kind::Busy:
        return tr(kBusy);
    case OpenProblem::Kind::Unreachable:
        return tr(kUnreachable).arg(networkReason(p.reason));
    case OpenProblem::Kind::Refused:
        // The group's rights come first: without them, joining the group would not help. Otherwise
        // the advice depends on whether the user joined after this login, as a running session
        // keeps the groups it began with.
        if (!p.groupMayOpen) {
            return tr(kGroupLockedOut).arg(group);
        }
        return tr(p.joinedSinceLogin ? kJoinedSinceLogin : kRefused).arg(group);
    }
    return {};
}

// Goes from the most exact knowledge to the least: a recorded problem, then a port that opened but
// gave no answer, then a path that does not exist. What is left did not open, for a reason not
// recorded.
QString reasonText(const PortTried& port) {
    if (port.problem) {
        return problemText(*port.problem);
    }
    if (port.opened) {
        return tr(kNoAnswer);
    }
    // A network port's presence shows only when it is opened.
    if (!parseNetworkPortName(port.device) &&
        !QFileInfo::exists(QString::fromStdString(port.device))) {
        return tr(kMissing);
    }
    return tr(kNotOpened);
}

// Empty for Kind::None, which linkFailureText() passes on as no text.
QString failureReason(const LinkFailure& failure) {
    switch (failure.kind) {
    case LinkFailure::Kind::Missing:
        return tr(kMissing);
    case LinkFailure::Kind::Problem:
        return problemText(failure.problem);
    case LinkFailure::Kind::NoAnswer:
        return tr(kNoAnswer);
    case LinkFailure::Kind::Lost:
        return tr(parseNetworkPortName(failure.device) ? kConnectionLost : kDeviceGone);
    case LinkFailure::Kind::None:
        break;
    }
    return {};
}

} // namespace

QString linkFailureText(const LinkFailure& failure) {
    const QString reason = failureReason(failure);
    if (reason.isEmpty() || failure.device.empty()) {
        return reason;
    }
    // Both strings go into one arg() call, so a "%2" inside a device name is not taken for the
    // reason's place.
    return tr(kLine).arg(fromStd(failure.device), reason);
}

// No ports give an empty text, not a bare heading; two ports give three lines.
QString portFailureText(const std::vector<PortTried>& ports) {
    if (ports.empty()) {
        return {};
    }
    QString text = tr(kHeading);
    for (const PortTried& port : ports) {
        text += '\n' + tr(kLine).arg(fromStd(port.device), reasonText(port));
    }
    return text;
}

QString portErrorText(const std::string& device) {
    return tr(kDevice).arg(fromStd(device));
}

} // namespace mivo
