#pragma once

#include "tuning/EqFit.h"

#include <ostream>
#include <string>

namespace mivo::cli {

// An import's report: a line per band (band, what was asked, what it holds, tab-separated), the
// error of the section's curve and the preamp, which is never applied.
void printEqReport(std::ostream& out, const tuning::FilterFile& file, const tuning::EqFit& fit);

// The same as one JSON object: section, bands [{band, asked, held, codes}], error_db {max, rms,
// at_hz}, preamp_db; `room` first when it is not empty.
void printEqReportJson(std::ostream& out, const tuning::FilterFile& file, const tuning::EqFit& fit,
                       const std::string& room = {});

} // namespace mivo::cli
