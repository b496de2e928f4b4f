#include "platform/linux/common/qt_preferences.h"

#include <QFileInfo>
#include <QSettings>

#include "platform/linux/common/xdg_config.h"

namespace winhop::linux_host {
namespace {

QString keyOf(std::string_view key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

QtPreferences::QtPreferences(std::string path)
    : path_(std::move(path)),
      settings_(std::make_unique<QSettings>(QString::fromStdString(path_), QSettings::IniFormat)) {}

QtPreferences::~QtPreferences() = default;

std::string QtPreferences::defaultPath() { return xdgConfigHome() + "/com.glidera.Winhop.conf"; }

std::optional<PreferenceValue> QtPreferences::copyAppValue(std::string_view key) {
    const QVariant value = settings_->value(keyOf(key));
    if (!value.isValid()) return std::nullopt;
    if (value.typeId() == QMetaType::Int) return static_cast<std::int32_t>(value.toInt());
    // A list ("1, 2" in the file) or anything else that is not one text is a
    // bad value: treated as missing.
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString().toStdU16String();
}

void QtPreferences::setAppValue(std::string_view key, std::int32_t value) {
    settings_->setValue(keyOf(key), static_cast<int>(value));
}

bool QtPreferences::synchronize() {
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

bool QtPreferences::preferencesFileExists() {
    return QFileInfo::exists(QString::fromStdString(path_));
}

}  // namespace winhop::linux_host
