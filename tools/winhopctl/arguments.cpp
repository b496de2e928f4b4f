/*
 * Turns the words of the command line into a ParsedArguments, and a Command into the map its
 * signal carries. Nothing here prints or touches the bus; the caller acts on the kind. Each branch
 * of parseArguments checks the number of remaining words before it builds a result, so a surplus
 * word is an error and is not ignored.
 */
#include "tools/winhopctl/arguments.h"

#include <optional>

namespace winhop::ctl {
namespace {

ParsedArguments error(QString why) {
    ParsedArguments parsed;
    parsed.kind = ParsedArguments::Kind::Error;
    parsed.error = std::move(why);
    return parsed;
}

ParsedArguments send(QString type, std::optional<QString> str = std::nullopt) {
    ParsedArguments parsed;
    parsed.kind = ParsedArguments::Kind::Send;
    parsed.command.type = std::move(type);
    // hasStr keeps "no string" apart from "an empty string": see leaves it false, while set ""
    // makes it true with an empty str.
    if (str) {
        parsed.command.hasStr = true;
        parsed.command.str = std::move(*str);
    }
    return parsed;
}

// Key labels show letters in upper case (A, F3, ↑B); a key string typed in
// lower case on the command line means the same keys.
QString asKeyLabels(const QString& keys) {
    QString labels = keys;
    // Only a to z change: "f3" becomes "F3" and "↑b" becomes "↑B", while arrows, digits and
    // letters outside ASCII stay as typed. The loop works on a copy, so the caller's string is
    // untouched.
    for (QChar& c : labels)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = c.toUpper();
    return labels;
}

}  // namespace

ParsedArguments parseArguments(const QStringList& arguments) {
    // first() below needs a list that is not empty.
    if (arguments.isEmpty()) return error(QStringLiteral("no command given"));
    const QString& verb = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (verb == QLatin1String("--help") || verb == QLatin1String("-h") || verb == QLatin1String("help")) {
        if (!rest.isEmpty()) return error(QStringLiteral("--help takes no arguments"));
        ParsedArguments parsed;
        parsed.kind = ParsedArguments::Kind::Help;
        return parsed;
    }
    if (verb == QLatin1String("--version")) {
        if (!rest.isEmpty()) return error(QStringLiteral("--version takes no arguments"));
        ParsedArguments parsed;
        parsed.kind = ParsedArguments::Kind::Version;
        return parsed;
    }
    if (verb == QLatin1String("list")) {
        if (!rest.isEmpty()) return error(QStringLiteral("list takes no arguments"));
        ParsedArguments parsed;
        parsed.kind = ParsedArguments::Kind::List;
        return parsed;
    }
    if (verb == QLatin1String("see") || verb == QLatin1String("quit")) {
        if (!rest.isEmpty()) return error(verb + QStringLiteral(" takes no arguments"));
        return send(verb);
    }
    if (verb == QLatin1String("set") || verb == QLatin1String("call")) {
        // An empty key string is a real command for "set": it unbinds the target.
        if (rest.size() != 1) return error(verb + QStringLiteral(" takes one key string, e.g. ") + verb + QStringLiteral(" A"));
        // The upper case matters beyond looks: for call, reasonNotToSend compares this string
        // exactly with the keys of the listed rows, so "call f3" can match a binding shown as F3.
        return send(verb, asKeyLabels(rest.first()));
    }
    if (verb == QLatin1String("keyboard")) {
        // The size is tested first, so first() is not reached on an empty list. The words are
        // case-sensitive: "YES" is refused.
        if (rest.size() != 1 || (rest.first() != QLatin1String("yes") && rest.first() != QLatin1String("no")))
            return error(QStringLiteral("keyboard takes yes or no"));
        // Passed on as typed, without asKeyLabels, which would turn "yes" into "YES".
        return send(verb, rest.first());
    }
    return error(QStringLiteral("unknown command \"") + verb + QLatin1Char('"'));
}

QVariantMap userInfoFor(const Command& command) {
    QVariantMap info{{QStringLiteral("type"), command.type}};
    // Without a string the "str" entry is left out altogether: see gives only "type", while set ""
    // gives "type" and an empty "str".
    if (command.hasStr) info.insert(QStringLiteral("str"), command.str);
    return info;
}

QString usageText() {
    return QStringLiteral(
        "usage: winhopctl COMMAND\n"
        "Sends a command to the running winhop over the D-Bus session bus, or lists\n"
        "its bindings.\n"
        "\n"
        "  see             show the overlay over the focused window\n"
        "  set KEYS        bind the key string KEYS to the window the overlay shows\n"
        "                  (run \"see\" first); an empty KEYS (\"\") unbinds it\n"
        "  call KEYS       bring the window bound to KEYS to the front\n"
        "  keyboard yes|no switch winhop's keyboard capture on or off\n"
        "  quit            make winhop quit\n"
        "  list            show the bindings: key string, window title, application,\n"
        "                  one a line, separated by tabs\n"
        "  --help          show this text\n"
        "  --version       show the version\n"
        "\n"
        "KEYS are key labels as winhop shows them: A, F3, \u2191B (letters in any case).\n"
        "While it sends, winhopctl owns the bus name com.glidera.Glidera. It sends\n"
        "nothing, says why and exits 1 when winhop is not running on the session bus,\n"
        "when another program (winhop's companion application) owns that name, when\n"
        "there is no session bus, or, for call, when nothing is bound to KEYS.\n"
        "See winhopctl(1).\n");
}

}  // namespace winhop::ctl
