#pragma once

#include <QString>
#include <QStringList>

#include "app/toolkit.h"

namespace winhop::linux_host {

// Sounds of the program's own (WAV files, "Funk.wav" for "Funk"), played by
// the desktop's sound service through its command-line player. Playing never
// waits: the player runs detached, and with no player or no sound server the
// sound is skipped without a word.
class DesktopSounds : public Sounds {
public:
    // Looks for "<name>.wav" in `folders`, in order; plays with `player`
    // (a program name looked up on PATH, or a path).
    DesktopSounds(QStringList folders, QString player);

    ToolkitHandle soundNamed(std::u16string_view name) override;
    void play(const ToolkitHandle& sound) override;

    // Where the program's own sounds are: beside the executable in the build
    // folder, or under share/ of an installed tree.
    static QStringList defaultFolders();

private:
    QStringList folders_;
    QString player_;
};

// Whether a PulseAudio server (PipeWire's counts) can be reached, judged
// without waiting: an explicit server address, or the socket in the runtime
// folder.
bool soundServerPresent();

}  // namespace winhop::linux_host
