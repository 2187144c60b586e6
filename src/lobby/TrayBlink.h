#pragma once

#include <QString>

// The half-second blink of the tray icon and the mail button: enter alerts first, then
// waiting private messages, else back to rest.
struct TrayState
{
    int blink = 0; // 0 rest, 1/2 private-message frames, 4/5 enter-alert frames
    QString hint = QStringLiteral("Zorvik Lobby");
    bool mailButtonShown = false;

    bool operator==(const TrayState &) const = default;
};

// One timer step. alertsWaiting: entries in the entered-alert queue; firstMessageFrom: the
// sender of the first waiting private message (empty when none); pmAlert: the "Private
// Message Alert" option.
TrayState nextTrayState(const TrayState &current, bool alertsWaiting,
                        const QString &firstMessageFrom, bool pmAlert);
