/*
 * Turns configuration text into a list of the bindings live in the default mode, following
 * variables, blocks and includes. ConfigReader walks a file's lines, puts the words of the open
 * blocks before each, and hands the result to command(), which sets a variable, enters an include
 * or passes a binding to bind(). An include runs file() again on the spot with the same variables
 * and output, so line order matters. A binding or include that cannot be read is noted in problems
 * and the walk goes on. The remaining functions take strings out of IPC replies and expand include
 * patterns on disk.
 */
#include "platform/linux/sway/sway_config_bindings.h"

#include <wordexp.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/linux/sway/sway_config_text.h"
#include "platform/linux/sway/sway_json.h"

namespace winhop::linux_host {
namespace {

// Deeper than any real configuration nests includes; a loop is caught by
// reading each file once.
constexpr int kMaxIncludeDepth = 16;
constexpr std::size_t kMaxFiles = 256;

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "/etc/sway/config" gives "/etc/sway", "/config" gives "/", and a bare name gives ".".
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool isMouseButton(std::string_view key) {
    const std::string lower = lowered(key);
    return lower.rfind("button", 0) == 0 || key.rfind("BTN_", 0) == 0;
}

// One instance serves one parse: variables_ and seen_ gather over the whole include tree, while
// the open blocks belong to a single file() call. The reader and the output are held by reference
// and must outlive it.
class ConfigReader {
public:
    ConfigReader(const SwayIncludeReader& reader, SwayConfigBindings& out)
        : reader_(reader), out_(out) {}

    void file(std::string_view text, const std::string& path, int depth) {
        const std::vector<SwayConfigLine> lines = swayConfigLines(text);
        std::vector<std::string> blocks;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i].text;
            if (line.empty() || line[0] == '#') continue;
            const std::string where = path + ":" + std::to_string(lines[i].number);
            // A block's brace may stand alone on the next line.
            if (line.back() != '{' && line.back() != '}') {
                // Only empty lines are skipped in the search, and i then moves to the brace so
                // that it is not read again as a line of its own.
                std::size_t next = i + 1;
                while (next < lines.size() && lines[next].text.empty()) ++next;
                if (next < lines.size() && lines[next].text == "{") {
                    line += " {";
                    i = next;
                }
            }
            // Inside a block opened by mode "default", the line bindsym Mod4+a exec x is read as
            // mode "default" bindsym Mod4+a exec x, so command() needs no notion of blocks.
            std::string expanded;
            for (const std::string& block : blocks) expanded += block + " ";
            expanded += line;
            std::vector<std::string> args = splitSwayArgs(expanded);
            if (args.empty()) continue;
            // The words pushed come from line, not from expanded, which also holds the outer
            // blocks: their words would then come twice before each nested line.
            if (args.size() > 1 && args.back() == "{") {
                args.pop_back();
                // The block's own words come again before each of its lines.
                blocks.push_back(joinSwayArgs(splitSwayArgs(line.substr(0, line.size() - 1))));
                continue;
            }
            if (args.back() == "}") {
                if (!blocks.empty()) blocks.pop_back();
                continue;
            }
            command(std::move(args), path, where, depth);
        }
    }

private:
    void command(std::vector<std::string> args, const std::string& path, const std::string& where,
                 int depth) {
        const std::string name = lowered(args[0]);
        // The word after set is the name being defined. Were it replaced too, a second set $mod
        // Mod1 would become set Mod4 Mod1.
        for (std::size_t i = name == "set" ? 2 : 1; i < args.size(); ++i)
            args[i] = variables_.replace(args[i]);
        if (name == "set") {
            if (args.size() >= 3) variables_.set(args[1], joinSwayArgs(args, 2));
        } else if (name == "include") {
            if (args.size() >= 2)
                include(stripSwayQuotes(joinSwayArgs(args, 1)), path, where, depth);
        } else if (name == "bindsym" || name == "bindcode") {
            bind(args, name == "bindcode", where);
        } else if (name == "mode") {
            // Options may come before the mode's name. The words after the name are a command of
            // their own and go through command() again; bindings of another mode, such as
            // "resize", are dropped.
            std::size_t at = 1;
            while (at < args.size() && args[at].rfind("--", 0) == 0) ++at;
            // Only the default mode's bindings are live while winhop's are.
            if (at + 1 < args.size() && stripSwayQuotes(args[at]) == "default")
                command(std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                                 args.end()),
                        path, where, depth);
        }
    }

    void include(const std::string& pattern, const std::string& path, const std::string& where,
                 int depth) {
        if (!reader_) {
            out_.problems.push_back(where + ": include " + pattern + " not read");
            return;
        }
        if (depth >= kMaxIncludeDepth || seen_.size() >= kMaxFiles) {
            out_.problems.push_back(where + ": include " + pattern + " nested too deep");
            return;
        }
        for (const SwayIncludedFile& included : reader_(pattern, directoryOf(path))) {
            if (!seen_.insert(included.path).second) continue;  // sway reads a file once
            out_.included.push_back(included.path);
            // Read at once rather than queued, so a variable set in the included file holds for
            // the lines after the include.
            file(included.text, included.path, depth + 1);
        }
    }

    void bind(const std::vector<std::string>& args, bool bindcode, const std::string& where) {
        SwayConfigBinding binding;
        binding.where = where;
        std::size_t at = 1;
        for (; at < args.size() && args[at].rfind("--", 0) == 0; ++at) {
            // --to-code counts for a bindsym only. An unlisted flag ends the loop and is then
            // taken as the keys, so the binding ends up in problems.
            const std::string& flag = args[at];
            if (flag == "--release")
                binding.release = true;
            else if (flag == "--locked")
                binding.locked = true;
            else if (flag == "--inhibited")
                binding.inhibited = true;
            else if (flag == "--whole-window")
                binding.wholeWindow = true;
            else if (flag == "--border")
                binding.border = true;
            else if (flag == "--exclude-titlebar")
                binding.excludeTitlebar = true;
            else if (flag == "--to-code")
                binding.toCode = !bindcode;
            else if (flag == "--no-warn")
                binding.noWarn = true;
            else if (flag == "--no-repeat")
                binding.noRepeat = true;
            else if (flag.rfind("--input-device=", 0) == 0)
                binding.inputDevice = stripSwayQuotes(flag.substr(15));
            else
                break;  // sway takes it for the keys, and refuses them
        }
        if (at + 1 >= args.size()) {
            out_.problems.push_back(where + ": a binding without keys or a command");
            return;
        }
        binding.command = joinSwayArgs(args, at + 1);
        binding.mouse = binding.wholeWindow || binding.border || binding.excludeTitlebar;
        binding.chord.keycode = bindcode;
        std::vector<std::string> keys;
        std::string part;
        std::istringstream parts(args[at]);
        while (std::getline(parts, part, '+')) {
            // Modifiers are tried first and never enter keys: Mod4+Shift+q gives 0x40 | 0x01 =
            // 0x41 and the key "q". An empty part, as in Mod4++a, fits no branch and drops the
            // whole binding.
            if (std::uint32_t bit = swayModifierFromName(part)) {
                binding.chord.modifiers |= bit;
            } else if (isMouseButton(part)) {
                binding.mouse = true;
                keys.push_back(part);
            } else if (bindcode) {
                // Five digits at most keep stoul from throwing, and printing the number again
                // makes "038" and "38" the same key.
                const bool digits = !part.empty() && part.size() < 6 &&
                                    std::all_of(part.begin(), part.end(),
                                                [](unsigned char c) { return std::isdigit(c); });
                if (!digits) {
                    out_.problems.push_back(where + ": no keycode " + part);
                    return;
                }
                keys.push_back(std::to_string(std::stoul(part)));
            } else if (std::optional<std::string> keysym = canonicalKeysymName(part)) {
                keys.push_back(*keysym);
            } else {
                out_.problems.push_back(where + ": no key " + part);
                return;
            }
        }
        // Sorted so that a+b and b+a compare equal. The order is that of text, so keycodes 38 and
        // 100 become "100+38".
        std::sort(keys.begin(), keys.end());
        for (const std::string& key : keys)
            binding.chord.key += (binding.chord.key.empty() ? "" : "+") + key;
        out_.bindings.push_back(std::move(binding));
    }

    const SwayIncludeReader& reader_;
    SwayConfigBindings& out_;
    SwayVariables variables_;
    std::set<std::string> seen_;
};

// A word for wordexp that stands for the text itself, whatever it holds.
std::string shellQuoted(const std::string& text) {
    // A quote cannot stand within single quotes, so each one closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

// The pointers lead into bindings and hold only until that vector changes. Flags such as release
// or inputDevice are not compared, so a caller must look at them itself. A keysym chord never
// equals a keycode one, even for the same key.
std::vector<const SwayConfigBinding*> SwayConfigBindings::holding(const SwayChord& chord) const {
    std::vector<const SwayConfigBinding*> found;
    for (const SwayConfigBinding& binding : bindings)
        if (!binding.mouse && binding.chord == chord) found.push_back(&binding);
    return found;
}

namespace {

std::optional<std::string> stringField(std::string_view reply, const char* key,
                                       std::string* error) {
    std::optional<QJsonObject> object = sway_json::parseObject(reply, error);
    if (!object) return std::nullopt;
    std::optional<std::string> value = sway_json::string(*object, key);
    if (!value && error) *error = std::string("the reply has no \"") + key + "\"";
    return value;
}

}  // namespace

std::optional<std::string> swayConfigText(std::string_view getConfigReply, std::string* error) {
    return stringField(getConfigReply, "config", error);
}

std::optional<std::string> swayLoadedConfigPath(std::string_view getVersionReply,
                                                std::string* error) {
    return stringField(getVersionReply, "loaded_config_file_name", error);
}

// path is not opened here: it names the text in where and in problems, and gives relative includes
// their directory.
SwayConfigBindings parseSwayConfigBindings(std::string_view text, const std::string& path,
                                           const SwayIncludeReader& reader) {
    SwayConfigBindings out;
    ConfigReader(reader, out).file(text, path, 0);
    return out;
}

std::vector<SwayIncludedFile> readSwayIncludes(const std::string& pattern,
                                               const std::string& directory) {
    std::string word = pattern;
    if (!word.empty() && word[0] != '/' && word[0] != '~' && word[0] != '$')
        word = shellQuoted(directory + "/") + word;
    wordexp_t expanded{};
    std::vector<SwayIncludedFile> files;
    // WRDE_NOCMD makes a pattern with a command substitution fail instead of running it, and a
    // failure gives an empty list.
    if (wordexp(word.c_str(), &expanded, WRDE_NOCMD) != 0) return files;
    for (std::size_t i = 0; i < expanded.we_wordc; ++i) {
        std::ifstream in(expanded.we_wordv[i], std::ios::binary);
        if (!in) continue;  // an unmatched glob stays as it was written
        std::ostringstream text;
        text << in.rdbuf();
        files.push_back({expanded.we_wordv[i], text.str()});
    }
    wordfree(&expanded);
    return files;
}

}  // namespace winhop::linux_host
