/*
 * Enables winhop's GNOME Shell extension for the current user by running the `gnome-extensions`
 * and `gsettings` programs and waiting for them. setUpGnome first looks for the extension on disk,
 * then asks the running shell to enable it, then edits the shell's stored lists of enabled and
 * disabled extensions. A stored list is read as text, parsed by readGsettingsList, changed, and
 * written back through gsettingsListText, so entries of other extensions survive. The outcome
 * carries one message for the terminal.
 */
#include "platform/linux/gnome/gnome_setup.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <filesystem>

namespace winhop::linux_host {
namespace {

struct Run {
    bool ran = false;  // the program started and exited by itself
    // Stays -1, with both texts empty, when the program did not start or ran out of time. A crash
    // still fills these fields, so test `ran` before `status`.
    int status = -1;
    std::string out;
    std::string err;
};

// A program with its arguments as data: nothing is handed to a shell.
Run run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    Run result;
    // A program that is not installed ends here, with `ran` false.
    if (!process.waitForStarted(5000)) return result;
    // A program that reads its input then sees the end of it instead of waiting for a terminal.
    process.closeWriteChannel();
    if (!process.waitForFinished(15000)) {
        process.kill();
        // Lets the killed program end before `process` is destroyed; its output is dropped.
        process.waitForFinished(1000);
        return result;
    }
    result.ran = process.exitStatus() == QProcess::NormalExit;
    result.status = process.exitCode();
    // Trimming matters to the callers: readGsettingsList wants `]` as the last character, and
    // setUpGnome compares a whole answer with "true".
    result.out = process.readAllStandardOutput().trimmed().toStdString();
    result.err = process.readAllStandardError().trimmed().toStdString();
    return result;
}

Run gsettings(const QStringList& arguments) { return run(QStringLiteral("gsettings"), arguments); }

const QString kSchema = QStringLiteral("org.gnome.shell");

// The first directory that holds the extension's metadata.json wins, so the order of `dataDirs` is
// their priority. A directory that cannot be examined counts as one without it, because the
// error_code overload does not throw.
std::optional<std::string> installedAt(const std::vector<std::string>& dataDirs) {
    for (const std::string& dir : dataDirs) {
        const auto path = std::filesystem::path(dir) / "gnome-shell" / "extensions" / kGnomeExtensionUuid;
        std::error_code error;
        if (std::filesystem::exists(path / "metadata.json", error)) return path.string();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> readGsettingsList(const std::string& text) {
    std::string_view rest = text;
    // An empty list is printed with its type in front. "@as []" becomes "[]", then an empty
    // `rest`, and the result is an empty list, which is not the same as none.
    if (rest.rfind("@as ", 0) == 0) rest.remove_prefix(4);
    // The size is tested first: front() and back() need a character, and `rest.size() - 2` below
    // would wrap around for a lone "[".
    if (rest.size() < 2 || rest.front() != '[' || rest.back() != ']') return std::nullopt;
    rest = rest.substr(1, rest.size() - 2);
    std::vector<std::string> items;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < rest.size() && rest[i] == ' ') ++i;
    };
    skipBlanks();
    while (i < rest.size()) {
        const char quote = rest[i];
        // Both quotes are taken, since a string that itself contains a single quote is printed in
        // double ones.
        if (quote != '\'' && quote != '"') return std::nullopt;
        std::string item;
        for (++i; i < rest.size() && rest[i] != quote; ++i) {
            // Steps over the backslash so that an escaped quote joins the item instead of ending
            // it: 'a\'b' gives a'b.
            if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
            item += rest[i];
        }
        if (i >= rest.size()) return std::nullopt;  // unterminated
        ++i;
        items.push_back(std::move(item));
        skipBlanks();
        if (i < rest.size()) {
            if (rest[i] != ',') return std::nullopt;
            ++i;
            skipBlanks();
        }
    }
    return items;
}

// Counterpart of readGsettingsList: the items a@b and c@d give ['a@b', 'c@d'], and no items give
// [].
std::string gsettingsListText(const std::vector<std::string>& items) {
    std::string text = "[";
    for (std::size_t n = 0; n < items.size(); ++n) {
        text += n ? ", '" : "'";
        for (char c : items[n]) {
            if (c == '\'' || c == '\\') text += '\\';
            text += c;
        }
        text += '\'';
    }
    return text + "]";
}

GnomeSetupOutcome setUpGnome(const std::vector<std::string>& dataDirs) {
    const auto where = installedAt(dataDirs);
    if (!where)
        return {false, std::string("winhop's GNOME Shell extension (") + kGnomeExtensionUuid +
                           ") is not installed: install winhop's package, which puts it in "
                           "/usr/share/gnome-shell/extensions"};
    const QString uuid = QString::fromLatin1(kGnomeExtensionUuid);

    // A shell that has loaded the extension already turns it on at once.
    const Run now = run(QStringLiteral("gnome-extensions"), {QStringLiteral("enable"), uuid});
    // A failure here does not stop the setup. It only selects the closing message, as the settings
    // below still take effect when the shell next starts.
    const bool runsNow = now.ran && now.status == 0;

    // Read after the enable request, so that an entry the shell has just added itself is seen and
    // not added twice.
    const Run read = gsettings({QStringLiteral("get"), kSchema, QStringLiteral("enabled-extensions")});
    if (!read.ran || read.status != 0)
        return {false, "cannot read GNOME Shell's settings (gsettings get org.gnome.shell "
                       "enabled-extensions: " +
                           (read.ran ? read.err : std::string("gsettings did not run")) + ")"};
    auto enabled = readGsettingsList(read.out);
    // Stops rather than starting from an empty list, which would switch off the user's other
    // extensions when written.
    if (!enabled) return {false, "cannot read GNOME Shell's list of enabled extensions: " + read.out};
    if (std::find(enabled->begin(), enabled->end(), kGnomeExtensionUuid) == enabled->end()) {
        enabled->push_back(kGnomeExtensionUuid);
        const Run write = gsettings({QStringLiteral("set"), kSchema, QStringLiteral("enabled-extensions"),
                                     QString::fromStdString(gsettingsListText(*enabled))});
        if (!write.ran || write.status != 0)
            return {false, "cannot enable the extension in GNOME Shell's settings: " + write.err};
    }
    // An extension turned off by hand stays off unless it leaves that list.
    const Run disabledRead =
        gsettings({QStringLiteral("get"), kSchema, QStringLiteral("disabled-extensions")});
    // Empty output from a failed read does not parse, so this step is then skipped without failing
    // the setup.
    if (auto disabled = readGsettingsList(disabledRead.out)) {
        const auto before = disabled->size();
        disabled->erase(std::remove(disabled->begin(), disabled->end(), kGnomeExtensionUuid),
                        disabled->end());
        // Written only when the extension was in the list; otherwise the user's setting is left
        // untouched.
        if (disabled->size() != before)
            gsettings({QStringLiteral("set"), kSchema, QStringLiteral("disabled-extensions"),
                       QString::fromStdString(gsettingsListText(*disabled))});
    }
    std::string message = "enabled winhop's GNOME Shell extension (" + *where + ")";
    const Run userOff =
        gsettings({QStringLiteral("get"), kSchema, QStringLiteral("disable-user-extensions")});
    if (userOff.ran && userOff.out == "true")
        message += "\nGNOME Shell has every extension turned off (Extensions: \"Use Extensions\"): "
                   "turn them on for winhop's to run";
    if (runsNow)
        message += "; it runs now";
    else
        message += "\nGNOME Shell loads a new extension only when it starts: log out and log in "
                   "again (or restart GNOME), then start winhop";
    return {true, message};
}

}  // namespace winhop::linux_host
