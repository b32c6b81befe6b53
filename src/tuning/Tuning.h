#pragma once

// Tuning from a measurement tool's files, without any toolkit.
//
// Importing a filter file into a section:
//   const FilterFileResult parsed = parseFilterFile(text);      // parsed.error names the line
//   const EqSection* section = findEqSection("outRoomEq");       // or eqSections()
//   const EqFit fit = fitFilterFile(*parsed.file, *section, image);
//   if (!fit.ok()) show(fit.refusal);                            // nothing may change then
//   fit.bands[i]: filter asked (askedText(file.filters[*filter])) and codes held
//     (heldText(offset, codes)); fit.error: max, RMS, where; fit.askedDb / fit.fittedDb: curves
//   for (const EditOutcome& e : applyFit(fit, image)) send e.frames while linked;
//   (or fitChanges(fit, image): the offsets and codes, to store as one undo step)
// Exporting: exportEqualizerApo(*section, image).
// A measurement: parseMeasurement(text) -> Measurement::gridDb (offset to 0 dB average,
//   `covered` where it reaches), predictedDb(measurement, curveDb(page curve, image)).

#include "tuning/Biquad.h"
#include "tuning/EqExport.h"
#include "tuning/EqFit.h"
#include "tuning/EqSection.h"
#include "tuning/FilterFile.h"
#include "tuning/Measurement.h"
