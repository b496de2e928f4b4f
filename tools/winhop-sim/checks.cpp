/*
 * Compares a scenario's expectations with the effects recorded for one command. check hands each
 * kind of expectation to its overload in Checker, which returns nothing on success and a message
 * listing the actual effects on failure. A successful `expect` moves the command's position
 * forward, so the order in which checks run matters.
 */
#include "tools/winhop-sim/checks.h"

#include <algorithm>

namespace winhop::scenario {
namespace {

std::string actualEffects(const CommandRecord& command) {
    const std::string source = "line " + std::to_string(command.lineNumber) + " (> " + command.code + ")";
    if (command.effects.empty()) return "  " + source + " had no effects";
    std::string out = "  " + source + " had:";
    for (std::size_t i = 0; i < command.effects.size(); ++i) {
        out += "\n    " + command.effects[i];
        // The position is one past the last match, so 0 marks no line.
        if (i + 1 == command.position) out += "    <- matched by the previous expect";
    }
    return out;
}

struct Checker {
    // A reference, so that a moved position is still there for the next check.
    CommandRecord& command;

    std::optional<std::string> operator()(const ExpectLine& expect) {
        const auto& lines = command.effects;
        // With effects a, b, a, two expects for a match the first and third lines; a third one
        // fails.
        auto found = std::find(lines.begin() + static_cast<std::ptrdiff_t>(command.position),
                               lines.end(), expect.line);
        if (found != lines.end()) {
            command.position = static_cast<std::size_t>(found - lines.begin()) + 1;
            return std::nullopt;
        }
        std::string where = command.position > 0 ? " after the line matched before" : "";
        return "expected " + expect.line + where + "\n" + actualEffects(command);
    }
    std::optional<std::string> operator()(const ExpectNotLine& expect) {
        const auto& lines = command.effects;
        // Searches all effects from the start, whatever has been matched before.
        if (std::find(lines.begin(), lines.end(), expect.line) == lines.end()) return std::nullopt;
        return "expected no effect line " + expect.line + "\n" + actualEffects(command);
    }
    std::optional<std::string> operator()(const ExpectNothingLine&) {
        if (command.effects.empty()) return std::nullopt;
        return "expected no effects\n" + actualEffects(command);
    }
};

}  // namespace

std::optional<std::string> check(const Check& check, CommandRecord& command) {
    return std::visit(Checker{command}, check);
}

}  // namespace winhop::scenario
