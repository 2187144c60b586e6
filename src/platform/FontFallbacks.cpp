#include "FontFallbacks.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>

void installFontFallbacks()
{
    struct Fallback
    {
        const char *family;
        QStringList likeIt; // casual faces drawn in its spirit, the first installed one wins
    };
    const Fallback fallbacks[] = {
        {"Comic Sans MS", {QStringLiteral("Comic Neue"), QStringLiteral("Comic Relief")}},
    };
    // The family the application's own font resolves to: a plain, readable face.
    const QString plain = QFontInfo(QGuiApplication::font()).family();
    for (const Fallback &fallback : fallbacks) {
        const QString family = QLatin1String(fallback.family);
        if (QFontDatabase::hasFamily(family))
            continue;
        QStringList substitutes;
        for (const QString &candidate : fallback.likeIt)
            if (QFontDatabase::hasFamily(candidate))
                substitutes << candidate;
        substitutes << plain;
        QFont::insertSubstitutions(family, substitutes);
    }
}
