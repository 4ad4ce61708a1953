#include "platform/HelpViewer.h"
#include "util/Errors.h"
#include <QDesktopServices>
#include <QFileInfo>

namespace {
std::function<bool(const QUrl&)>& opener()
{
    static std::function<bool(const QUrl&)> o;
    return o;
}
}

void OpenHelpTopic(const QString& pagePath)
{
    const QFileInfo page(pagePath);
    if (!page.isFile())
        throw SettingsError(QStringLiteral("help page not found: %1").arg(pagePath));
    const QUrl url = QUrl::fromLocalFile(page.absoluteFilePath());
    const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        throw SettingsError(QStringLiteral("cannot open help page %1 with the desktop's viewer").arg(pagePath));
}

namespace HelpViewer {
void setOpener(std::function<bool(const QUrl&)> o) { opener() = std::move(o); }
void resetOpener() { opener() = nullptr; }
}
