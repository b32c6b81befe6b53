/*
 * Writes the driver's error report around two fixed markers and cuts the system's own words back
 * out from between them, which works only while both functions share these constants.
 */
#include "serial/SerialOwner.h"

#include <string>
#include <string_view>

namespace mivo {
namespace {

constexpr std::string_view kFailedWith = " Failed with the following error: \n";
constexpr std::string_view kPortLine = "\nPort: ";

} // namespace

std::string composeErrorReport(std::string_view operation, std::string_view systemText,
                               int portNumber) {
    std::string text = "WARNING:  ";
    text += operation;
    text += kFailedWith;
    text += systemText;
    text += kPortLine;
    text += std::to_string(portNumber);
    text += '\n';
    return text;
}

std::string errorReportText(std::string_view report) {
    const auto failed = report.find(kFailedWith);
    // Searched from the end, so a system text that holds a port line of its own stays whole.
    const auto port = report.rfind(kPortLine);
    if (failed == std::string_view::npos || port == std::string_view::npos || port < failed) {
        return std::string(report);
    }
    const std::size_t from = failed + kFailedWith.size();
    return std::string(report.substr(from, port - from));
}

} // namespace mivo
