/*
 * Hands the page to QDesktopServices and returns its success flag.
 */
#include "platform/linux/desktop/DesktopHelpViewer.h"
#include <QDesktopServices>

bool DesktopHelpViewer::Open(const QUrl& page)
{
    return QDesktopServices::openUrl(page);
}
