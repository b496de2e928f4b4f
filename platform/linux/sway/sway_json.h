#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/common/window_table.h"

// Reading sway's JSON without trusting it: a field that is missing or of
// another type reads as absent, never as a crash or a wrong number.
namespace winhop::linux_host::sway_json {

// The document's top-level object or array; none, with the parser's words
// in `error`, when the text is not one.
std::optional<QJsonObject> parseObject(std::string_view json, std::string* error = nullptr);
std::optional<QJsonArray> parseArray(std::string_view json, std::string* error = nullptr);

std::optional<std::string> string(const QJsonObject& object, const char* key);
// A whole number in [min, max]; sway's ids, pids and coordinates.
std::optional<std::int64_t> integer(const QJsonObject& object, const char* key, std::int64_t min,
                                    std::int64_t max);
std::optional<bool> boolean(const QJsonObject& object, const char* key);
// {"x", "y", "width", "height"}; none unless all four are numbers that fit.
std::optional<Box> box(const QJsonObject& object, const char* key);
QJsonObject object(const QJsonObject& object, const char* key);
QJsonArray array(const QJsonObject& object, const char* key);

}  // namespace winhop::linux_host::sway_json
