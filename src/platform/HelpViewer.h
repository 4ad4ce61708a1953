#pragma once
// The help pages are HTML files under the program folder's Help/; a topic page is opened
// with the desktop's own viewer.
#include "util/Errors.h"
#include <QString>
#include <QUrl>

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Opens the page with the desktop's viewer; false when it could not.
    virtual bool Open(const QUrl& page) = 0;
};

// The help page is there, but no program on this desktop shows it.
class NoHelpViewerError : public SettingsError {
    using SettingsError::SettingsError;
};

// Opens the page through the viewer; throws SettingsError when the page does not exist, and
// NoHelpViewerError when the page is there and the viewer cannot open it.
void OpenHelpTopic(HelpViewer& viewer, const QString& pagePath);
