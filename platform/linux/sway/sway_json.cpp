/*
 * Turns JSON text into Qt values and reads typed fields out of them. parseObject and parseArray
 * share one parsing step and differ in the top-level type they accept; the object they yield is
 * then handed to the field readers, of which box is built on integer. No state is kept between
 * calls, and failures come back as empty optionals or empty containers.
 */
#include "platform/linux/sway/sway_json.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace winhop::linux_host::sway_json {
namespace {

// Separates bad syntax from a wrong top level: a syntax failure carries the parser's message and
// byte offset, while the two callers add their own text for a valid document of the other kind. A
// null `error` is allowed, and success leaves it untouched.
std::optional<QJsonDocument> parse(std::string_view json, std::string* error) {
    if (json.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = "the JSON text is too long";
        return std::nullopt;
    }
    QJsonParseError parseError{};
    // Read in place: a tree can be megabytes.
    const QByteArray bytes =
        QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size()));
    // `bytes` borrows the caller's memory, so it must not leave this function; the document holds
    // its own values and may.
    QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (document.isNull()) {
        if (error)
            *error = "not JSON (" + parseError.errorString().toStdString() + " at byte " +
                     std::to_string(parseError.offset) + ")";
        return std::nullopt;
    }
    return document;
}

}  // namespace

std::optional<QJsonObject> parseObject(std::string_view json, std::string* error) {
    std::optional<QJsonDocument> document = parse(json, error);
    if (!document) return std::nullopt;
    if (!document->isObject()) {
        if (error) *error = "the JSON is not an object";
        return std::nullopt;
    }
    return document->object();
}

std::optional<QJsonArray> parseArray(std::string_view json, std::string* error) {
    std::optional<QJsonDocument> document = parse(json, error);
    if (!document) return std::nullopt;
    if (!document->isArray()) {
        if (error) *error = "the JSON is not an array";
        return std::nullopt;
    }
    return document->array();
}

// A present but empty string comes back as an empty value, not as none, and a number is not
// converted to text.
std::optional<std::string> string(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (!value.isString()) return std::nullopt;
    return value.toString().toStdString();
}

std::optional<std::int64_t> integer(const QJsonObject& object, const char* key, std::int64_t min,
                                    std::int64_t max) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number)) return std::nullopt;
    if (number < static_cast<double>(min) || number > static_cast<double>(max)) return std::nullopt;
    return static_cast<std::int64_t>(number);
}

std::optional<bool> boolean(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (!value.isBool()) return std::nullopt;
    return value.toBool();
}

std::optional<Box> box(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (!value.isObject()) return std::nullopt;
    const QJsonObject rect = value.toObject();
    // Coordinates far inside int, so that sums of them cannot overflow.
    constexpr std::int64_t kLimit = 1 << 24;
    // A position may be negative but a size may not. The largest right edge is 16777216 + 16777216
    // = 33554432, far below int's 2147483647.
    auto x = integer(rect, "x", -kLimit, kLimit);
    auto y = integer(rect, "y", -kLimit, kLimit);
    auto width = integer(rect, "width", 0, kLimit);
    auto height = integer(rect, "height", 0, kLimit);
    if (!x || !y || !width || !height) return std::nullopt;
    return Box{static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*width),
               static_cast<int>(*height)};
}

// Qt gives an empty object for a missing key or another type, so lookups can be chained and the
// fields inside then read as absent. The caller cannot tell absent from empty.
QJsonObject object(const QJsonObject& object, const char* key) {
    return object.value(QLatin1StringView(key)).toObject();
}

// Absent reads as empty here too, so a loop over the result simply does not run.
QJsonArray array(const QJsonObject& object, const char* key) {
    return object.value(QLatin1StringView(key)).toArray();
}

}  // namespace winhop::linux_host::sway_json
