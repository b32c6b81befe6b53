#include "pages/CoreTexts.h"

#include "model/DisplayTexts.h"

#include <QCoreApplication>

namespace mivo {
namespace {

constexpr const char* kContext = "mivo::CoreText";

// Each entry is the core's text byte for byte, as the Chinese window shows it.
constexpr const char* kMarked[] = {
    // Effect modes: sweet, bold, passionate.
    QT_TRANSLATE_NOOP("mivo::CoreText", "甜美"),
    QT_TRANSLATE_NOOP("mivo::CoreText", "豪迈"),
    QT_TRANSLATE_NOOP("mivo::CoreText", "激情"),
    // The mode button.
    QT_TRANSLATE_NOOP("mivo::CoreText", "简易模式"),
    QT_TRANSLATE_NOOP("mivo::CoreText", "全功能模式"),
    // The link's message boxes.
    QT_TRANSLATE_NOOP("mivo::CoreText", "Message"),
    QT_TRANSLATE_NOOP("mivo::CoreText", "SerialPort Not Found!...."),
    QT_TRANSLATE_NOOP("mivo::CoreText", "Device Not Found..."),
    QT_TRANSLATE_NOOP("mivo::CoreText", "Device Not Found!...."),
    QT_TRANSLATE_NOOP("mivo::CoreText", "已联机并成功读取设备数据!"),
    QT_TRANSLATE_NOOP("mivo::CoreText", "已成功向设备写入配置!"),
    QT_TRANSLATE_NOOP("mivo::CoreText", "已成功断开设备连接!"),
    // Preset files: the file dialogs' filter and the error boxes.
    QT_TRANSLATE_NOOP("mivo::CoreText", "Parameters File(*.cfg)"),
    QT_TRANSLATE_NOOP("mivo::CoreText", "Warning"),
    QT_TRANSLATE_NOOP("mivo::CoreText", "Warnning"),
    QT_TRANSLATE_NOOP("mivo::CoreText", "The File is invalid...!"),
    QT_TRANSLATE_NOOP("mivo::CoreText", "File Save Failed...!"),
    // The legend of the output page's graph.
    QT_TRANSLATE_NOOP("mivo::CoreText", "房间均衡"),
    QT_TRANSLATE_NOOP("mivo::CoreText", "中置均衡"),
    QT_TRANSLATE_NOOP("mivo::CoreText", "低音均衡"),
    QT_TRANSLATE_NOOP("mivo::CoreText", "低音分频"),
    // The serial driver's error boxes.
    QT_TRANSLATE_NOOP("mivo::CoreText", "Application Error"),
};

} // namespace

QString shownText(std::string_view coreText) {
    for (const char* marked : kMarked) {
        if (coreText == marked) {
            return QCoreApplication::translate(kContext, marked);
        }
    }
    return QString::fromUtf8(coreText.data(), static_cast<qsizetype>(coreText.size()));
}

std::string shownEffectModeName(int value) {
    return shownText(effectModeName(value)).toStdString();
}

} // namespace mivo
