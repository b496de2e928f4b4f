#include "keyboard/event_callback.h"

#include "app/companion_channel.h"
#include "app/startup.h"
#include "keyboard/modifier_flags.h"
#include "sim_fixture.h"

namespace winhop::test {
namespace {

constexpr std::int64_t kA = 0;  // the virtual key of A
constexpr std::int64_t kDelete = 51;
constexpr std::int64_t kEscape = 53;

class SwallowTest : public SimFixture {
protected:
    void SetUp() override {
        twoApplications();
        createSharedElements();
        state.TypeKey = kFlagSecondaryFn;
        state.SetKey_ActiveWindow = kFlagShift;
        state.SetKey_UnderMouse = kFlagControl;
        state.SetKey_SafariTab = kFlagAlternate;
    }
};

// The answer a host gets in advance is the one the callback then gives, for
// every role and for the keys that are passed on.
TEST_F(SwallowTest, TheAnswerInAdvanceIsTheCallbacksAnswer) {
    struct Case {
        std::uint64_t flags;
        std::int64_t key;
        bool swallowed;
    };
    const std::uint64_t fn = kFlagSecondaryFn;
    const Case cases[] = {
        {fn, kA, true},
        {fn, kEscape, true},
        {fn, kDelete, false},  // deleting in switch mode goes on to the application
        {fn | kFlagShift, kDelete, true},
        {fn | kFlagControl, kDelete, true},
        {fn | kFlagAlternate, kDelete, false},
        {fn | kFlagAlternate, kA, true},
        {kFlagShift, kA, false},
        {0, kA, false},
    };
    TypingEventSink sink(c);
    for (const Case& k : cases) {
        state.typing = TypingState{};
        state.commandString.clear();
        EXPECT_EQ(sink.swallowsKeyDown(k.flags, k.key), k.swallowed) << k.flags << " " << k.key;
        CGEventCallback(c, Event{EventType::FlagsChanged, k.flags, 0});
        const EventDisposition handled = CGEventCallback(c, Event{EventType::KeyDown, k.flags, k.key});
        EXPECT_EQ(handled == EventDisposition::Swallow, k.swallowed) << k.flags << " " << k.key;
    }
}

TEST_F(SwallowTest, WithCaptureOffNothingIsSwallowed) {
    state.enKeyboard = 0;
    TypingEventSink sink(c);
    EXPECT_FALSE(sink.swallowsKeyDown(kFlagSecondaryFn, kA));
    EXPECT_FALSE(sink.swallowsKeyDown(kFlagSecondaryFn | kFlagShift, kDelete));
}

// Start-up tells the host what to capture once the settings are read; the
// companion's keyboard command tells it again.
TEST_F(SimFixture, TheHostLearnsWhatToCaptureFromTheSettingsAndTheCompanion) {
    Running running;
    EXPECT_FALSE(host.events.capture());
    applicationDidFinishLaunching(c, running);
    ASSERT_TRUE(host.events.capture());
    EXPECT_EQ(*host.events.capture(),
              (KeyCapture{state.TypeKey,
                          state.SetKey_ActiveWindow | state.SetKey_UnderMouse | state.SetKey_SafariTab,
                          true}));
    auto keyboard = [&](std::u16string str) {
        host.notifications.post(Notification{std::u16string(kCompanionNotificationName),
                                             std::u16string(kCompanionObject),
                                             std::map<std::u16string, std::u16string>{
                                                 {u"type", u"keyboard"}, {u"str", std::move(str)}}});
    };
    keyboard(u"no");
    EXPECT_FALSE(host.events.capture()->enabled);
    keyboard(u"yes");
    EXPECT_TRUE(host.events.capture()->enabled);
}

}  // namespace
}  // namespace winhop::test
