#pragma once

#include "model/UiLanguage.h"
#include "server/HttpRequest.h"
#include "server/HttpResponse.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace mivo {

struct FieldInfo;

// A 200 answer with `object` as its body.
HttpResponse jsonAnswer(const QJsonObject& object);
// One line of JSON, as events and answers carry it.
std::string compactJson(const QJsonObject& object);
QString qs(const std::string& text);
// ISO 8601 in UTC to the millisecond: "2026-12-31T18:05:00.123Z".
QString isoTime(std::chrono::system_clock::time_point when);

// A body that must be one JSON object; false with why in `detail`.
bool parseObject(const std::string& body, QJsonObject& object, std::string& detail);

// The value of `name` in the target's query, percent-decoded; nothing when it is absent or
// malformed.
std::optional<std::string> queryValue(const HttpRequest& request, const std::string& name);
// The language of the texts of an answer: ?lang=en|zh, else the first of Accept-Language the
// console offers; Chinese, the console's own, when neither says.
Language requestLanguage(const HttpRequest& request);

// A field's code and text as mivo-cli get --lang prints them: {"code": N, "text": TEXT}.
QJsonObject codeAndText(const FieldInfo& field, std::uint8_t code, Language language);

} // namespace mivo
