/*
 * Builds the warnings shown when an image holds codes outside their fields' ranges, after a load
 * or before a write. Both go through filled(), which names up to kNamed fields and counts the
 * rest; an empty result tells the caller that there is nothing to warn about.
 */
#include "app/RangeWarnings.h"

#include "model/FieldRanges.h"

#include <QCoreApplication>

namespace mivo {
namespace {

constexpr const char* kContext = "mivo::RangeWarnings";
constexpr const char* kCaption = QT_TRANSLATE_NOOP("mivo::RangeWarnings", "超出范围的设置");
constexpr const char* kLoaded = QT_TRANSLATE_NOOP(
    "mivo::RangeWarnings", "配置文件中有 %1 项设置超出控制台可设置的范围：%2。\n已按原样载入。");
constexpr const char* kWriting =
    QT_TRANSLATE_NOOP("mivo::RangeWarnings", "控制台的设置中有 %1 项超出可设置的范围：%2。\n"
                                             "处理器如何处理这些值无法预知。仍要写入设备吗？");
constexpr const char* kMore = QT_TRANSLATE_NOOP("mivo::RangeWarnings", "%1，另有 %2 项");

// How many fields a box names before it counts the rest.
constexpr std::size_t kNamed = 3;

QString translated(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

QString filled(const char* pattern, const ParameterImage& image) {
    const std::vector<const FieldInfo*> fields = fieldsOutOfRange(image);
    if (fields.empty()) {
        return {};
    }
    QString named = QString::fromStdString(listOutOfRange(image, fields, kNamed));
    if (fields.size() > kNamed) {
        // With five fields out of range, three are named and "%2" becomes 5 - 3 = 2; the sentence
        // around it still gives the full count, 5.
        named = translated(kMore).arg(named).arg(fields.size() - kNamed);
    }
    return translated(pattern).arg(fields.size()).arg(named);
}

} // namespace

QString rangeWarningCaption() {
    return translated(kCaption);
}

QString outOfRangeAfterLoad(const ParameterImage& image) {
    return filled(kLoaded, image);
}

QString outOfRangeBeforeWrite(const ParameterImage& image) {
    return filled(kWriting, image);
}

} // namespace mivo
