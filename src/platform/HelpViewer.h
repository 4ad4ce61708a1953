#pragma once
// The help pages are HTML files under the program folder's Help/; a topic page is opened
// with the desktop's own viewer.
#include <QString>
#include <QUrl>

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Opens the page with the desktop's viewer; false when it could not.
    virtual bool Open(const QUrl& page) = 0;
};

// Opens the page through the viewer; throws SettingsError when the page does not exist or
// the viewer cannot open it.
void OpenHelpTopic(HelpViewer& viewer, const QString& pagePath);
