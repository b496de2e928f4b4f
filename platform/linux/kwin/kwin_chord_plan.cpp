/*
 * Works out which global shortcuts to ask KWin for, and names them so that a name alone leads back
 * to its chord. planKWinChords crosses the modifier combinations with the virtual keys, drops keys
 * without a label, a Qt code or the logic's interest, and builds each KWinChord from the helpers
 * here. It keeps no state: the result depends on the layout and the request.
 */
#include "platform/linux/kwin/kwin_chord_plan.h"

#include <QString>
#include <QStringList>
#include <Qt>
#include <array>

#include "keyboard/key_labels.h"
#include "keyboard/modifier_flags.h"

namespace winhop::linux_host {
namespace {

// Exclusive bound shared by the plan's loop and the parser, so a planned key, 0 to 127, is always
// in the range the parser accepts.
constexpr std::int64_t kVirtualKeys = 128;

// The keypad's virtual keys: decimal, *, +, clear, /, enter, -, = and 0-9.
constexpr std::array<std::int64_t, 18> kKeypad{65, 67, 69, 71, 75, 76, 78, 81, 82,
                                               83, 84, 85, 86, 87, 88, 89, 91, 92};

struct NamedKey {
    std::int64_t virtualKey;
    int qtKey;
};
// Keys that type no character a Qt code could be read from.
constexpr std::array<NamedKey, 25> kNamedKeys{{
    {36, Qt::Key_Return},   {48, Qt::Key_Tab},       {49, Qt::Key_Space},
    {51, Qt::Key_Backspace}, {53, Qt::Key_Escape},   {117, Qt::Key_Delete},
    {115, Qt::Key_Home},    {119, Qt::Key_End},      {116, Qt::Key_PageUp},
    {121, Qt::Key_PageDown}, {123, Qt::Key_Left},    {124, Qt::Key_Right},
    {125, Qt::Key_Down},    {126, Qt::Key_Up},       {122, Qt::Key_F1},
    {120, Qt::Key_F2},      {99, Qt::Key_F3},        {118, Qt::Key_F4},
    {96, Qt::Key_F5},       {97, Qt::Key_F6},        {98, Qt::Key_F7},
    {100, Qt::Key_F8},      {101, Qt::Key_F9},       {109, Qt::Key_F10},
    {103, Qt::Key_F11},
}};

// Doubles the list for each bit set: for binary 101 it grows from {0} to {0, 1} to {0, 1, 4, 5}.
// The size is read before the inner loop because the list grows within it. The outer loop ends
// when the bit is shifted out of the 64 and becomes 0. The empty subset comes first and stands for
// the type modifier alone.
std::vector<std::uint64_t> subsetsOf(std::uint64_t bits) {
    std::vector<std::uint64_t> out{0};
    for (std::uint64_t bit = 1; bit != 0; bit <<= 1) {
        if (!(bits & bit)) continue;
        const std::size_t n = out.size();
        for (std::size_t i = 0; i < n; ++i) out.push_back(out[i] | bit);
    }
    return out;
}

// Keys labelled as another key is (Home, End and the page keys as the
// arrows, Delete as Backspace), named apart where a person reads them.
std::optional<std::string> distinctName(std::int64_t virtualKey) {
    switch (virtualKey) {
        case 115: return "Home";
        case 116: return "Page_Up";
        case 117: return "Delete";
        case 119: return "End";
        case 121: return "Page_Down";
        default: return std::nullopt;
    }
}

}  // namespace

// Must stay the inverse of parseKWinChordAction: flags in base 16, key in base 10. Flags 0x820000
// with key 36 give "chord-820000-36".
std::string kwinChordAction(std::uint64_t flags, std::int64_t virtualKey) {
    return "chord-" + QString::number(flags, 16).toStdString() + "-" + std::to_string(virtualKey);
}

std::optional<std::pair<std::uint64_t, std::int64_t>> parseKWinChordAction(const std::string& name) {
    const QStringList parts = QString::fromStdString(name).split(QLatin1Char('-'));
    // Exactly three parts are wanted, so a negative key fails here already: "chord-0--1" splits
    // into four.
    if (parts.size() != 3 || parts[0] != QLatin1String("chord")) return std::nullopt;
    bool flagsOk = false, keyOk = false;
    const std::uint64_t flags = parts[1].toULongLong(&flagsOk, 16);
    const std::int64_t key = parts[2].toLongLong(&keyOk, 10);
    if (!flagsOk || !keyOk || key < 0 || key >= kVirtualKeys) return std::nullopt;
    return std::make_pair(flags, key);
}

int qtKeyForVirtualKey(std::int64_t virtualKey, std::optional<char16_t> character) {
    // The keypad is ruled out before the character is looked at: its 5 types the same character as
    // the main row's and would get that key's code.
    for (std::int64_t pad : kKeypad)
        if (pad == virtualKey) return 0;
    for (const NamedKey& key : kNamedKeys)
        if (key.virtualKey == virtualKey) return key.qtKey;
    // Qt codes a printable ASCII key by its upper-case character.
    if (character && *character > u' ' && *character < 0x7f)
        return QChar(*character).toUpper().unicode();
    return 0;
}

int qtModifiersForFlags(std::uint64_t flags) {
    int modifiers = 0;
    if (flags & kFlagSecondaryFn) modifiers |= Qt::MetaModifier;
    if (flags & kFlagShift) modifiers |= Qt::ShiftModifier;
    if (flags & kFlagControl) modifiers |= Qt::ControlModifier;
    if (flags & kFlagAlternate) modifiers |= Qt::AltModifier;
    return modifiers;
}

// An empty label leaves the trailing "+", as in "Super+"; KWinEventSource::takeKeys relies on that
// and cuts it off.
std::string kwinChordName(std::uint64_t flags, const std::string& label) {
    std::string name;
    if (flags & kFlagSecondaryFn) name += "Super+";
    if (flags & kFlagControl) name += "Ctrl+";
    if (flags & kFlagAlternate) name += "Alt+";
    if (flags & kFlagShift) name += "Shift+";
    return name + label;
}

KWinChordSet planKWinChords(EnglishLayout& layout, const KWinChordRequest& request) {
    KWinChordSet chords;
    // Without a Qt modifier the chords of the type modifier alone would be bare keys, taken away
    // from ordinary typing.
    if (qtModifiersForFlags(request.typeModifier) == 0) return chords;
    // The type modifier is masked out of the set: left in, each combination would come up twice
    // with the same flags.
    for (std::uint64_t set : subsetsOf(request.setModifiers & ~request.typeModifier)) {
        const std::uint64_t flags = request.typeModifier | set;
        const int modifiers = qtModifiersForFlags(flags);
        for (std::int64_t vk = 0; vk < kVirtualKeys; ++vk) {
            const std::u16string label = handleEventKeyCode(layout, vk);
            if (label == kNoCharacterLabel) continue;
            const int key =
                qtKeyForVirtualKey(vk, layout.characterForKey(static_cast<std::uint16_t>(vk)));
            if (key == 0) continue;
            // A request without a swallows function keeps every key that got this far.
            if (request.swallows && !request.swallows(flags, vk)) continue;
            const std::string name =
                distinctName(vk).value_or(QString::fromStdU16String(label).toStdString());
            KWinChord chord{kwinChordAction(flags, vk), flags, vk, modifiers | key,
                            kwinChordName(flags, name)};
            // Flags and key differ for each round, so no action name comes twice. The map's pair
            // builds its key before its value, so the action is copied before the chord is moved
            // from.
            chords.emplace(chord.action, std::move(chord));
        }
    }
    return chords;
}

}  // namespace winhop::linux_host
