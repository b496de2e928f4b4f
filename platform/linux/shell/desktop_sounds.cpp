#include "platform/linux/shell/desktop_sounds.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace winhop::linux_host {
namespace {

class SoundFile : public ToolkitObject {
public:
    explicit SoundFile(QString filePath) : path(std::move(filePath)) {}
    QString path;
};

}  // namespace

DesktopSounds::DesktopSounds(QStringList folders, QString player)
    : folders_(std::move(folders)), player_(std::move(player)) {}

QStringList DesktopSounds::defaultFolders() {
    const QString here = QCoreApplication::applicationDirPath();
    return {here + QStringLiteral("/share/winhop/sounds"),
            here + QStringLiteral("/../share/winhop/sounds")};
}

ToolkitHandle DesktopSounds::soundNamed(std::u16string_view name) {
    const QString file = QString::fromStdU16String(std::u16string(name)) + QStringLiteral(".wav");
    if (name.empty() || file.contains(QLatin1Char('/'))) return nullptr;
    for (const QString& folder : folders_) {
        const QFileInfo candidate(folder + QLatin1Char('/') + file);
        if (candidate.isFile() && candidate.isReadable())
            return std::make_shared<SoundFile>(candidate.canonicalFilePath());
    }
    return nullptr;
}

void DesktopSounds::play(const ToolkitHandle& sound) {
    auto* file = dynamic_cast<SoundFile*>(sound.get());
    if (!file || !soundServerPresent()) return;
    const QString program = player_.contains(QLatin1Char('/'))
                                ? player_
                                : QStandardPaths::findExecutable(player_);
    if (program.isEmpty()) return;
    QProcess player;
    player.setProgram(program);
    player.setArguments({file->path});
    player.setStandardInputFile(QProcess::nullDevice());
    player.setStandardOutputFile(QProcess::nullDevice());
    player.setStandardErrorFile(QProcess::nullDevice());
    player.startDetached();
}

bool soundServerPresent() {
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    const QFileInfo socket(runtime + QStringLiteral("/pulse/native"));
    return socket.exists() && !socket.isDir();
}

}  // namespace winhop::linux_host
