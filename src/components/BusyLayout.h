#pragma once
// Where the parts of the busy dialog go: the three layouts (automatic with the animation on
// top, automatic with it at the left, fixed). Distances are pixels of the client area; a margin
// of 6 around the content and a gap of 6 between parts; only the parts given take room.
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

struct BusyLayoutInput {
    bool autoSize = true;
    bool animationLeft = false;  // avpLeft; else avpTop
    bool wordWrap = true;
    int dlgWidth = 0, dlgHeight = 0;  // the fixed layout's size; wrap width of the automatic top layout
    int screenWidth = 0;  // an automatic layout is never wider
    int desktopWidth = 0;  // wrap width of the automatic left layout
    int captionWidth = 0;  // the caption's width in the title font; 0 without a title bar or caption
    std::optional<QSize> animation;
    // A text line: its size unwrapped when given a width < 0, else wrapped to that width.
    using Measure = std::function<QSize(int width)>;
    Measure message1, message2;  // empty: the line is not shown
    std::optional<QSize> progress;  // the bar's own size (its height counts)
    std::optional<QSize> cancel;
};

struct BusyLayoutResult {
    QSize client;
    QRect animation, message1, message2, progress, cancel;  // empty for parts not shown
};

namespace BusyLayout {
constexpr int kMargin = 6;
constexpr int kGap = 6;
constexpr int kProgressAlone = 206;  // least width of a progress bar alone (automatic layouts)
constexpr int kProgressBeside = 200;  // least width of a progress bar beside the cancel button
}

BusyLayoutResult LayOutBusyDialog(const BusyLayoutInput& in);
