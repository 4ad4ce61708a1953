/*
 * Takes the gap between the primary screen's full and available bottom edges. For example, bottoms
 * at 1079 and 1039 give 40, and no gap gives 0.
 */
#include "platform/linux/desktop/ScreenTaskbar.h"
#include <QGuiApplication>
#include <QScreen>

int ScreenTaskbar::Height() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    const QRect full = screen->geometry();
    const QRect avail = screen->availableGeometry();
    const int h = full.bottom() - avail.bottom();
    return h > 0 ? h : 0;
}
