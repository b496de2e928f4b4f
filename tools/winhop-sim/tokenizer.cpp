/*
 * Splits one scenario line into words and also keeps its text without the comment, whole and
 * without the first word. tokenize moves a single index through the line, and readQuoted advances
 * the same index past a quoted part. Blanks separate words, # outside quotes starts a comment, and
 * a quoting mistake is a LineError.
 */
#include "tools/winhop-sim/tokenizer.h"

#include "tools/winhop-sim/line_error.h"

namespace winhop::scenario {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Reads a quoted text starting at the opening quote; leaves `i` just past the
// closing one.
void readQuoted(std::string_view line, std::size_t& i, std::string& out) {
    ++i;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '"') {
            ++i;
            return;
        }
        if (c == '\\') {
            // A backslash before anything else, or at the end of the line, is refused rather than
            // kept.
            if (i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                out.push_back(line[i + 1]);
                i += 2;
                continue;
            }
            throw LineError("only \\\" and \\\\ may follow a backslash inside quotes");
        }
        out.push_back(c);
        ++i;
    }
    throw LineError("a quoted word is not closed");
}

bool endsWord(std::string_view line, std::size_t i) {
    // A # needs no blank before it: a#b is the word a and a comment.
    return i >= line.size() || isBlank(line[i]) || line[i] == '#';
}

}  // namespace

TokenizedLine tokenize(std::string_view line) {
    TokenizedLine out;
    std::size_t i = 0;
    std::size_t codeEnd = line.size();
    std::size_t firstWordEnd = 0;
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') {
            codeEnd = i;
            break;
        }
        Word word;
        while (!endsWord(line, i)) {
            const char c = line[i];
            if (c == '"') {
                // True right behind the first '='. In desc="a b" equals is 4 and the text is 5
                // long when the quote comes.
                const bool startsValue = word.equals && word.text.size() == *word.equals + 1;
                if (!word.text.empty() && !startsValue)
                    throw LineError("a quote may only open a word or the value after '='");
                readQuoted(line, i, word.text);
                // Marks the whole word, even when only the value after '=' was quoted.
                word.quoted = true;
                if (!endsWord(line, i)) throw LineError("a quoted word must end at its closing quote");
                break;
            }
            // Only the first '=' counts, so a=b=c splits after a. A word that opens with a quote
            // gets no equals at all.
            if (c == '=' && !word.equals && !word.quoted) word.equals = word.text.size();
            word.text.push_back(c);
            ++i;
        }
        if (out.words.empty()) firstWordEnd = i;
        out.words.push_back(std::move(word));
    }
    // For "expect  key a passed # note", code is "expect  key a passed" and rest is "key a
    // passed".
    out.code = std::string(trimmed(line.substr(0, codeEnd)));
    if (!out.words.empty())
        out.rest = std::string(trimmed(line.substr(firstWordEnd, codeEnd - firstWordEnd)));
    return out;
}

}  // namespace winhop::scenario
