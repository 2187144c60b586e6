#pragma once

#include "ProfileDocument.h"

#include <QList>
#include <QString>

#include <stdexcept>

// A write to a settings file failed. The text names the file: "Unable to write to <path>".
class ProfileWriteError : public std::runtime_error
{
public:
    explicit ProfileWriteError(const QString &path);
    QString path() const { return m_path; }

private:
    QString m_path;
};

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
