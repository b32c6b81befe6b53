/*
 * Writes the server's counters and the state of its rooms as Prometheus text. prometheusText goes
 * metric by metric, not room by room, because the format wants the lines of one metric together;
 * perRoom therefore walks all rooms once for each gauge. The two counters belong to the whole
 * server and are written directly after the gauges.
 */
#include "venue/VenueMetrics.h"

#include <cstdio>
#include <functional>
#include <sstream>

namespace mivo {
namespace {

// The format requires these three escapes inside a quoted label value: a room named Bar "A" is
// written as Bar \"A\".
std::string labelValue(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// A stream's default of six significant digits would turn the Unix time 1700000000.5 into 1.7e+09;
// this gives 1700000000.500.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Must be written once per metric, before its samples. The help text goes out unescaped, so it
// must hold no backslash or line break.
void family(std::ostream& out, const char* name, const char* type, const char* help) {
    out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n';
}

// A room for which `value` returns nullopt gets no line; the heading is written even if no room
// has a value.
void perRoom(std::ostream& out, const VenueMetrics& m, const char* name, const char* help,
             const std::function<std::optional<std::string>(const RoomMetrics&)>& value) {
    family(out, name, "gauge", help);
    for (const RoomMetrics& r : m.rooms) {
        if (const auto v = value(r)) {
            out << name << "{room=\"" << labelValue(r.room) << "\"} " << *v << '\n';
        }
    }
}

} // namespace

std::string prometheusText(const VenueMetrics& m) {
    std::ostringstream out;
    perRoom(out, m, "mivo_room_up", "Whether the room's processor answered when last reached.",
            [](const RoomMetrics& r) { return std::string(r.up ? "1" : "0"); });
    perRoom(out, m, "mivo_room_linked", "Whether the server holds the room's line.",
            [](const RoomMetrics& r) { return std::string(r.linked ? "1" : "0"); });
    perRoom(out, m, "mivo_room_drift_fields",
            "Fields in which the room differed from its preset at the last check.",
            [](const RoomMetrics& r) -> std::optional<std::string> {
                // No sample until a first check; 0 would claim that the room matches its preset.
                if (!r.driftFields) {
                    return std::nullopt;
                }
                return std::to_string(*r.driftFields);
            });
    perRoom(out, m, "mivo_room_last_check_timestamp_seconds",
            "When the room was last compared with its preset.",
            [](const RoomMetrics& r) -> std::optional<std::string> {
                if (!r.lastCheck) {
                    return std::nullopt;
                }
                return number(*r.lastCheck);
            });
    perRoom(out, m, "mivo_room_last_change_timestamp_seconds",
            "When a field of the room was last changed through the server.",
            [](const RoomMetrics& r) -> std::optional<std::string> {
                if (!r.lastChange) {
                    return std::nullopt;
                }
                return number(*r.lastChange);
            });
    family(out, "mivo_login_failures_total", "counter", "Failed logins since the server started.");
    out << "mivo_login_failures_total " << m.loginFailures << '\n';
    family(out, "mivo_http_requests_total", "counter",
           "HTTP requests answered since the server started, by status code.");
    // A status code appears once it has an entry in the map, in ascending order.
    for (const auto& [code, count] : m.httpRequests) {
        out << "mivo_http_requests_total{code=\"" << code << "\"} " << count << '\n';
    }
    return out.str();
}

} // namespace mivo
