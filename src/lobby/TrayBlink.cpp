/*
 * Works out the next tray state from a copy of the current one, so whatever a branch leaves alone,
 * such as the mail button during an alert, carries over.
 */
#include "TrayBlink.h"

TrayState nextTrayState(const TrayState &current, bool alertsWaiting,
                        const QString &firstMessageFrom, bool pmAlert)
{
    TrayState next = current;
    if (alertsWaiting) {
        next.blink = current.blink == 4 ? 5 : 4;
        next.hint = QStringLiteral("Entered Alert");
    } else if (!firstMessageFrom.isEmpty() && pmAlert) {
        next.blink = current.blink == 1 ? 2 : 1;
        next.mailButtonShown = true;
        next.hint = firstMessageFrom;
    } else if (current.blink != 0) {
        // Runs once on the way to rest: with blink at 0, later idle steps return the state
        // unchanged.
        next.hint = QStringLiteral("Zorvik Lobby");
        next.blink = 0;
        next.mailButtonShown = false;
    }
    return next;
}
