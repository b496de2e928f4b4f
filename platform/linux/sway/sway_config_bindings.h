#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/sway/sway_chord.h"

namespace winhop::linux_host {

// A bindsym or bindcode of the default mode, as the configuration wrote it.
struct SwayConfigBinding {
    SwayChord chord;
    bool mouse = false;  // a button, or --whole-window, --border, --exclude-titlebar
    bool release = false;
    bool locked = false;
    bool inhibited = false;
    bool toCode = false;
    bool noRepeat = false;
    bool noWarn = false;
    bool wholeWindow = false;
    bool border = false;
    bool excludeTitlebar = false;
    std::string inputDevice;  // empty: every device
    std::string command;
    std::string where;  // "/etc/sway/config:42", for the person
};

struct SwayIncludedFile {
    std::string path;
    std::string text;
};
// The files an `include` names, in sway's order, given the pattern (its
// variables replaced) and the directory of the file that names it.
using SwayIncludeReader = std::function<std::vector<SwayIncludedFile>(
    const std::string& pattern, const std::string& directory)>;

// What the person's configuration binds in the default mode. GET_CONFIG
// returns the text of the main file only (sway keeps the file it loaded
// first, not the files it includes), so the includes are read here through
// the reader, in order and each file once, as sway reads them: variables
// an included file sets hold after it.
struct SwayConfigBindings {
    std::vector<SwayConfigBinding> bindings;
    std::vector<std::string> included;  // the files read through include
    // Lines that bind nothing sway would accept, includes not followed.
    std::vector<std::string> problems;

    // The keyboard bindings that take this chord, whatever their flags: sway
    // would let a run-time binding of winhop's replace (or shadow) them.
    std::vector<const SwayConfigBinding*> holding(const SwayChord& chord) const;
    bool holds(const SwayChord& chord) const { return !holding(chord).empty(); }
};

// The configuration's text from a GET_CONFIG reply, the main file's path
// from a GET_VERSION reply (loaded_config_file_name); none, with the reason
// in `error`, when the reply has no such field.
std::optional<std::string> swayConfigText(std::string_view getConfigReply,
                                          std::string* error = nullptr);
std::optional<std::string> swayLoadedConfigPath(std::string_view getVersionReply,
                                                std::string* error = nullptr);

// `path` is the main file's (GET_VERSION's loaded_config_file_name); without
// a reader, includes are named in problems and not followed.
SwayConfigBindings parseSwayConfigBindings(std::string_view text, const std::string& path,
                                           const SwayIncludeReader& reader = {});

// Reads an include from disk as sway does: the pattern expanded as a shell
// word (environment variables, ~, globs, but never a command), relative to
// the directory; a pattern that matches nothing reads nothing.
std::vector<SwayIncludedFile> readSwayIncludes(const std::string& pattern,
                                               const std::string& directory);

}  // namespace winhop::linux_host
