#pragma once

#include <QString>

// The rules of the new-account dialog, checked again here because a client may skip them.
// Each returns an empty text when the value passes, else the reason shown to the player.
namespace AccountRules {

constexpr int MaxNameLength = 15;
constexpr int MinNameLength = 3;
constexpr int MinPasswordLength = 5;
constexpr int MaxPasswordLength = 9;

// All checks of a new account, in the dialog's order: the name's form, the password, then
// the word filter on the name and the forbidden password.
QString checkNewAccount(const QString &name, const QString &password);
QString checkName(const QString &name);
// A password of an existing account (a change through the profile).
QString checkPassword(const QString &password, const QString &name);

// A picture number a player of the given level may wear: a decimal number of a picture that
// exists, and not one of the pictures reserved for wizards (3) and moderators (4).
bool hatAllowed(const QString &hat, const QString &level);

bool isModeratorLevel(const QString &level);

} // namespace AccountRules
