#pragma once
// Every dialog that the program asked for since the test last cleared the list, answered or
// not: the program keeps no such list, the test records them through the dialog observer.
#include "components/Dialogs.h"
#include <QList>

inline QList<DialogRecord>& RecordedDialogs()
{
    static QList<DialogRecord> dialogs;
    static const bool observing = [] {
        DialogScript::setObserver([](const DialogRecord& r) { dialogs.append(r); });
        return true;
    }();
    (void)observing;
    return dialogs;
}
