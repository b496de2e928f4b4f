#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace winhop::ctl {

// One command for winhop, as its companion sends it: a "type" and, for some,
// a "str".
struct Command {
    QString type;
    bool hasStr = false;
    QString str;
};

struct ParsedArguments {
    enum class Kind { Send, List, Help, Version, Error };
    Kind kind = Kind::Error;
    Command command;  // for Send
    QString error;    // for Error: one line, without the program's name
};

// The command line after the program's name.
ParsedArguments parseArguments(const QStringList& arguments);

// The user info of the Notify signal for a command.
QVariantMap userInfoFor(const Command& command);

QString usageText();

}  // namespace winhop::ctl
