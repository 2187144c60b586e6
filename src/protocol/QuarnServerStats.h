#pragma once

#include <QString>

// Eight numbers the server reports in "SERVERSTATS"; the client carries them uninterpreted.
class TQuarnServerStats
{
public:
    double Value1 = 0;
    double Value2 = 0;
    qint32 Count1 = 0;
    qint32 Count2 = 0;
    qint32 Count3 = 0;
    qint32 Count4 = 0;
    qint32 Count5 = 0;
    qint32 Count6 = 0;

    // Fills the values in text order, each stored as soon as it is read. Returns false at the
    // first value that is not a number; the values before it stay stored.
    bool ParseText(const QString &text, QString *error = nullptr);

    bool operator==(const TQuarnServerStats &) const = default;
};
