#pragma once

#include <QString>

// The rules of the new-account dialog, checked again here because a client may skip them.
// Each returns an empty text when the value passes, else the reason shown to the player.
namespace AccountRules {

constexpr int MaxNameLength = 15;
constexpr int MinNameLength = 3;
constexpr int MinPasswordLength = 5;
constexpr int MaxPasswordLength = 9;

QString checkName(const QString &name);
QString checkPassword(const QString &password, const QString &name);

// A picture number a player of the given level may wear: a decimal number of a picture that
// exists, and not one of the pictures reserved for wizards (3) and moderators (4).
bool hatAllowed(const QString &hat, const QString &level);

bool isModeratorLevel(const QString &level);

} // namespace AccountRules
