#include "WordFilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

namespace {

// The listed words by first letter, so that each position of a text is compared with the few
// words that can start there.
struct WordsByLetter
{
    std::array<std::vector<int>, 26> words; // indexes into FilteredWords
    std::array<int, FilteredWords.size()> lengths{};
    WordsByLetter()
    {
        for (int i = 0; i < int(FilteredWords.size()); ++i) {
            lengths[size_t(i)] = int(std::strlen(FilteredWords[size_t(i)]));
            words[size_t(FilteredWords[size_t(i)][0] - 'a')].push_back(i);
        }
    }
};

const WordsByLetter &wordsByLetter()
{
    static const WordsByLetter table;
    return table;
}

// Calls found(word, position) for every occurrence of every listed word in the lower-cased
// text, in one pass from the start; stops early when found returns false.
template <typename Found> void scanWords(QStringView lower, Found found)
{
    const WordsByLetter &table = wordsByLetter();
    const qsizetype size = lower.size();
    const char16_t *text = lower.utf16();
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t first = text[at];
        if (first < u'a' || first > u'z')
            continue;
        for (const int word : table.words[size_t(first - u'a')]) {
            const qsizetype length = table.lengths[size_t(word)];
            if (length > size - at)
                continue;
            const char *letters = FilteredWords[size_t(word)];
            qsizetype i = 1;
            while (i < length && text[at + i] == char16_t(letters[i]))
                ++i;
            if (i == length && !found(word, at))
                return;
        }
    }
}

} // namespace

QString FilterWords(const QString &text)
{
    const QString lower = lowerSameLength(text);
    // Every occurrence, by word, in text order.
    std::array<std::vector<qsizetype>, FilteredWords.size()> starts;
    bool any = false;
    scanWords(lower, [&](int word, qsizetype at) {
        starts[size_t(word)].push_back(at);
        any = true;
        return true;
    });
    if (!any)
        return text;

    // The words take their occurrences in list order, each from the left: an occurrence that
    // overlaps one masked already (by an earlier word, or earlier by the same word) stays as
    // it is. That is what masking word after word in the text gives, without shifting the
    // rest of the text for every mask. A mask's first position holds its length, the others
    // 0xFF.
    const WordsByLetter &table = wordsByLetter();
    std::vector<unsigned char> cover(size_t(lower.size()), 0);
    for (size_t word = 0; word < starts.size(); ++word) {
        const qsizetype length = table.lengths[word];
        for (const qsizetype at : starts[word]) {
            const auto from = cover.begin() + at;
            if (std::any_of(from, from + length, [](unsigned char c) { return c != 0; }))
                continue;
            std::fill(from + 1, from + length, 0xFF);
            *from = static_cast<unsigned char>(length);
        }
    }

    static const QString mask = QStringLiteral("****");
    QString result;
    result.reserve(text.size());
    qsizetype kept = 0; // start of the run of characters kept as they are
    for (qsizetype at = 0; at < text.size();) {
        const unsigned char length = cover[size_t(at)];
        if (length == 0) {
            ++at;
            continue;
        }
        result.append(QStringView(text).sliced(kept, at - kept)).append(mask);
        at += length;
        kept = at;
    }
    result.append(QStringView(text).sliced(kept));
    return result;
}

bool ContainsFilteredWord(const QString &text)
{
    bool found = false;
    scanWords(lowerSameLength(text), [&found](int, qsizetype) {
        found = true;
        return false;
    });
    return found;
}
