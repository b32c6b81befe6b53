/*
 * Turns JSON objects into answers and reads what a request carries: its body, its query and the
 * language it asks for. jsonAnswer() makes its body through compactJson(), and codeAndText() makes
 * its text through qs(). requestLanguage() asks queryValue() first and falls back to the
 * Accept-Language header. Nothing is kept between calls.
 */
#include "server/JsonAnswers.h"

#include "cli/ShownTexts.h"
#include "model/FieldTable.h"

#include <QDateTime>
#include <QJsonDocument>

#include <algorithm>
#include <sstream>
#include <vector>

namespace mivo {

HttpResponse jsonAnswer(const QJsonObject& object) {
    HttpResponse response;
    response.body = compactJson(object);
    return response;
}

std::string compactJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString isoTime(std::chrono::system_clock::time_point when) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toUTC().toString(Qt::ISODateWithMs);
}

// The first pair whose decoded key equals `name` decides, so "?lang=en&lang=zh" gives "en". A pair
// whose key does not decode is passed over, but a matching key with a malformed value ends the
// search with nothing.
std::optional<std::string> queryValue(const HttpRequest& request, const std::string& name) {
    const std::size_t mark = request.target.find('?');
    if (mark == std::string::npos) {
        return std::nullopt;
    }
    std::stringstream query(request.target.substr(mark + 1));
    std::string pair;
    while (std::getline(query, pair, '&')) {
        // Without '=' the whole pair is the key and the value stays empty: "?lang" gives "", not
        // nothing.
        const std::size_t equals = pair.find('=');
        std::string key;
        if (!percentDecode(pair.substr(0, equals), key) || key != name) {
            continue;
        }
        std::string value;
        if (equals != std::string::npos && !percentDecode(pair.substr(equals + 1), value)) {
            return std::nullopt;
        }
        return value;
    }
    return std::nullopt;
}

Language requestLanguage(const HttpRequest& request) {
    Language language = Language::Chinese;
    // A value that languageByName() does not take falls through to the header instead of failing
    // the request.
    if (const auto asked = queryValue(request, "lang"); asked && languageByName(*asked, language)) {
        return language;
    }
    const std::string header = request.header("accept-language");
    if (header.empty()) {
        return Language::Chinese;
    }
    // "zh-CN,zh;q=0.9,en;q=0.8": the tags by weight, the first of equals first.
    struct Tag {
        std::string name;
        double weight = 1;
    };
    std::vector<Tag> tags;
    std::stringstream list(header);
    std::string item;
    while (std::getline(list, item, ',')) {
        Tag tag;
        const std::size_t semicolon = item.find(';');
        tag.name = item.substr(0, semicolon);
        // For a tag of spaces only, the search gives npos and the erase clears it, so it is
        // dropped below.
        tag.name.erase(0, tag.name.find_first_not_of(' '));
        tag.name.erase(tag.name.find_last_not_of(' ') + 1);
        if (semicolon != std::string::npos) {
            const std::size_t q = item.find("q=", semicolon);
            if (q != std::string::npos) {
                // atof() gives 0 when no number follows, so "en;q=x" is left out just as "en;q=0"
                // is.
                tag.weight = std::atof(item.c_str() + q + 2);
            }
        }
        if (!tag.name.empty() && tag.name != "*" && tag.weight > 0) {
            tags.push_back(tag);
        }
    }
    // A tag without q weighs 1, so "en;q=0.5,zh,fr" becomes zh, fr, en.
    std::stable_sort(tags.begin(), tags.end(),
                     [](const Tag& a, const Tag& b) { return a.weight > b.weight; });
    std::vector<std::string> names;
    for (const Tag& tag : tags) {
        names.push_back(tag.name);
    }
    return names.empty() ? Language::Chinese : languageForUi(names);
}

QJsonObject codeAndText(const FieldInfo& field, std::uint8_t code, Language language) {
    return {{"code", int(code)}, {"text", qs(cli::shownFieldText(field, code, language))}};
}

// `object` is written only on success and `detail` only on failure. A body such as "[1]" parses
// but is refused.
bool parseObject(const std::string& body, QJsonObject& object, std::string& detail) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    if (error.error != QJsonParseError::NoError) {
        detail = "the body is not JSON: " + error.errorString().toStdString() + " at byte " +
                 std::to_string(error.offset);
        return false;
    }
    if (!document.isObject()) {
        detail = "the body is not a JSON object";
        return false;
    }
    object = document.object();
    return true;
}

} // namespace mivo
