/*
 * Checks that the help page exists as a file, then has the viewer open it as an absolute file URL,
 * throwing on either failure.
 */
#include "platform/HelpViewer.h"
#include "util/Errors.h"
#include <QFileInfo>

void OpenHelpTopic(HelpViewer& viewer, const QString& pagePath)
{
    const QFileInfo page(pagePath);
    if (!page.isFile())
        throw SettingsError(QStringLiteral("help page not found: %1").arg(pagePath));
    // NoHelpViewerError derives from SettingsError, so a caller catching SettingsError gets both
    // failures.
    if (!viewer.Open(QUrl::fromLocalFile(page.absoluteFilePath())))
        throw NoHelpViewerError(
            QStringLiteral("no program of the desktop opens the help page %1 (no HTML viewer installed?)").arg(pagePath));
}
