/*
 * Checks both UTF conversions against fixed byte sequences. Decoding runs through a table of
 * well-formed and ill-formed input, where the number of replacement characters matters as much as
 * their presence. Encoding is checked by a round trip and by surrogates that have no partner.
 */
#include "text/utf.h"

#include <gtest/gtest.h>

namespace winhop {
namespace {

constexpr char16_t R = 0xFFFD;

TEST(Utf8Decoding, WellFormedAndIllFormedSequences) {
    const struct {
        const char* why;
        // Texts with a NUL inside need the constructor that takes a length, or they would end at
        // the NUL.
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"ASCII and NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"each length at its edges", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF",
         u"\u007F\u0080\u07FF\u0800\uFFFF"},
        {"four bytes become a pair", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF"},
        {"just outside the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
        {"overlong NUL", "\xC0\x80", {R, R}},
        {"overlong DEL", "\xC1\xBF", {R, R}},
        {"overlong three bytes", "\xE0\x80\x80", {R, R, R}},
        {"overlong three bytes, highest", "\xE0\x9F\xBF", {R, R, R}},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
        {"encoded surrogates", "\xED\xA0\x80\xED\xBF\xBF", {R, R, R, R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"lead bytes that start nothing", "\xF5\x80\xFF", {R, R, R}},
        {"a lone continuation", "a\x80z", {u'a', R, u'z'}},
        {"cut short before ASCII: one for the whole start", "\xE2\x82" "A", {R, u'A'}},
        {"cut short by another lead", "\xF0\x9F\x98\xE2\x82\xAC", {R, u'\u20AC'}},
        {"cut short at the end", "x\xF0\x9F\x98", {u'x', R}},
        {"a lead alone at the end", "\xC3", {R}},
    };
    // The reason is printed on failure, since the raw bytes alone say little about the case.
    for (const auto& c : cases) EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16) << c.why;
}

TEST(Utf8Encoding, RoundTripsAndUnpairedSurrogates) {
    // The characters need one, two, three, four and three bytes in UTF-8.
    const std::u16string text = u"A\u00E9\u20AC\U0001F600\u232B";
    EXPECT_EQ(utf16FromUtf8(utf8FromUtf16(text)), text);
    EXPECT_EQ(utf8FromUtf16(u"\u20AC"), "\xE2\x82\xAC");
    // A high surrogate before a letter and a low one at the end are both unpaired. The expected
    // literal is split around "a" because a hex escape would otherwise swallow it as another
    // digit.
    const std::u16string unpaired{0xD800, u'a', 0xDC00};
    EXPECT_EQ(utf8FromUtf16(unpaired), "\xEF\xBF\xBD" "a" "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace winhop
