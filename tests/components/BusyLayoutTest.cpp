// The three layouts of the busy dialog over parts of known sizes: an animation of 64 x 64, a
// first text line of 300 x 14 unwrapped (14 pixels a line when wrapped), a second of 100 x 14,
// a progress bar 20 high and a cancel button of 75 x 25.
#include "components/BusyLayout.h"
#include <gtest/gtest.h>

namespace {
// Measures a text of the given natural width. A negative or sufficient width keeps one 14 px line,
// and a narrower width wraps into the ceiling of natural/width lines. For example, 300 at width 64
// gives (300+63)/64 = 5 lines, 70 high, as in the first case below.
BusyLayoutInput::Measure line(int naturalWidth)
{
    return [naturalWidth](int width) {
        if (width < 0 || width >= naturalWidth)
            return QSize(naturalWidth, 14);
        return QSize(width, 14 * ((naturalWidth + width - 1) / width));
    };
}

// Bit flags, so one int selects any mix of parts for input().
enum Part { Anim = 1, Msg1 = 2, Msg2 = 4, Progress = 8, Cancel = 16 };

// Builds an input with a 1024-wide screen and desktop and with each part selected in parts. Parts
// that are not selected keep the input's defaults.
BusyLayoutInput input(bool autoSize, bool left, int parts, int dlgWidth = 0, int dlgHeight = 0)
{
    BusyLayoutInput in;
    in.autoSize = autoSize;
    in.animationLeft = left;
    in.dlgWidth = dlgWidth;
    in.dlgHeight = dlgHeight;
    in.screenWidth = 1024;
    in.desktopWidth = 1024;
    if (parts & Anim)
        in.animation = QSize(64, 64);
    if (parts & Msg1)
        in.message1 = line(300);
    if (parts & Msg2)
        in.message2 = line(100);
    if (parts & Progress)
        in.progress = QSize(206, 20);
    if (parts & Cancel)
        in.cancel = QSize(75, 25);
    return in;
}

// One expected layout: the client size and each part's rectangle. A part that is absent expects an
// empty QRect.
struct LayoutCase {
    const char* name;
    BusyLayoutInput in;
    QSize client;
    QRect animation, message1, message2, progress, cancel;
};

TEST(BusyLayout, PlacesEveryPartByItsLayout)
{
    // Asks for 400 wide on a 200-wide screen, so the client must be clamped to 200.
    BusyLayoutInput narrowScreen = input(true, false, Msg1, 400);
    narrowScreen.screenWidth = 200;
    BusyLayoutInput withCaption = input(true, false, Msg2);
    withCaption.captionWidth = 150;
    // With wordWrap off, the fixed layout keeps the 300-wide text at one 14 px line even though
    // the client leaves only 238.
    BusyLayoutInput unwrapped = input(false, false, Anim | Msg1, 250, 120);
    unwrapped.wordWrap = false;
    // A 20-high animation sits beside a column 60 high (14+6+14+6+20), so centring it gives y = 6
    // + (60-20)/2 = 26.
    BusyLayoutInput smallAnimation = input(true, true, Anim | Msg1 | Msg2 | Progress);
    smallAnimation.animation = QSize(64, 20);

    // Worked example for "wide enough": the client is 300 + 2*6 = 312 wide and 6+64+6+14+6 = 96
    // high, and the animation sits at x = (312-64)/2 = 124. With progress and cancel in 312, the
    // bar gets 300-6-75 = 219, cancel starts at 6+219+6 = 231, and the bar is centred on the
    // 25-high button row: 26 + (25-20)/2 = 28.
    const LayoutCase cases[] = {
        {"top, no wrap width: the text wraps to the animation's width", input(true, false, Anim | Msg1), {76, 152},
            {6, 6, 64, 64}, {6, 76, 64, 70}, {}, {}, {}},
        {"top, wide enough: the animation is centred over the text", input(true, false, Anim | Msg1, 400), {312, 96},
            {124, 6, 64, 64}, {6, 76, 300, 14}, {}, {}, {}},
        {"top, text with progress and cancel in one row", input(true, false, Msg1 | Progress | Cancel, 400), {312, 57},
            {}, {6, 6, 300, 14}, {}, {6, 28, 219, 20}, {231, 26, 75, 25}},
        {"top, progress bar alone is 206 wide", input(true, false, Progress), {218, 32}, {}, {}, {}, {6, 6, 206, 20},
            {}},
        {"top, cancel alone is centred", input(true, false, Msg1 | Cancel, 400), {312, 57}, {}, {6, 6, 300, 14}, {}, {},
            {118, 26, 75, 25}},
        {"top, never wider than the screen", narrowScreen, {200, 26}, {}, {6, 6, 300, 14}, {}, {}, {}},
        {"top, the caption counts as a part", withCaption, {162, 26}, {}, {}, {6, 6, 150, 14}, {}, {}},
        {"left, texts beside a taller animation", input(true, true, Anim | Msg1 | Msg2), {382, 76}, {6, 6, 64, 64},
            {76, 6, 300, 14}, {76, 26, 300, 14}, {}, {}},
        {"left, a shorter animation is centred on the column", smallAnimation, {382, 72}, {6, 26, 64, 20},
            {76, 6, 300, 14}, {76, 26, 300, 14}, {76, 46, 300, 20}, {}},
        {"left, progress beside cancel is at least 200 wide", input(true, true, Anim | Progress | Cancel), {363, 76},
            {6, 6, 64, 64}, {}, {}, {76, 8, 200, 20}, {282, 6, 75, 25}},
        {"fixed, animation on top, text wrapped to the client width", input(false, false, Anim | Msg1, 250, 120),
            {250, 120}, {93, 6, 64, 64}, {6, 76, 238, 28}, {}, {}, {}},
        {"fixed, without word wrap the text keeps one line", unwrapped, {250, 120}, {93, 6, 64, 64}, {6, 76, 238, 14},
            {}, {}, {}},
        {"fixed, animation left, progress and cancel share a row",
            input(false, true, Anim | Msg1 | Progress | Cancel, 400, 150), {400, 150}, {6, 6, 64, 64}, {76, 6, 318, 14},
            {}, {76, 28, 237, 20}, {319, 26, 75, 25}},
        {"fixed, progress alone spans the dialog less 12", input(false, false, Progress, 250, 120), {250, 120}, {}, {},
            {}, {6, 6, 238, 20}, {}},
        {"fixed, cancel alone is centred", input(false, false, Cancel, 250, 120), {250, 120}, {}, {}, {}, {},
            {87, 6, 75, 25}},
    };
    // SCOPED_TRACE adds the case name to every failure inside the loop, so a failure names the
    // layout that broke.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BusyLayoutResult r = LayOutBusyDialog(c.in);
        EXPECT_EQ(r.client, c.client);
        EXPECT_EQ(r.animation, c.animation);
        EXPECT_EQ(r.message1, c.message1);
        EXPECT_EQ(r.message2, c.message2);
        EXPECT_EQ(r.progress, c.progress);
        EXPECT_EQ(r.cancel, c.cancel);
    }
}
}
