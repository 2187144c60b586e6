/*
 * Cuts a server text at each "`" and converts the pieces straight into the eight fields, six
 * integers first and two decimals after them; a bad piece ends the reading and can leave an error
 * text.
 */
#include "QuarnServerStats.h"

#include "QuarnUser.h"
#include "QuarnUtils.h"

#include <QLocale>

#include <cmath>

namespace {

// A decimal number with "." or this system's own decimal separator.
bool parseDecimal(QStringView text, double *value)
{
    bool ok = false;
    double result = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        result = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(result))
        return false;
    *value = result;
    return true;
}

} // namespace

bool TQuarnServerStats::ParseText(const QString &text, QString *error)
{
    QStringView rest(text);
    // Positions 1 to 6 are counts, 7 and 8 decimals.
    qint32 *const counts[6] = {&Count4, &Count6, &Count1, &Count5, &Count3, &Count2};
    for (qint32 *count : counts) {
        const QStringView field = SplitFirst(rest, QChar(0x60));
        if (!parseRecordInteger(field, count)) {
            if (error)
                *error = conversionError(field);
            return false;
        }
    }
    for (double *value : {&Value1, &Value2}) {
        const QStringView field = SplitFirst(rest, QChar(0x60));
        if (!parseDecimal(field, value)) {
            if (error)
                *error = QStringLiteral("'%1' is not a valid floating point value").arg(field);
            return false;
        }
    }
    return true;
}
