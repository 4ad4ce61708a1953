/*
 * Opens help pages with QDesktopServices, whose result becomes the viewer's answer.
 */
#include "platform/linux/DesktopHelpViewer.h"
#include <QDesktopServices>

bool DesktopHelpViewer::Open(const QUrl& page)
{
    return QDesktopServices::openUrl(page);
}
