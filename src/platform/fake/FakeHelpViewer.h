#pragma once
// Records every page asked for and answers as the test says.
#include "platform/HelpViewer.h"
#include <QList>

class FakeHelpViewer : public HelpViewer {
public:
    bool Open(const QUrl& page) override
    {
        opened.append(page);
        return canOpen;
    }
    QList<QUrl> opened;
    bool canOpen = true;
};
