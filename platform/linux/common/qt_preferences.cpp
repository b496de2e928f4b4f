/*
 * Keeps the preferences in an INI file through QSettings, with a separate path for the modifier
 * keys. Ordinary keys go straight to storedValue. For a modifier key, modifierFile reads the
 * file's own lines beside what QSettings reports, resolveModifierRoles turns both into one code
 * per role, and the result stays in resolution_ until a value is set. Where settings_ is null,
 * stored values read as missing and writes are dropped.
 */
#include "platform/linux/common/qt_preferences.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "platform/linux/common/ini_general_keys.h"
#include "platform/linux/common/xdg_config.h"
#include "text/utf.h"

namespace winhop::linux_host {
namespace {

QString keyOf(std::string_view key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// A path QSettings may open: a regular file, or nothing yet.
bool settingsMayOpen(const QFileInfo& info) { return !info.exists() || info.isFile(); }

}  // namespace

QtPreferences::QtPreferences(std::string path) : path_(std::move(path)) {
    const QString file = QString::fromStdString(path_);
    if (settingsMayOpen(QFileInfo(file)))
        settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
QtPreferences::~QtPreferences() = default;

std::string QtPreferences::defaultPath() { return xdgConfigHome() + "/com.glidera.Winhop.conf"; }

std::optional<PreferenceValue> QtPreferences::storedValue(std::string_view key) const {
    if (!settings_) return std::nullopt;
    const QVariant value = settings_->value(keyOf(key));
    if (!value.isValid()) return std::nullopt;
    // Text from an INI file comes back as a string, so an Int here is a value that setAppValue put
    // in during this run.
    if (value.typeId() == QMetaType::Int) return static_cast<std::int32_t>(value.toInt());
    // A list ("1, 2" in the file) or anything else that is not one text is a
    // bad value: treated as missing.
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString().toStdU16String();
}

std::optional<PreferenceValue> QtPreferences::copyAppValue(std::string_view key) {
    // A modifier key therefore gets a code even when the file has no such key; other keys may give
    // none.
    if (const auto role = modifierRoleIndex(key)) return modifierRoles().roles[*role].code;
    return storedValue(key);
}

void QtPreferences::setAppValue(std::string_view key, std::int32_t value) {
    // Dropped so that the next modifierRoles call resolves again with the new value. References
    // handed out by modifierRoles earlier are invalid from here on.
    resolution_.reset();
    if (settings_) settings_->setValue(keyOf(key), static_cast<int>(value));
}

bool QtPreferences::synchronize() {
    if (!settings_) return false;
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

bool QtPreferences::preferencesFileExists() {
    return QFileInfo::exists(QString::fromStdString(path_));
}

PreferencesFile QtPreferences::modifierFile() {
    PreferencesFile file;
    file.path = path_;
    const QString name = QString::fromStdString(path_);
    const QFileInfo info(name);
    QByteArray text;
    if (!info.exists()) {
        // No return here, unlike the other states: `text` stays empty and the loop below still
        // runs, so a value set in this process but not yet on disk is found through settings_.
        file.state = PreferencesFileState::Missing;
    } else if (info.isDir()) {
        file.state = PreferencesFileState::Folder;
        return file;
    } else if (!info.isFile()) {
        // Tested before the open below, since opening a pipe for reading can block until something
        // writes to it.
        file.state = PreferencesFileState::Unreadable;
        file.readError = "not a regular file";
        return file;
    } else {
        QFile in(name);
        if (!in.open(QIODevice::ReadOnly)) {
            file.state = PreferencesFileState::Unreadable;
            file.readError = in.errorString().toStdString();
            return file;
        }
        text = in.readAll();
        if (text.trimmed().isEmpty()) {
            file.state = PreferencesFileState::Empty;
            return file;
        }
    }
    const std::string_view bytes(text.constData(), static_cast<std::size_t>(text.size()));
    const IniEntries entries = generalSectionEntries(bytes);
    for (std::size_t i = 0; i < kModifierRoles.size(); ++i) {
        StoredModifier& stored = file.roles[i];
        const auto written = entries.find(kModifierRoles[i].key);
        const bool inSettings = settings_ && settings_->contains(keyOf(kModifierRoles[i].key));
        // A key counts as present if either reader found it. For "TypeKey=1, 2" QSettings gives a
        // list, so `present` is true while `text` stays empty, which tells a bad value from a
        // missing one.
        stored.present = inSettings || written != entries.end();
        if (!stored.present) continue;
        if (const auto value = storedValue(kModifierRoles[i].key)) {
            if (const auto* number = std::get_if<std::int32_t>(&*value))
                stored.text = std::to_string(*number);
            else
                stored.text = utf8FromUtf16(std::get<std::u16string>(*value));
        }
        if (written != entries.end()) {
            // Copies are filled only for a repeated key: lines with 1 and then 3 give copies {1,
            // 3} and, for now, `written` "3".
            if (written->second.size() > 1) stored.copies = written->second;
            stored.written = written->second.back();
        }
        // QSettings' reading is what counts; the line's is only for telling.
        if (stored.text) stored.written = *stored.text;
    }
    return file;
}

const ModifierResolution& QtPreferences::modifierRoles() {
    if (!resolution_) resolution_ = resolveModifierRoles(modifierFile());
    return *resolution_;
}

}  // namespace winhop::linux_host
