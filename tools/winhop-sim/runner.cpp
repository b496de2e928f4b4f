/*
 * Plays a scenario line by line against one session. runScenario opens the file and
 * runScenarioStream feeds its lines to ScenarioRun, which echoes and performs each command and
 * keeps a record of the latest one for the checks below it. A failed check only marks the run, so
 * later lines are still played, while a LineError ends it at once with status 2.
 */
#include "tools/winhop-sim/runner.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

#include "tools/winhop-sim/asking_lines.h"
#include "tools/winhop-sim/checks.h"
#include "tools/winhop-sim/desktop_lines.h"
#include "tools/winhop-sim/line_error.h"
#include "tools/winhop-sim/parser.h"
#include "tools/winhop-sim/running_lines.h"

namespace winhop::scenario {
namespace {

// Joins several lambdas into one visitor by inheriting from each and gathering their call
// operators into one overload set.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Lets the compiler work out the lambda types when Overloaded is written without template
// arguments.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Carries out one command that is not a check and gives its effect lines.
std::vector<std::string> perform(const Command& command, Session& session) {
    std::visit(Overloaded{
                   [&](const DesktopCommand& c) { applyDesktopLine(c, session); },
                   [&](const RunningCommand& c) { runProgramLine(c, session); },
                   [&](const ShowLine& c) { session.host.log.add(answer(c, session)); },
                   [](const Check&) {},
               },
               command);
    // The answer to a show line went into the same log, so it can be checked like the effects of
    // other commands.
    return session.host.log.take();
}

// After the program terminated only the checks right below the terminating
// command still count (blank lines and comments may stand between); anything
// else ends the run unread.
bool runsAfterTermination(std::string_view text) {
    try {
        const TokenizedLine line = tokenize(text);
        return line.empty() || isCheckLine(line);
    } catch (const LineError&) {
        // A line that cannot even be split into words is no check, so it ends the run quietly
        // instead of giving status 2.
        return false;
    }
}

class ScenarioRun {
public:
    ScenarioRun(const std::string& path, Session& session, std::ostream& out, std::ostream& err)
        : path_(path), session_(session), out_(out), err_(err) {}

    // False when the run must stop at this line.
    bool line(int number, const std::string& text) {
        // Tested before the line is tokenized or parsed, so mistakes further down are not reported
        // once the run is over.
        if (terminated_ && !runsAfterTermination(text)) return false;
        const TokenizedLine line = tokenize(text);
        if (line.empty()) return true;
        const Command command = parseLine(line);
        if (const Check* c = std::get_if<Check>(&command)) {
            if (!last_) throw LineError("a check needs a command above it");
            // A check leaves last_ in place, so several checks in a row look at the record of the
            // same command.
            if (auto failure = check(*c, *last_)) reportFailure(number, *failure);
            return true;
        }
        // Echoed before it is performed, so the command is visible even when carrying it out
        // throws.
        out_ << "> " << line.code << '\n';
        last_ = CommandRecord{number, line.code, perform(command, session_), 0};
        for (const std::string& effect : last_->effects) out_ << "  " << effect << '\n';
        terminated_ = session_.host.toolkit.terminated();
        return true;
    }

    void reportFailure(int number, const std::string& failure) {
        failed_ = true;
        // Flushed first so that, where both streams end up in one place, the failure appears below
        // the command it belongs to.
        out_.flush();
        err_ << path_ << ':' << number << ": " << failure << std::endl;
    }

    bool failed() const { return failed_; }

private:
    const std::string& path_;
    Session& session_;
    std::ostream& out_;
    std::ostream& err_;
    std::optional<CommandRecord> last_;
    bool terminated_ = false;
    bool failed_ = false;
};

}  // namespace

int runScenario(const std::string& path, Session& session, std::ostream& out, std::ostream& err) {
    // A folder opens as a stream that reads nothing: it would pass as an empty
    // scenario that checked nothing.
    std::error_code ignored;
    // With an error code the query does not throw; a missing path counts as no folder and is
    // reported by the open below.
    if (std::filesystem::is_directory(path, ignored)) {
        err << path << ": is a folder; give a scenario file (.scn)" << std::endl;
        return 2;
    }
    std::ifstream in(path);
    if (!in) {
        err << path << ": cannot be read" << std::endl;
        return 2;
    }
    return runScenarioStream(in, path, session, out, err);
}

int runScenarioStream(std::istream& in, const std::string& name, Session& session,
                      std::ostream& out, std::ostream& err) {
    ScenarioRun run(name, session, out, err);
    std::string text;
    // Counts blank and comment lines too, so the number matches the line in the file.
    for (int number = 1; std::getline(in, text); ++number) {
        try {
            if (!run.line(number, text)) break;
        } catch (const LineError& error) {
            out.flush();
            err << name << ':' << number << ": " << error.what() << std::endl;
            return 2;
        }
    }
    out.flush();
    // getline stops for a read error just as it does at the end. Without this test a half-read
    // scenario could pass as one whose checks all held.
    if (in.bad()) {
        err << name << ": cannot be read to its end" << std::endl;
        return 2;
    }
    return run.failed() ? 1 : 0;
}

}  // namespace winhop::scenario
