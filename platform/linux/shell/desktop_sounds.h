#pragma once

#include <QString>
#include <QStringList>

#include "app/toolkit.h"
#include "platform/linux/common/host_log.h"

namespace winhop::linux_host {

// Sounds of the program's own (WAV files, "Funk.wav" for "Funk"), played by
// the desktop's sound service through its command-line player. Playing never
// waits: the player runs detached. With no player or no sound server the
// sound is skipped, and the first skip says why (once for each reason) to
// `log`, where there is one (not with --quiet: nothing is wrong with winhop).
class DesktopSounds : public Sounds {
public:
    // Looks for "<name>.wav" in `folders`, in order; plays with `player`
    // (a program name looked up on PATH, or a path).
    DesktopSounds(QStringList folders, QString player, const HostLog* log = nullptr);

    ToolkitHandle soundNamed(std::u16string_view name) override;
    void play(const ToolkitHandle& sound) override;

    // Where the program's own sounds are: beside the executable in the build
    // folder, or under share/ of an installed tree.
    static QStringList defaultFolders();

private:
    void tellOnce(bool& told, const std::string& line);

    QStringList folders_;
    QString player_;
    const HostLog* log_;
    bool toldNoServer_ = false;
    bool toldNoPlayer_ = false;
};

// Whether a PulseAudio server (PipeWire's counts) can be reached, judged
// without waiting: an explicit server address, or the socket in the runtime
// folder.
bool soundServerPresent();

}  // namespace winhop::linux_host
