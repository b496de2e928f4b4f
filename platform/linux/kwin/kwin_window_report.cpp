/*
 * Turns the JSON text of one window into a KWinWindowReport, in two degrees of strictness. The id
 * and the four frame numbers are required, and the first one that fails ends the parse with a
 * reason in `error`. The remaining fields are optional and fall back to defaults.
 */
#include "platform/linux/kwin/kwin_window_report.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace winhop::linux_host {
namespace {

// KWin's frames are in logical pixels and may be fractional on a scaled
// output; the mirror keeps whole ones.
bool readInt(const QJsonObject& object, const char* name, int* out, std::string* error) {
    const QJsonValue value = object.value(QLatin1String(name));
    // A missing field is not a double either, so it fails here too. The limit of 1e9 keeps the
    // rounded value within an int. Halves round away from zero: 99.5 becomes 100 and -99.5 becomes
    // -100.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::abs(value.toDouble()) > 1e9) {
        *error = std::string("\"") + name + "\" is not a number";
        return false;
    }
    *out = static_cast<int>(std::lround(value.toDouble()));
    return true;
}

// A flag that is missing or not a boolean reads as false, so a report with neither "normal" nor
// "dialog" is not switchable.
bool readFlag(const QJsonObject& object, const char* name) {
    return object.value(QLatin1String(name)).toBool(false);
}

}  // namespace

std::optional<KWinWindowReport> parseKWinWindowReport(const std::string& json, std::string* error) {
    std::string ignored;
    // Lets a caller pass null for `error`, and the code below write to it unchecked.
    if (!error) error = &ignored;
    QJsonParseError parseError{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    // Broken text and valid JSON of another kind, such as an array, both end here; parseError
    // tells them apart.
    if (!document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError
                     ? "not JSON: " + parseError.errorString().toStdString()
                     : "not a JSON object";
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    KWinWindowReport report;
    const QJsonValue id = object.value(QLatin1String("id"));
    if (!id.isString() || id.toString().isEmpty()) {
        *error = "no window id";
        return std::nullopt;
    }
    report.id = id.toString().toStdString();
    if (!readInt(object, "x", &report.frame.x, error) ||
        !readInt(object, "y", &report.frame.y, error) ||
        !readInt(object, "width", &report.frame.width, error) ||
        !readInt(object, "height", &report.frame.height, error))
        return std::nullopt;
    // Zero width or height is accepted.
    if (report.frame.width < 0 || report.frame.height < 0) {
        *error = "a frame of negative size";
        return std::nullopt;
    }
    // From here on nothing rejects the report. A pid of 0, or of 4194305 and up, leaves report.pid
    // unset.
    const QJsonValue pid = object.value(QLatin1String("pid"));
    if (pid.isDouble() && pid.toDouble() > 0 && pid.toDouble() < 4194305)
        report.pid = static_cast<Pid>(pid.toDouble());
    const QJsonValue stacking = object.value(QLatin1String("stacking"));
    // Without a number here, stacking stays 0.
    if (stacking.isDouble()) report.stacking = static_cast<int>(stacking.toDouble());
    report.resourceClass = object.value(QLatin1String("resourceClass")).toString().toStdString();
    report.caption = object.value(QLatin1String("caption")).toString().toStdString();
    report.normal = readFlag(object, "normal");
    report.dialog = readFlag(object, "dialog");
    report.minimized = readFlag(object, "minimized");
    return report;
}

}  // namespace winhop::linux_host
