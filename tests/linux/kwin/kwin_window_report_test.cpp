/*
 * Parses JSON window reports and checks the fields that come out, the cases that parse but are not
 * switchable, and the reason given for each refusal. A good report comes back as a value; a bad
 * one comes back empty with the reason in the error string, which a caller may leave out by
 * passing null.
 */
#include "platform/linux/kwin/kwin_window_report.h"

#include <gtest/gtest.h>

namespace winhop::linux_host {
namespace {

// Holds one key the test never asks about, "later", so an unknown key must not make the report
// fail.
const char* kFull =
    R"({"id":"{9e02}","pid":4242,"resourceClass":"konsole","caption":"~ : bash","x":10,"y":20.6,)"
    R"("width":640,"height":480,"stacking":3,"normal":true,"dialog":false,"minimized":false,"later":1})";

TEST(KWinWindowReport, ReadsWhatTheScriptSends) {
    std::string error;
    const auto report = parseKWinWindowReport(kFull, &error);
    ASSERT_TRUE(report) << error;
    EXPECT_EQ(report->id, "{9e02}");
    EXPECT_EQ(report->pid, Pid{4242});
    EXPECT_EQ(report->resourceClass, "konsole");
    EXPECT_EQ(report->caption, "~ : bash");
    // Fractional logical pixels round to the nearest whole one.
    EXPECT_EQ(report->frame, (Box{10, 21, 640, 480}));
    EXPECT_EQ(report->stacking, 3);
    EXPECT_TRUE(isSwitchable(*report));
}

TEST(KWinWindowReport, AWindowWithoutProcessOrKindIsKeptApart) {
    const auto report =
        parseKWinWindowReport(R"({"id":"{p}","pid":0,"x":0,"y":0,"width":1,"height":1})", nullptr);
    ASSERT_TRUE(report);
    // A pid of 0 becomes no pid at all, and the missing resourceClass, caption, stacking and
    // normal keys do not stop the report from being read.
    EXPECT_FALSE(report->pid);
    EXPECT_FALSE(isSwitchable(*report));  // a panel or winhop's own surface
}

TEST(KWinWindowReport, RefusesWhatItCannotRead) {
    const struct {
        const char* json;
        const char* why;
    } cases[] = {
        {"", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {R"({"x":0,"y":0,"width":1,"height":1})", "no window id"},
        {R"({"id":"","x":0,"y":0,"width":1,"height":1})", "no window id"},
        {R"({"id":"{a}","x":"0","y":0,"width":1,"height":1})", "\"x\" is not a number"},
        {R"({"id":"{a}","x":0,"y":0,"height":1})", "\"width\" is not a number"},
        {R"({"id":"{a}","x":0,"y":0,"width":-5,"height":1})", "negative size"},
        {R"({"id":"{a}","x":1e300,"y":0,"width":1,"height":1})", "\"x\" is not a number"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseKWinWindowReport(c.json, &error)) << c.json;
        // Looks for a part of the message, so the wording around the reason may change without
        // breaking the test.
        EXPECT_NE(error.find(c.why), std::string::npos) << c.json << ": " << error;
    }
}

}  // namespace
}  // namespace winhop::linux_host
