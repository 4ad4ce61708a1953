#pragma once
// Where the main window goes: its frame in the bottom-right corner of the screen's available
// area (the screen less the desktop's panels), so it stands above a panel at the bottom, beside
// one at the right, and never over the tray.
#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner of a frame of `frame` size in the bottom-right corner of `available`.
inline QPoint BottomRightPlacement(const QRect& available, const QSize& frame)
{
    return QPoint(available.x() + available.width() - frame.width(), available.y() + available.height() - frame.height());
}
