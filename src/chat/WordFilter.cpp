#include "WordFilter.h"

// Compounds come before the words they contain, so they are masked whole.
const std::array<const char *, 37> FilteredWords = {
    "motherfucker", "cocksucker", "dumbfuck", "fuck",      "bullshit", "dipshit",  "shithead",
    "shit",         "asshole",    "arsehole", "dumbass",   "jackass",  "smartass", "bastard",
    "bitch",        "bollocks",   "dickhead", "knobhead",  "bellend",  "wanker",   "tosser",
    "twat",         "pisshead",   "piss",     "douchebag", "scumbag",  "slut",     "whore",
    "skank",        "idiot",      "imbecile", "numbnuts",  "butthole", "goddamn",  "damn",
    "jerkoff",      "pillock",
};

QString lowerSameLength(const QString &text)
{
    QString lower = text;
    QChar *data = lower.data();
    const qsizetype size = lower.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate()) {
            const char32_t folded = QChar::toLower(QChar::surrogateToUcs4(data[i], data[i + 1]));
            if (QChar::requiresSurrogates(folded)) {
                data[i] = QChar::highSurrogate(folded);
                data[i + 1] = QChar::lowSurrogate(folded);
            }
            ++i;
        } else {
            data[i] = data[i].toLower();
        }
    }
    return lower;
}

QString FilterWords(const QString &text)
{
    static const QString mask = QStringLiteral("****");
    QString result = text;
    QString lower = lowerSameLength(text);
    for (const char *word : FilteredWords) {
        const QLatin1String needle(word);
        // "****" holds no letters, so a replacement never makes a new occurrence and the
        // search can go on from the mask.
        for (qsizetype at = lower.indexOf(needle); at >= 0; at = lower.indexOf(needle, at)) {
            lower.replace(at, needle.size(), mask);
            result.replace(at, needle.size(), mask);
        }
    }
    return result;
}

bool ContainsFilteredWord(const QString &text)
{
    const QString lower = lowerSameLength(text);
    for (const char *word : FilteredWords) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}
