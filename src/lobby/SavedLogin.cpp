/*
 * Reads and writes the remembered login in the settings file, turning the stored password into
 * clear text on the way in and protecting it on the way out. Two stored forms are understood when
 * reading, but only the protected one is written, so an older value is converted the next time the
 * login is saved with its password.
 */
#include "SavedLogin.h"

#include "EncryptIt.h"
#include "PrivateProfile.h"
#include "ProtectedData.h"
#include "WireText.h"

namespace {
const QString setting = QStringLiteral("Setting");
}

QString readSavedPassword(const QString &stored, const ProtectedData &protection,
                          quint16 scrambleKey)
{
    if (stored.isEmpty())
        return {};
    // A value marked as protected is settled here: if it cannot be unprotected it gives an empty
    // password and is not tried as the older form.
    if (ProtectedData::isProtected(stored))
        return protection.unprotect(stored).value_or(QString());

    // The older form is the scrambled bytes of a typed password: every character must stand
    // for a byte, and the unscrambled text must hold no control character.
    for (QChar c : stored)
        if (wireByte(c) < 0)
            return {};
    // Runs only once every character is known to map to a byte. A wrong key can still yield text,
    // which the check for printable characters below may catch.
    const QString password = Decrypt(stored, scrambleKey);
    for (QChar c : password)
        if (!c.isPrint())
            return {};
    return password;
}

SavedLogin readSavedLogin(const QString &inifilepath, const ProtectedData &protection,
                          quint16 scrambleKey)
{
    // Read once, so the three values belong to the same state of the file.
    const ProfileDocument document = PrivateProfile(inifilepath).read();
    SavedLogin login;
    login.name = document.readString(setting, QStringLiteral("Name"));
    login.password = readSavedPassword(document.readString(setting, QStringLiteral("Password")),
                                       protection, scrambleKey);
    login.save = document.readString(setting, QStringLiteral("Save")) == QStringLiteral("true");
    return login;
}

void writeSavedLogin(const QString &inifilepath, const SavedLogin &login,
                     const ProtectedData &protection)
{
    // When the box is unticked the empty text is still written, replacing a password stored
    // earlier. Protection happens before the file is written, so a failure there leaves the stored
    // values as they were.
    const bool keep = login.save && !login.password.isEmpty();
    const QString password = keep ? protection.protect(login.password) : QString();
    PrivateProfile(inifilepath)
        .writeStrings({
            {setting, QStringLiteral("Name"), login.name},
            {setting, QStringLiteral("Save"),
             login.save ? QStringLiteral("true") : QStringLiteral("false")},
            {setting, QStringLiteral("Password"), password},
        });
}
