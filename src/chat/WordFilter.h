#pragma once

#include <QString>

#include <array>

// The words masked in other players' chat and refused in new user names: lower case,
// searched in this order, anywhere in the text (inside longer words too).
extern const std::array<const char *, 37> FilteredWords;

// The text with every occurrence of every filtered word, in any case, replaced by "****";
// all other characters keep their case.
QString FilterWords(const QString &text);

// Whether the text holds a filtered word, in any case.
bool ContainsFilteredWord(const QString &text);

// Lower case one character for one character, so positions in the result are positions in
// the text (the full lower-casing can change the length, e.g. for a dotted capital I).
QString lowerSameLength(const QString &text);
