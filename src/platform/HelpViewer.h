#pragma once
// The help pages are HTML files under the program folder's Help/; a topic page is opened
// with the desktop's own viewer.
#include <QString>
#include <QUrl>
#include <functional>

// Opens the page; throws SettingsError when the page does not exist or the desktop cannot
// open it.
void OpenHelpTopic(const QString& pagePath);

namespace HelpViewer {
// Tests: replaces the desktop's opener (which returns whether it could open the address).
void setOpener(std::function<bool(const QUrl&)> opener);
void resetOpener();
}
