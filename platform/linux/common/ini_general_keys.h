#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace winhop::linux_host {

// The values of each key of an INI file's general section (the lines before
// any section and those under [General]), as written, in the file's order.
// QSettings reads the values; it keeps only the last of a key that is there
// twice, and that, in a file edited by hand, is worth telling the person.
// Comments (;) are dropped and one pair of quotes around a value is taken
// off, as QSettings does; what QSettings reads otherwise (escapes, line
// continuations) is left as it stands: this is for what is said, not read.
using IniEntries = std::map<std::string, std::vector<std::string>, std::less<>>;
IniEntries generalSectionEntries(std::string_view text);

}  // namespace winhop::linux_host
