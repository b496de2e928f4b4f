#include "platform/linux/shell/desktop_sounds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/shell/captured_log.h"

namespace winhop::linux_host {
namespace {

// A folder with Funk.wav, a player that writes down what it was asked to
// play, and a runtime folder where the sound server's socket may be.
class Sounds : public ::testing::Test {
protected:
    // Declared first because the paths below are built from it; destroyed last, it removes the
    // folder with all that is in it.
    QTemporaryDir dir;
    QString played = dir.filePath("played");
    QString player = dir.filePath("player");
    QString runtime = dir.filePath("runtime");
    // Read while the fixture is constructed, before SetUp changes the environment, so that
    // TearDown can put it back.
    QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    QByteArray oldServer = qgetenv("PULSE_SERVER");

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("sounds"));
        QFile wav(dir.filePath("sounds/Funk.wav"));
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
        wav.write("RIFF");
        wav.close();
        QFile script(player);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Appends one line for each play, so the number of newlines is the number of plays.
        script.write(("#!/bin/sh\necho \"$1\" >> '" + played + "'\n").toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(runtime + "/pulse");
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        qunsetenv("PULSE_SERVER");
    }
    void TearDown() override {
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        if (!oldServer.isEmpty()) qputenv("PULSE_SERVER", oldServer);
    }
    void serverListens() {
        const QByteArray path = (runtime + "/pulse/native").toUtf8();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        // bind creates the socket file, and it stays after the descriptor is closed. Nothing
        // accepts connections on it; the tests vary only whether the file is there.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    // The first folder does not exist, so the search has to go on to the second.
    DesktopSounds sounds() { return DesktopSounds({dir.filePath("nowhere"), dir.filePath("sounds")}, player); }
};

TEST_F(Sounds, FindsOnlyTheSoundsThatExist) {
    DesktopSounds s = sounds();
    EXPECT_TRUE(s.soundNamed(u"Funk"));
    EXPECT_FALSE(s.soundNamed(u"Glass"));
    EXPECT_FALSE(s.soundNamed(u""));
    // Seen from the sounds folder this path leads to the real Funk.wav, so it is refused for its
    // form and not for a missing file.
    EXPECT_FALSE(s.soundNamed(u"../sounds/Funk"));
}

TEST_F(Sounds, PlaysThroughTheSoundServerWithoutWaiting) {
    serverListens();
    DesktopSounds s = sounds();
    s.play(s.soundNamed(u"Funk"));
    // The shell creates the file before echo fills it, so the wait is for content and not for
    // existence.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(played).size() > 0; }, 5000));
    QFile log(played);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().trimmed(), QFileInfo(dir.filePath("sounds/Funk.wav")).canonicalFilePath());
}

TEST_F(Sounds, SkipsWithoutServerPlayerOrSoundAndSaysWhyOnce) {
    test::CapturedLog said;
    DesktopSounds s({dir.filePath("nowhere"), dir.filePath("sounds")}, player, &said.log);
    s.play(s.soundNamed(u"Funk"));  // no server socket
    s.play(s.soundNamed(u"Funk"));
    EXPECT_EQ(said.lines(), 1) << said.text();
    EXPECT_NE(said.text().find("no sound server"), std::string::npos) << said.text();
    serverListens();
    // One player is given as a path, the other as a bare name.
    for (const QString& missing : {dir.filePath("no-player"), QString("winhop-test-no-such-player")}) {
        test::CapturedLog told;
        DesktopSounds without({dir.filePath("sounds")}, missing, &told.log);
        without.play(s.soundNamed(u"Funk"));
        without.play(s.soundNamed(u"Funk"));
        EXPECT_EQ(told.lines(), 1) << told.text();
        EXPECT_NE(told.text().find("not installed"), std::string::npos) << told.text();
    }
    // A folder of that name is no player either.
    QDir().mkpath(dir.filePath("a-folder"));
    DesktopSounds{{dir.filePath("sounds")}, dir.filePath("a-folder")}.play(s.soundNamed(u"Funk"));
    s.play(nullptr);
    // A real play afterwards shows the player would have been seen.
    s.play(s.soundNamed(u"Funk"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(played).size() > 0; }, 5000));
    // Leaves a wrongly started second player time to write its line before the count.
    QTest::qWait(100);
    QFile log(played);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count('\n'), 1);
    EXPECT_EQ(said.lines(), 1) << said.text();
}

}  // namespace
}  // namespace winhop::linux_host
