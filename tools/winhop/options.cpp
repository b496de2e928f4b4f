/*
 * Parses the command line into an Options value or a one-line error. parseOptions walks the
 * arguments once, stops at the first problem, and settles the log level after the loop, because
 * quiet and verbose may come in either order. readyFdProblem is a separate check against the live
 * process, to be made before other descriptors are opened.
 */
#include "tools/winhop/options.h"

#include <fcntl.h>

#include <climits>
#include <string_view>

namespace winhop::cli {

// The header's extern declaration gives this constant external linkage; without it a const pointer
// would be private to this source file.
const char* const kUsage =
    "Usage: winhop [--quiet | --verbose] [--ready-fd N]\n"
    "       winhop --check-config | --autostart on|off | --setup-gnome | --help | --version\n"
    "\n"
    "Give a window a short key string and jump back to it: hold the type modifier\n"
    "(Super by default) and type the string. To bind the string you type, hold the\n"
    "type modifier with Shift for the focused window, with Control for the window\n"
    "under the pointer, or with Alt for the browser tab. Another modifier for a role\n"
    "is chosen in $XDG_CONFIG_HOME/com.glidera.Winhop.conf, by name (Shift, Super,\n"
    "Control, Alt) or code (0 to 3); each role needs a modifier of its own, and\n"
    "Shift is never the type modifier. --check-config shows the keys and what\n"
    "winhop uses.\n"
    "\n"
    "  -q, --quiet        say only what goes wrong\n"
    "  -v, --verbose      also say every grab refused, bind, switch and command\n"
    "  --ready-fd N       write one line to file descriptor N once the keys are\n"
    "                     grabbed, then close it (for scripts and tests)\n"
    "  --check-config     show the preferences file's keys, the modifier winhop\n"
    "                     uses for each role and why, and exit\n"
    "  --autostart on|off start winhop at login, or no longer: writes or removes\n"
    "                     $XDG_CONFIG_HOME/autostart/winhop.desktop\n"
    "  --setup-gnome      enable winhop's GNOME Shell extension for this user (GNOME\n"
    "                     under Wayland); it runs once you log in again\n"
    "  -h, --help         this text\n"
    "  --version          the version\n"
    "\n"
    "See winhop(1).\n";

namespace {

// Starts from a fresh result, so options read before the error are dropped and the caller sees
// defaults beside the message.
ParsedOptions failure(std::string why) {
    ParsedOptions parsed;
    parsed.error = std::move(why);
    return parsed;
}

// A descriptor number: decimal digits only, no sign, no blanks.
std::optional<std::string> parseFd(const std::string& text, int& fd) {
    // An empty text, as from "--ready-fd=", is refused here too.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return "--ready-fd takes a file descriptor number, not '" + text + "'";
    long long value = 0;
    for (char digit : text) {
        value = value * 10 + (digit - '0');
        // Checked after each digit, so value is at most INT_MAX before the next multiplication and
        // the long long cannot overflow, however long the text.
        if (value > INT_MAX) return "--ready-fd " + text + " is out of range";
    }
    // Written only on success; on failure fd keeps what it held.
    fd = static_cast<int>(value);
    return std::nullopt;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    bool quiet = false;
    bool verbose = false;
    bool actionGiven = false;
    // Lets one kind of action through. Repeating the same one is fine, but --help after --version
    // is an error, whichever comes first.
    auto setAction = [&](Options::Action action, std::string_view name) -> std::optional<std::string> {
        if (actionGiven && o.action != action)
            return std::string(name) + " cannot be combined with another of --help, --version, "
                                       "--check-config, --autostart, --setup-gnome";
        actionGiven = true;
        o.action = action;
        return std::nullopt;
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        // Only long options are split at "=", and at the first one, so a value may hold more of
        // them. "-q=1" stays whole and ends as an unknown option.
        if (name.rfind("--", 0) == 0) {
            if (const auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
        }
        // The value of an option that takes one: after "=", else the next argument.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            // Moves the outer loop's index too, so the value is not read again as an option. It
            // takes whatever comes next, even a word with a dash: "--ready-fd --quiet" then fails
            // in parseFd. Call it once per option.
            if (i + 1 < arguments.size()) return arguments[++i];
            return std::nullopt;
        };
        auto takesNoValue = [&]() -> std::optional<std::string> {
            // Without this, "--quiet=no" would be accepted and turn quiet on.
            if (inlineValue) return name + " takes no value";
            return std::nullopt;
        };

        std::optional<std::string> problem;
        if (name == "--help" || name == "-h") {
            // The action is set only when no stray value was found, so the first complaint is the
            // one kept.
            if (!(problem = takesNoValue())) problem = setAction(Options::Action::Help, name);
        } else if (name == "--version") {
            if (!(problem = takesNoValue())) problem = setAction(Options::Action::Version, name);
        } else if (name == "--check-config") {
            if (!(problem = takesNoValue())) problem = setAction(Options::Action::CheckConfig, name);
        } else if (name == "--setup-gnome") {
            if (!(problem = takesNoValue())) problem = setAction(Options::Action::SetupGnome, name);
        } else if (name == "--quiet" || name == "-q") {
            problem = takesNoValue();
            quiet = true;
        } else if (name == "--verbose" || name == "-v") {
            problem = takesNoValue();
            verbose = true;
        } else if (name == "--ready-fd") {
            const auto fd = value();
            problem = fd ? parseFd(*fd, o.readyFd)
                         : std::optional<std::string>("--ready-fd needs a value: a file descriptor number");
        } else if (name == "--autostart") {
            const auto state = value();
            if (!state) {
                problem = "--autostart needs a value: on or off";
            } else if (*state != "on" && *state != "off") {
                problem = "--autostart takes on or off, not '" + *state + "'";
            } else {
                // With --autostart given twice the last state wins, since setAction accepts the
                // same action again.
                o.autostartOn = *state == "on";
                problem = setAction(Options::Action::Autostart, name);
            }
        } else if (!name.empty() && name[0] == '-') {
            // Quotes the argument as typed, since name may have lost its "=VALUE" part. The index
            // has not moved, as value() runs only in the branches for options that take one.
            problem = "unknown option '" + arguments[i] + "'";
        } else {
            problem = "unexpected argument '" + arguments[i] + "'";
        }
        if (problem) return failure(*problem + " (see winhop --help)");
    }
    // Repeating either option is allowed; only the mix is refused. With neither, the level keeps
    // its Normal default.
    if (quiet && verbose) return failure("--quiet and --verbose cannot be combined (see winhop --help)");
    if (quiet) o.level = linux_host::HostLog::Level::Quiet;
    if (verbose) o.level = linux_host::HostLog::Level::Verbose;
    return parsed;
}

std::optional<std::string> readyFdProblem(int fd) {
    // A negative number means that no ready line was asked for.
    if (fd < 0) return std::nullopt;
    // F_GETFD only reads the descriptor's flags, so the probe changes nothing. It shows that the
    // descriptor is open, not that it can be written to.
    if (::fcntl(fd, F_GETFD) == -1)
        return "--ready-fd " + std::to_string(fd) + " is not an open file descriptor";
    return std::nullopt;
}

}  // namespace winhop::cli
