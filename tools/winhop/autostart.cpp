/*
 * Writes or removes the desktop entry that starts winhop at login. The program path is escaped by
 * execValue, placed in the entry text by autostartEntry, and put on disk by setAutostart, which
 * reports file errors in its outcome through error codes.
 */
#include "tools/winhop/autostart.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/linux/common/xdg_config.h"

namespace winhop::cli {

std::string autostartEntryPath() { return linux_host::xdgConfigHome() + "/autostart/winhop.desktop"; }

// Escapes in two passes whose order matters: first for the quoted argument, then for the string
// value that holds it. So /a$b becomes "/a\$b" and then "/a\\$b", while one backslash in the path
// ends up as four. An empty program yields a pair of quotes.
std::string execValue(const std::string& program) {
    bool plain = !program.empty();
    for (unsigned char c : program)
        if (!std::isalnum(c) && c != '/' && c != '.' && c != '_' && c != '-' && c != '+') plain = false;
    std::string quoted;
    if (plain) {
        quoted = program;
    } else {
        // Inside double quotes a backslash escapes " ` $ and itself.
        quoted = "\"";
        for (char c : program) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += '"';
    }
    // Then the rules of every string value: a backslash is written twice; a
    // percent sign is a field code unless written twice.
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        if (c == '%') value += '%';
        value += c;
    }
    return value;
}

std::string autostartEntry(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=winhop\n"
           "Comment=Jump to any window by typing its key string\n"
           "Exec=" + execValue(program) + "\n"
           "Icon=winhop\n"
           "Terminal=false\n"
           "NoDisplay=true\n";
}

AutostartOutcome setAutostart(bool on, const std::string& path, const std::string& program) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!on) {
        if (!fs::exists(path, error)) return {true, path + " was not there: winhop does not start at login"};
        if (!fs::remove(path, error))
            return {false, "cannot remove " + path + ": " + error.message()};
        return {true, "removed " + path + ": winhop no longer starts at login"};
    }
    fs::create_directories(fs::path(path).parent_path(), error);
    // The error code decides, since create_directories also returns false when the folder already
    // exists.
    if (error) return {false, "cannot make " + fs::path(path).parent_path().string() + ": " + error.message()};
    // Written beside it first, so that a failure leaves the old entry whole.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << autostartEntry(program);
        // Closing flushes the buffer, so a full disk shows in the stream state before the rename.
        out.close();
        if (!out) {
            fs::remove(temporary, error);
            return {false, "cannot write " + temporary};
        }
    }
    // The temporary file is in the same folder, so the rename replaces the old entry in one step.
    fs::rename(temporary, path, error);
    if (error) {
        // A separate code keeps the rename's error for the message below.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return {false, "cannot write " + path + ": " + error.message()};
    }
    return {true, "wrote " + path + ": winhop starts at login (Exec=" + execValue(program) + ")"};
}

}  // namespace winhop::cli
