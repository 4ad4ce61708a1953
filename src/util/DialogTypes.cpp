/*
 * Maps a set of button bits to their modal results, in the order of the bits.
 */
#include "util/DialogTypes.h"
#include <utility>

QList<int> ButtonResults(quint16 buttons)
{
    static const std::pair<quint16, int> kResults[] = {
        {mbYes, mrYes},
        {mbNo, mrNo},
        {mbOK, mrOk},
        {mbCancel, mrCancel},
        {mbAbort, mrAbort},
        {mbRetry, mrRetry},
        {mbIgnore, mrIgnore},
        {mbAll, mrAll},
        {mbNoToAll, mrNoToAll},
        {mbYesToAll, mrYesToAll},
        {mbHelp, mrNone},
    };
    QList<int> results;
    // mbHelp gives mrNone; mbOK | mbCancel gives [mrOk, mrCancel].
    for (const auto& [bit, result] : kResults)
        if (buttons & bit)
            results << result;
    return results;
}
