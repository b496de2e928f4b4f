#include "platform/linux/common/modifier_roles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/settings.h"
#include "platform/linux/common/ini_general_keys.h"
#include "platform/linux/common/qt_preferences.h"
#include "tests/unit/sim_fixture.h"

namespace winhop::linux_host {
namespace {

// Codes of TypeKey, SetKey_ActiveWindow, SetKey_UnderMouse, SetKey_SafariTab.
using Codes = std::array<std::int32_t, 4>;
constexpr Codes kDefaultCodes{1, 0, 2, 3};

enum class Kind { Text, Folder, Pipe };
struct FileCase {
    const char* name;
    std::string_view text;  // the file's bytes
    Codes codes;
    std::vector<std::string> lines;  // "%f" stands for the file's path
    Kind kind = Kind::Text;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

using namespace std::string_view_literals;

const std::string kDefaultsSaid =
    "winhop uses the defaults (type with Super; bind with Super+Shift, Super+Control, Super+Alt)";

// What is said of a value that names no modifier, and of a file that gives
// no value at all.
const std::string kNoModifier = " names no modifier (Shift, Super, Control, Alt or 0 to 3): ";
const std::string kRefusedShift =
    " is refused: Shift as the type modifier would eat capital letters; using the default, Super";
const std::string kNoneOfTheKeys =
    "%f sets none of TypeKey, SetKey_ActiveWindow, SetKey_UnderMouse, SetKey_SafariTab: ";

// Each file as a person may have left it, what every role resolves to, and
// what winhop says about it.
const FileCase kFiles[] = {
    {"codes_as_written",
     "[General]\nTypeKey=1\nSetKey_ActiveWindow=0\nSetKey_UnderMouse=2\nSetKey_SafariTab=3\n",
     kDefaultCodes, {}},
    {"another_choice",
     "[General]\nTypeKey=2\nSetKey_ActiveWindow=3\nSetKey_UnderMouse=0\nSetKey_SafariTab=1\n",
     {2, 3, 0, 1}, {}},
    {"names_in_any_case_with_blanks",
     "TypeKey = control \nSetKey_ActiveWindow=SHIFT\nSetKey_UnderMouse=\" Super \"\n"
     "SetKey_SafariTab=alt\n",
     {2, 0, 1, 3}, {}},
    {"ctrl_for_control", "TypeKey=Super\nSetKey_UnderMouse=Ctrl\n", kDefaultCodes, {}},
    // Once Shift typed here: "echo Hello World" became "echo ello orld".
    {"only_the_key_changed", "TypeKey=Super\n", kDefaultCodes, {}},
    {"a_deleted_line", "SetKey_ActiveWindow=0\nSetKey_UnderMouse=2\nSetKey_SafariTab=3\n",
     kDefaultCodes, {}},
    {"lines_outside_the_general_section_do_not_count",
     "TypeKey=2\nSetKey_UnderMouse=1\n[Other]\nSetKey_UnderMouse=2\n", {2, 0, 1, 3}, {}},
    {"shift_to_type", "TypeKey=0\n", kDefaultCodes, {"TypeKey = \"0\" in %f" + kRefusedShift}},
    {"shift_to_type_then_super_taken", "TypeKey=shift\nSetKey_ActiveWindow=super\n", kDefaultCodes,
     {"TypeKey = \"shift\" in %f" + kRefusedShift,
      "SetKey_ActiveWindow = \"super\" in %f is Super, which TypeKey has by default (Shift was "
      "refused): refused; SetKey_ActiveWindow takes its default, Shift"}},
    // Once the README's advice: Alt then typed and bound the browser tab.
    {"type_modifier_is_a_default_set_modifier", "TypeKey=3\n", kDefaultCodes,
     {"TypeKey = \"3\" in %f is Alt, which SetKey_SafariTab has by default (it is not set): "
      "refused; TypeKey takes its default, Super"}},
    {"type_and_set_modifier_both_written", "TypeKey=Alt\nSetKey_SafariTab=3\n", kDefaultCodes,
     {"TypeKey = \"Alt\" and SetKey_SafariTab = \"3\" in %f are both Alt: refused; both take "
      "their defaults, TypeKey Super and SetKey_SafariTab Alt"}},
    {"two_set_modifiers_written_alike", "SetKey_ActiveWindow=2\nSetKey_UnderMouse=control\n",
     kDefaultCodes,
     {"SetKey_ActiveWindow = \"2\" and SetKey_UnderMouse = \"control\" in %f are both Control: "
      "refused; both take their defaults, SetKey_ActiveWindow Shift and SetKey_UnderMouse "
      "Control"}},
    {"a_set_modifier_on_another_roles_default", "SetKey_ActiveWindow=Alt\n", kDefaultCodes,
     {"SetKey_ActiveWindow = \"Alt\" in %f is Alt, which SetKey_SafariTab has by default (it is "
      "not set): refused; SetKey_ActiveWindow takes its default, Shift"}},
    // The type modifier falls back to Super, which the other set role holds:
    // that one gives way in turn.
    {"a_fallback_collides_again",
     "TypeKey=3\nSetKey_ActiveWindow=1\nSetKey_UnderMouse=2\nSetKey_SafariTab=3\n", kDefaultCodes,
     {"TypeKey = \"3\" and SetKey_SafariTab = \"3\" in %f are both Alt: refused; both take their "
      "defaults, TypeKey Super and SetKey_SafariTab Alt",
      "SetKey_ActiveWindow = \"1\" in %f is Super, which TypeKey has by default (after the "
      "collision above): refused; SetKey_ActiveWindow takes its default, Shift"}},
    {"no_known_value",
     "TypeKey=Meta\nSetKey_ActiveWindow=4\nSetKey_UnderMouse=-1\nSetKey_SafariTab=3x\n",
     kDefaultCodes,
     {"TypeKey = \"Meta\" in %f" + kNoModifier + "using its default, Super",
      "SetKey_ActiveWindow = \"4\" in %f" + kNoModifier + "using its default, Shift",
      "SetKey_UnderMouse = \"-1\" in %f" + kNoModifier + "using its default, Control",
      "SetKey_SafariTab = \"3x\" in %f" + kNoModifier + "using its default, Alt"}},
    {"a_list_or_a_variant_is_no_value",
     "TypeKey=2\nSetKey_ActiveWindow=1, 2\nSetKey_UnderMouse=1\n"
     "SetKey_SafariTab=@Variant(\\0\\0\\0\\x7f)\n",
     {2, 0, 1, 3},
     {"SetKey_ActiveWindow = \"1, 2\" in %f" + kNoModifier + "using its default, Shift",
      "SetKey_SafariTab = \"@Variant(\\0\\0\\0\\x7f)\" in %f" + kNoModifier +
          "using its default, Alt"}},
    {"an_empty_value", "TypeKey=\nSetKey_UnderMouse=2\n", kDefaultCodes,
     {"TypeKey = \"\" in %f" + kNoModifier + "using its default, Super"}},
    {"a_long_value_is_cut_short", "TypeKey=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\n",
     kDefaultCodes,
     {"TypeKey = \"abcdefghijklmnopqrstuvwxyzabcdefghijklmn...\" in %f" + kNoModifier +
      "using its default, Super"}},
    // QSettings keeps the last; the person hears of both.
    {"a_duplicated_key", "TypeKey=2\nSetKey_UnderMouse=1\nTypeKey=Super ; second thoughts\n",
     kDefaultCodes,
     {"TypeKey is in %f 2 times (\"2\", \"Super\"): winhop reads the last one",
      "TypeKey = \"Super\" and SetKey_UnderMouse = \"1\" in %f are both Super: refused; both take "
      "their defaults, TypeKey Super and SetKey_UnderMouse Control"}},
    {"an_empty_file", "", kDefaultCodes, {"%f is empty: " + kDefaultsSaid}},
    {"blanks_only", " \n\n\t\n", kDefaultCodes, {"%f is empty: " + kDefaultsSaid}},
    {"none_of_the_keys", "; winhop\n[Winhop]\nTypeKey=2\ntypekey=2\n", kDefaultCodes,
     {kNoneOfTheKeys + kDefaultsSaid}},
    {"binary_garbage", "\x01\x02\xff\xfe=\x00\x7f"sv, kDefaultCodes,
     {kNoneOfTheKeys + kDefaultsSaid}},
    {"a_folder", "", kDefaultCodes, {"%f is a folder, not a preferences file: " + kDefaultsSaid},
     Kind::Folder},
    // Reading a pipe would wait for a writer: winhop would hang at start.
    {"a_pipe", "", kDefaultCodes, {"cannot read %f (not a regular file): " + kDefaultsSaid},
     Kind::Pipe},
};

std::string withPath(std::string line, const std::string& path) {
    for (auto at = line.find("%f"); at != std::string::npos; at = line.find("%f", at + path.size()))
        line.replace(at, 2, path);
    return line;
}

class PreferencesFiles : public test::SimFixture, public ::testing::WithParamInterface<FileCase> {
protected:
    // A path of its own for each case: QSettings keeps what it read of a path
    // for the process, and may take a rewrite of the same size in the same
    // second for the file it has.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("winhop-roles-" + std::to_string(::getpid()) + "-" + GetParam().name);
    std::string file = (folder / "com.glidera.Winhop.conf").string();
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The masks start-up loads from the store.
    std::array<std::uint64_t, 4> masksThrough(QtPreferences& store) {
        const Services& s = services;
        Services withStore{s.accessibility, s.processes, s.events, s.englishLayout, store,
                           s.notifications, s.statusBar, s.alerts, s.aboutWindow, s.sounds,
                           s.workspace, s.screens, s.application, s.overlaySurface, s.textMeasurer};
        readSetting(Context{withStore, state});
        return {state.TypeKey, state.SetKey_ActiveWindow, state.SetKey_UnderMouse,
                state.SetKey_SafariTab};
    }
};

TEST_P(PreferencesFiles, EachRoleResolvesAndWhatCannotBeUsedIsSaidOnce) {
    const FileCase& given = GetParam();
    std::filesystem::create_directories(folder);
    switch (given.kind) {
        case Kind::Text: std::ofstream(file, std::ios::binary) << given.text; break;
        case Kind::Folder: std::filesystem::create_directory(file); break;
        case Kind::Pipe: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
    }
    const auto before = std::filesystem::status(file).type() == std::filesystem::file_type::regular
                            ? std::filesystem::last_write_time(file)
                            : std::filesystem::file_time_type{};

    QtPreferences store(file);
    for (std::size_t i = 0; i < kModifierRoles.size(); ++i)
        EXPECT_EQ(store.copyAppValue(kModifierRoles[i].key), PreferenceValue(given.codes[i]))
            << kModifierRoles[i].key;
    std::vector<std::string> lines;
    for (const std::string& line : given.lines) lines.push_back(withPath(line, file));
    EXPECT_EQ(store.modifierRoles().lines, lines);

    // The logic gets the same codes, and the person's file stays as it was.
    const std::array<std::uint64_t, 4> masks = masksThrough(store);
    for (std::size_t i = 0; i < masks.size(); ++i)
        EXPECT_EQ(masks[i], intToFlag(given.codes[i])) << i;
    if (given.kind == Kind::Text) {
        EXPECT_EQ(std::filesystem::last_write_time(file), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PreferencesFiles, ::testing::ValuesIn(kFiles),
                         [](const auto& i) { return std::string(i.param.name); });

// Every combination of missing, each code and a bad value for the four keys:
// the roles always end with four different modifiers and never type with
// Shift; a role keeps what was written unless it is said why not; a file
// that is already a sound choice is used as it stands, without a word.
TEST(ModifierResolution, EveryCombinationEndsSafeAndExplained) {
    const std::vector<std::optional<std::string>> values{std::nullopt, "0", "1", "2", "3", "x"};
    std::array<std::size_t, 4> pick{};
    for (std::size_t n = 0; n < 6 * 6 * 6 * 6; ++n) {
        std::size_t rest = n;
        for (std::size_t& p : pick) p = rest % 6, rest /= 6;
        PreferencesFile file;
        file.path = "/p.conf";
        bool sound = true;
        std::array<bool, 4> taken{};
        for (std::size_t i = 0; i < 4; ++i) {
            const auto& value = values[pick[i]];
            StoredModifier& stored = file.roles[i];
            stored.present = value.has_value();
            if (value) stored.text = stored.written = *value;
            const auto code = value ? modifierCodeFromText(*value) : std::nullopt;
            if (!code || taken[*code] || (i == 0 && *code == kShiftCode)) sound = false;
            if (code) taken[*code] = true;
        }
        const ModifierResolution r = resolveModifierRoles(file);
        SCOPED_TRACE(n);
        std::array<bool, 4> used{};
        for (std::size_t i = 0; i < 4; ++i) {
            const ResolvedModifier& role = r.roles[i];
            ASSERT_GE(role.code, 0);
            ASSERT_LE(role.code, 3);
            EXPECT_FALSE(used[role.code]) << "two roles share " << modifierWord(role.code);
            used[role.code] = true;
            if (role.source == ModifierSource::AsWritten) {
                EXPECT_EQ(role.code, *modifierCodeFromText(*file.roles[i].text));
            } else {
                EXPECT_EQ(role.code, kModifierRoles[i].defaultCode);
            }
        }
        EXPECT_NE(r.roles[0].code, kShiftCode);
        if (sound) {
            EXPECT_TRUE(r.lines.empty()) << r.lines.front();
        }
        const bool allWrittenOrMissing =
            std::all_of(r.roles.begin(), r.roles.end(), [](const auto& role) {
                return role.source == ModifierSource::AsWritten ||
                       role.source == ModifierSource::Missing;
            });
        const bool anyPresent = std::any_of(file.roles.begin(), file.roles.end(),
                                            [](const auto& stored) { return stored.present; });
        EXPECT_EQ(r.lines.empty(), allWrittenOrMissing && anyPresent);
    }
}

TEST(GeneralSectionEntries, CollectsEachKeysValuesAsWritten) {
    const IniEntries entries = generalSectionEntries(
        "top=1\r\n; TypeKey=0\n[Other]\nTypeKey=9\n[general]\n  TypeKey  =  \" 2 \" ; why\n"
        "TypeKey=a;b\n"
        "noise\nTypeKey=\"x;y\"\n");
    EXPECT_EQ(entries, (IniEntries{{"top", {"1"}}, {"TypeKey", {" 2 ", "a", "x;y"}}}));
}

}  // namespace
}  // namespace winhop::linux_host
