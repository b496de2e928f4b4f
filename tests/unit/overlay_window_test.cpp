/*
 * Pins down how the overlay window fits its text, places its text field and switches between its
 * two styles. A simulated surface records what it is told in a log, and a measurer with a scripted
 * width takes the place of a real font. Setting a text searches for a font size against the
 * current window width, so the tests call setSize before setText.
 */
#include "overlay/overlay_window.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/sim/sim_overlay.h"

namespace winhop::test {
namespace {

// Measures with a width given as a function of the size, and counts the calls.
class CountingMeasurer : public TextMeasurer {
public:
    std::function<double(double size)> width = [](double size) { return size; };
    int calls = 0;
    ScreenSize measure(const std::u16string&, std::u16string_view, double size) override {
        ++calls;
        // This gives 115 at size 100, the field height expected once a text is set.
        return {width(size), 1.15 * size};
    }
};

class OverlayWindowTest : public ::testing::Test {
protected:
    // The order matters: the surface is built on the log, and the window on the surface and the
    // measurer, so each is declared after what it uses.
    sim::EffectLog log;
    sim::SimOverlay surface{log};
    CountingMeasurer measurer;
    std::unique_ptr<AppOverlayWindow> window = AppOverlayWindow::create(surface, measurer);

    double fit(double windowWidth, std::function<double(double)> width) {
        window->setSize(0, 0, static_cast<float>(windowWidth), 200);
        measurer.width = std::move(width);
        // Cleared after setSize so that the count covers setText alone.
        measurer.calls = 0;
        window->setText(u"text");
        return window->appearance().fontSize;
    }
};

TEST_F(OverlayWindowTest, ANewWindowHoldsABlankInWhiteArialAt100AndIsNotShown) {
    const OverlayAppearance& a = surface.appearance();
    EXPECT_EQ(a.text, u" ");
    EXPECT_EQ(a.fontFamily, u"Arial");
    EXPECT_EQ(a.fontSize, 100);
    EXPECT_EQ(sim::formatRect(a.frame), "0,0,100,100");
    EXPECT_EQ(sim::formatRect(a.fieldFrame), "0,0,100,100");
    EXPECT_EQ(sim::formatColour(a.textColour), "1,1,1,1");
    EXPECT_EQ(a.alpha, 0.6);
    EXPECT_FALSE(surface.shown());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(OverlayWindowTest, FontFitting) {
    struct Case {
        const char* what;
        double windowWidth;
        std::function<double(double)> width;
        double size;
        int measurements;
    };
    // The text must be narrower than the window less 70, so 330 in a window of 400. After the try
    // at 100, seven more follow; halving the range 12 to 100 seven times ends on sizes from
    // 12.6875 to 99.3125, 1.375 apart. With a width of six times the size, 55 is the limit and the
    // search ends on 12.6875 + 31 * 1.375 = 55.3125. In a window of 70 the room is 0, and a width
    // of 0 is not below it.
    const Case cases[] = {
        {"fits at 100 after one measurement", 400, [](double) { return 329.9; }, 100, 1},
        {"exactly at the limit is too wide", 400, [](double s) { return s == 100 ? 330 : 0; },
         99.3125, 8},
        {"too wide at every size tried", 400, [](double) { return 1e9; }, 12.6875, 8},
        {"narrow enough below 100", 400, [](double s) { return s == 100 ? 1e9 : 0; }, 99.3125, 8},
        // Fits below 55; the last size tried, 55.3125, is taken although it is too wide.
        {"the last size tried, fitting or not", 400, [](double s) { return s * 6; }, 55.3125, 8},
        {"a window 70 wide fits nothing", 70, [](double) { return 0; }, 12.6875, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit(c.windowWidth, c.width), c.size) << c.what;
        EXPECT_EQ(measurer.calls, c.measurements) << c.what;
    }
}

TEST_F(OverlayWindowTest, TheSearchOnlyEverLandsOnItsSixtyFourSizes) {
    for (double limit = 1; limit < 1000; limit += 7.3) {
        // The width reaches 330 when the size reaches limit, so the loop moves the point where the
        // text stops fitting across the range and beyond it.
        const double size = fit(400, [limit](double s) { return s * 330 / limit; });
        // 100 is accepted by the first try and is not one of the 64 sizes: it would give m = 63.5.
        if (size == 100) continue;
        // Both constants are exact in binary, so m can be compared with its whole part without a
        // tolerance.
        const double m = (size - 12.6875) / 1.375;
        EXPECT_EQ(m, static_cast<int>(m)) << size;
        EXPECT_GE(m, 0);
        EXPECT_LE(m, 63);
    }
}

TEST_F(OverlayWindowTest, TheEmptyTextFitsAt100InAWindowWiderThan70) {
    // The room is 71 - 70 = 1, and a width of 0 is below it.
    window->setSize(0, 0, 71, 100);
    measurer.width = [](double) { return 0; };
    window->setText(u"");
    EXPECT_EQ(window->appearance().fontSize, 100);
}

TEST_F(OverlayWindowTest, TheTextFieldIsPlacedByTheFontAndKeepsTheHeightAt100) {
    window->setSize(0, 0, 400, 200);
    EXPECT_EQ(sim::formatRect(window->appearance().fieldFrame), "0,40,400,120");
    measurer.width = [](double) { return 0; };
    // The field's y is half the window height plus half the font size less 100: 100 + 50 - 100 =
    // 50.
    window->setText(u"A");
    EXPECT_EQ(sim::formatRect(window->appearance().fieldFrame), "0,50,400,115");
    measurer.width = [](double) { return 1e9; };
    window->setText(u"A");  // 12.6875: 100 + 6.34375 - 100
    EXPECT_EQ(sim::formatRect(window->appearance().fieldFrame), "0,6.34375,400,115");
}

TEST_F(OverlayWindowTest, TheLastStyleDecidesEverything) {
    window->setBackgroundColor(0.7f, 0.1f, 0.1f, 1);
    window->setTransparent();
    // The same reference is read again after the second style, so it has to show the live
    // appearance and not a copy.
    const OverlayAppearance& a = window->appearance();
    EXPECT_EQ(a.alpha, 0.7);
    EXPECT_EQ(sim::formatColour(a.background), "clear");
    EXPECT_EQ(sim::formatColour(a.fieldBackground), "clear");
    EXPECT_EQ(sim::formatColour(a.textColour), "0.8,0.1,0.1,1");
    // The 0.5 belongs to the colour; the window's own alpha goes back to 0.6.
    window->setBackgroundColor(0, 0.3f, 0.7f, 0.5f);
    EXPECT_EQ(a.alpha, 0.6);
    EXPECT_EQ(sim::formatColour(a.background), "0,0.3,0.7,0.5");
    EXPECT_EQ(sim::formatColour(a.fieldBackground), "0,0.3,0.7,0.5");
    EXPECT_EQ(sim::formatColour(a.textColour), "1,1,1,1");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"overlay style=0.7,0.1,0.1,1",
                                                     "overlay style=transparent",
                                                     "overlay style=0,0.3,0.7,0.5"}));
}

TEST(OverlayWindowCreation, NoneWhenTheToolkitCannotMakeTheWindow) {
    class Refusing : public sim::SimOverlay {
    public:
        using SimOverlay::SimOverlay;
        bool create(const OverlayAppearance&) override { return false; }
    };
    sim::EffectLog log;
    Refusing surface(log);
    EXPECT_EQ(AppOverlayWindow::create(surface, surface), nullptr);
}

}  // namespace
}  // namespace winhop::test
