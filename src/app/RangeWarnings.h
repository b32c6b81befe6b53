#pragma once

#include <QString>

namespace mivo {

class ParameterImage;

// The window's words about codes outside the range a page can set (a preset from elsewhere, a
// damaged file): the fields named, the first few, then a count. Empty when every code lies in
// its field's range.
QString rangeWarningCaption();
QString outOfRangeAfterLoad(const ParameterImage& image);
QString outOfRangeBeforeWrite(const ParameterImage& image);

} // namespace mivo
