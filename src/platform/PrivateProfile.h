#pragma once

#include "ProfileDocument.h"

#include <QList>
#include <QString>

#include <stdexcept>

// A write to a settings file failed. The text names the file: "Unable to write to <path>",
// followed by ": <reason>" when the write was refused for what it held.
class ProfileWriteError : public std::runtime_error
{
public:
    explicit ProfileWriteError(const QString &path, const QString &reason = {});
    QString path() const { return m_path; }

private:
    QString m_path;
};

// Puts bytes in place as a whole file, the way the settings file is written: a temporary file
// beside it, written unbuffered so that a short write (disk full, file-size limit) is seen,
// then renamed over the old file, and the folder synced. When anything fails the old file
// (if any) stays as it was, no temporary file is left, and *reason says what failed.
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

// One value of a batch of writes.
struct ProfileValue
{
    QString section;
    QString key;
    QString value;
};

// Reads and writes single values of an ini file in the manner of the Windows private-profile
// calls (see ProfileDocument). Nothing is held open: each call reads the file, and each write
// replaces it atomically (temporary file, then rename) and is on disk when the call returns,
// so a failure never leaves a truncated file.
//
// Values often come from elsewhere (a player's name, the server's news id), so a write never
// breaks the file's lines: in a value, line breaks and the other control characters are
// written as blanks (tabs stay). A section or key that would break the file's structure (a
// line break in either; in a key an "=", or a "[" first) is refused with ProfileWriteError.
class PrivateProfile
{
public:
    explicit PrivateProfile(QString path);

    const QString &path() const { return m_path; }

    // Missing file, section or key gives defaultValue; at most 2,047 characters are returned.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = {}) const;
    // Throws ProfileWriteError.
    void writeString(const QString &section, const QString &key, const QString &value);

    // The whole file in one read, for a reader that wants many keys of one state of the file.
    // A missing or unreadable file reads as an empty one.
    ProfileDocument read() const;
    // Several values, applied in order, in one replacement of the file: a list of hundreds of
    // names costs one write instead of hundreds. Throws ProfileWriteError; then nothing of the
    // batch is written.
    void writeStrings(const QList<ProfileValue> &values);

private:
    QString m_path;
};
