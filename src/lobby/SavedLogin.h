#pragma once

#include <QString>

class ProtectedData;

// The login window's remembered values: "Name", "Password" and "Save" of section "Setting".
struct SavedLogin
{
    QString name;
    QString password; // in the clear, in memory only
    bool save = false;
};

// The stored "Password" value in the clear. The protected form is read with the key of
// ProtectedData; a value without its prefix is taken as the older form scrambled with
// scrambleKey. A value that is neither (changed, another user's key, or text that does not
// unscramble to a typed password) reads as no password.
QString readSavedPassword(const QString &stored, const ProtectedData &protection,
                          quint16 scrambleKey);

// "Save" ticks the box exactly when it is "true"; the password is read whatever "Save" says.
SavedLogin readSavedLogin(const QString &inifilepath, const ProtectedData &protection,
                          quint16 scrambleKey);

// Writes "Name", then "Save" and "Password": the password only in the protected form, and an
// empty one when it is not to be saved. Throws ProfileWriteError, or std::runtime_error when
// no protection key can be made.
void writeSavedLogin(const QString &inifilepath, const SavedLogin &login,
                     const ProtectedData &protection);
