#pragma once

#include "model/ParameterImage.h"
#include "tuning/EqSection.h"

#include <string>

namespace mivo::tuning {

// The section as Equalizer APO text: one filter line per band with the frequency (the exact
// 1/12-octave centre the console's curve uses), Q and gain the codes mean, each after a comment
// with the band's name and texts. A shelf is LSC/HSC with Q 0.7071 (the console's fixed slope),
// a bypassed band an OFF line. Importing the text gives the same codes back.
std::string exportEqualizerApo(const EqSection& section, const ParameterImage& image);

} // namespace mivo::tuning
