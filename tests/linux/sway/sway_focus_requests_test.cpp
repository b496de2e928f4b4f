#include "platform/linux/sway/sway_focus_requests.h"

#include <gtest/gtest.h>

namespace winhop::linux_host {
namespace {

constexpr WindowId A = 11, B = 12;

// One switch as the logic asks for it (raise, activate, raise) and again at
// the release of the type modifier: one request goes, however sway answers.
TEST(SwayFocusRequests, OneSwitchSendsOneRequest) {
    SwayFocusRequests requests;
    EXPECT_TRUE(requests.needed(A, B, std::nullopt));
    requests.sent(A);
    EXPECT_FALSE(requests.needed(A, B, std::nullopt)) << "still unanswered";
    EXPECT_FALSE(requests.needed(A, B, std::nullopt));
    requests.answered();
    EXPECT_FALSE(requests.needed(A, A, std::nullopt)) << "sway says A has the focus";
}

TEST(SwayFocusRequests, AFirstKeysBindingNeedsNoneThenOrAtTheRelease) {
    SwayFocusRequests requests;
    requests.sent(B);
    requests.answered();
    EXPECT_FALSE(requests.needed(A, B, A)) << "the binding focused A";
    EXPECT_FALSE(requests.needed(A, A, std::nullopt)) << "the release, once sway says so";
}

// Each case ends where a request is needed for the window to end up focused.
TEST(SwayFocusRequests, AWindowThatMayNotEndFocusedIsAskedFor) {
    {
        SwayFocusRequests requests;
        requests.sent(A);
        EXPECT_TRUE(requests.needed(B, B, std::nullopt))
            << "B has the focus, but the request for A is on its way";
    }
    {
        SwayFocusRequests requests;
        requests.sent(A);
        requests.answered();
        EXPECT_TRUE(requests.needed(A, B, std::nullopt))
            << "answered, and the focus went elsewhere since";
    }
    {
        SwayFocusRequests requests;
        requests.sent(A);
        requests.answered();
        EXPECT_TRUE(requests.needed(B, B, std::nullopt))
            << "sway may not have said yet that the focus went to A";
    }
    {
        SwayFocusRequests requests;
        EXPECT_TRUE(requests.needed(A, std::nullopt, std::nullopt)) << "no focus known";
        EXPECT_FALSE(requests.needed(A, A, std::nullopt)) << "nothing sent, A has it";
    }
}

}  // namespace
}  // namespace winhop::linux_host
