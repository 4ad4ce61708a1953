/*
 * Computes the busy dialog's geometry without any widgets: each text line is sized through its
 * Measure callback. LayOutBusyDialog picks one of three layouts. The two automatic layouts first
 * find the content width from the caption, animation, texts and progress row. They then stack the
 * parts downward from the margin, each placed a gap below the last, and take the client size from
 * the last bottom edge. The fixed layout fits the parts into the given dialog size instead.
 */
#include "components/BusyLayout.h"
#include <algorithm>

using namespace BusyLayout;

namespace {
// A text line's size within `limit` (wrapped when on and wider; unwrapped otherwise).
QSize textSize(const BusyLayoutInput::Measure& measure, bool wordWrap, int limit)
{
    const QSize natural = measure(-1);
    // A line stays at its natural size when wrapping is off, when it already fits, or when the
    // limit is not positive. Otherwise it takes the limit as its width and the wrapped height:
    // natural 300x13 with limit 200 gives 200 by measure(200).height().
    if (!wordWrap || natural.width() <= limit || limit <= 0)
        return natural;
    return QSize(limit, measure(limit).height());
}

// The progress row at (x, y) in a column `width` wide; returns the row's height.
int placeProgressRow(const BusyLayoutInput& in, BusyLayoutResult& out, int x, int y, int width)
{
    // The row is as tall as the taller of the bar and the button.
    const int rowHeight = std::max(in.progress ? in.progress->height() : 0, in.cancel ? in.cancel->height() : 0);
    if (in.progress && in.cancel) {
        const QSize b = *in.cancel;
        out.cancel = QRect(x + width - b.width(), y, b.width(), b.height());
        // The bar takes what is left to the left of the button. With width 220 and a 75-wide
        // button, the button starts at x+145 and the bar is 139 wide.
        const int barWidth = out.cancel.left() - kGap - x;
        // The bar is centred vertically on the button: a 25-pixel button and a 16-pixel bar give
        // an offset of 4.
        out.progress = QRect(x, y + (b.height() - in.progress->height()) / 2, barWidth, in.progress->height());
    } else if (in.progress) {
        out.progress = QRect(x, y, width, in.progress->height());
    } else if (in.cancel) {
        out.cancel = QRect(x + (width - in.cancel->width()) / 2, y, in.cancel->width(), in.cancel->height());
    }
    return rowHeight;
}

// The least width of the progress row.
int progressRowWidth(const BusyLayoutInput& in, int progressAlone)
{
    // Both parts need the bar's least width, the gap and the button: 200 + 6 + 75 = 281 for a
    // 75-wide button.
    if (in.progress && in.cancel)
        return kProgressBeside + kGap + in.cancel->width();
    if (in.progress)
        return progressAlone;
    if (in.cancel)
        return in.cancel->width();
    return 0;
}

BusyLayoutResult automaticTop(const BusyLayoutInput& in)
{
    BusyLayoutResult out;
    int width = in.captionWidth;
    if (in.animation)
        width = std::max(width, in.animation->width());
    QSize texts[2];
    const BusyLayoutInput::Measure* measures[2] = {&in.message1, &in.message2};
    for (int i = 0; i < 2; ++i) {
        if (!*measures[i])
            continue;
        // The wrap limit is the larger of the dialog's inner width and the width found so far, so
        // a wider caption or animation widens the wrap.
        texts[i] = textSize(*measures[i], in.wordWrap, std::max(in.dlgWidth - 2 * kMargin, width));
        width = std::max(width, texts[i].width());
    }
    width = std::max(width, progressRowWidth(in, kProgressAlone));

    int y = kMargin;
    // bottom() + 1 is the first row below r, so the next part starts one gap below it.
    auto advance = [&y](const QRect& r) { y = r.bottom() + 1 + kGap; };
    if (in.animation) {
        // Only the top is final here; the animation is centred horizontally at the end, against
        // the final client width.
        out.animation = QRect(QPoint(0, y), *in.animation);  // centred below, once the width is known
        advance(out.animation);
    }
    QRect* lines[2] = {&out.message1, &out.message2};
    for (int i = 0; i < 2; ++i) {
        if (!*measures[i])
            continue;
        *lines[i] = QRect(kMargin, y, width, texts[i].height());
        advance(*lines[i]);
    }
    if (in.progress || in.cancel)
        y += placeProgressRow(in, out, kMargin, y, width) + kGap;
    // Drops the trailing gap. One 13-high line spans rows 6 to 18, y becomes 25, contentBottom is
    // 19 and the height is 25. With nothing placed the height is 6.
    const int contentBottom = y - kGap;

    int clientWidth = width + 2 * kMargin;
    // A positive screen width only narrows the client; the part rectangles keep their width.
    if (in.screenWidth > 0)
        clientWidth = std::min(clientWidth, in.screenWidth);
    out.client = QSize(clientWidth, contentBottom + kMargin);
    if (in.animation)
        out.animation.moveLeft((clientWidth - in.animation->width()) / 2);
    return out;
}

BusyLayoutResult automaticLeft(const BusyLayoutInput& in)
{
    BusyLayoutResult out;
    // The text column starts to the right of the animation: a 48-wide animation gives 6 + 48 + 6 =
    // 60.
    const int column = in.animation ? kMargin + in.animation->width() + kGap : kMargin;
    // The wrap limit is the desktop width less both margins and the column offset.
    const int wrapLimit = in.desktopWidth - 2 * kMargin - column;
    int width = progressRowWidth(in, kProgressBeside);
    QSize texts[2];
    const BusyLayoutInput::Measure* measures[2] = {&in.message1, &in.message2};
    for (int i = 0; i < 2; ++i) {
        if (!*measures[i])
            continue;
        texts[i] = textSize(*measures[i], in.wordWrap, wrapLimit);
        width = std::max(width, texts[i].width());
    }
    int y = kMargin;
    QRect* lines[2] = {&out.message1, &out.message2};
    for (int i = 0; i < 2; ++i) {
        if (!*measures[i])
            continue;
        *lines[i] = QRect(column, y, width, texts[i].height());
        y = lines[i]->bottom() + 1 + kGap;
    }
    if (in.progress || in.cancel)
        y += placeProgressRow(in, out, column, y, width) + kGap;
    // The column's height without margins. If nothing was placed, y - 12 is -6, so it is clamped
    // to 0.
    const int columnHeight = std::max(0, y - kGap - kMargin);

    int contentHeight = columnHeight;
    if (in.animation) {
        const int top =
            columnHeight > in.animation->height() ? kMargin + (columnHeight - in.animation->height()) / 2 : kMargin;
        out.animation = QRect(QPoint(kMargin, top), *in.animation);
        contentHeight = std::max(contentHeight, in.animation->height());
    }
    int clientWidth = std::max(column + width + kMargin, in.captionWidth + 2 * kMargin);
    // With only an animation, or nothing at all, the width is the animation plus margins. This
    // avoids the gap that column adds after the animation, and the width still fits the caption.
    if (!(in.message1 || in.message2 || in.progress || in.cancel))
        clientWidth =
            std::max(in.animation ? kMargin + in.animation->width() + kMargin : 0, in.captionWidth + 2 * kMargin);
    if (in.screenWidth > 0)
        clientWidth = std::min(clientWidth, in.screenWidth);
    out.client = QSize(clientWidth, contentHeight + 2 * kMargin);
    return out;
}

BusyLayoutResult fixed(const BusyLayoutInput& in)
{
    BusyLayoutResult out;
    // The client is exactly the given size; it is not clamped to the screen.
    out.client = QSize(in.dlgWidth, in.dlgHeight);
    int x = kMargin;
    int y = kMargin;
    if (in.animation) {
        if (in.animationLeft) {
            out.animation = QRect(QPoint(kMargin, kMargin), *in.animation);
            x = out.animation.right() + 1 + kGap;
        } else {
            out.animation = QRect(QPoint((in.dlgWidth - in.animation->width()) / 2, kMargin), *in.animation);
            y = out.animation.bottom() + 1 + kGap;
        }
    }
    const BusyLayoutInput::Measure* measures[2] = {&in.message1, &in.message2};
    QRect* lines[2] = {&out.message1, &out.message2};
    for (int i = 0; i < 2; ++i) {
        if (!*measures[i])
            continue;
        const int width = in.dlgWidth - x - kMargin;
        // Wrapped lines are measured at the full remaining width even when they are shorter;
        // unwrapped lines keep their natural height.
        const int height = in.wordWrap ? (*measures[i])(width).height() : (*measures[i])(-1).height();
        *lines[i] = QRect(x, y, width, height);
        y = lines[i]->bottom() + 1 + kGap;
    }
    if (in.progress && in.cancel) {
        const QSize b = *in.cancel;
        out.cancel = QRect(in.dlgWidth - kMargin - b.width(), y, b.width(), b.height());
        // With both parts, the bar runs from x, which lies past an animation at the left, to a gap
        // before the button.
        out.progress =
            QRect(x, y + (b.height() - in.progress->height()) / 2, out.cancel.left() - kGap - x, in.progress->height());
    } else if (in.progress) {
        // A bar alone spans the whole inner width from the margin, not from x.
        out.progress = QRect(kMargin, y, in.dlgWidth - 2 * kMargin, in.progress->height());
    } else if (in.cancel) {
        out.cancel = QRect((in.dlgWidth - in.cancel->width()) / 2, y, in.cancel->width(), in.cancel->height());
    }
    return out;
}
}

BusyLayoutResult LayOutBusyDialog(const BusyLayoutInput& in)
{
    // autoSize off selects the fixed layout; otherwise the animation's side chooses between the
    // two automatic layouts.
    if (!in.autoSize)
        return fixed(in);
    return in.animationLeft ? automaticLeft(in) : automaticTop(in);
}
