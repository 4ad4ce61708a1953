#pragma once
// Opens a help page with the desktop's own viewer for its kind of file (QDesktopServices,
// which asks xdg-open or the desktop's portal).
#include "platform/HelpViewer.h"

class DesktopHelpViewer : public HelpViewer {
public:
    bool Open(const QUrl& page) override;
};
