#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Which file of the served folder a request target names. Plain functions over the file
// system, so every escape attempt can be checked by a table.
namespace SitePath {

enum class Verdict
{
    Found,     // filePath is a regular, readable file inside the root
    BadTarget, // not a path ("*", a full URL, a broken percent escape): 400
    Forbidden, // an escape attempt, a directory, or anything but a regular file: 403
    NotFound   // 404
};

struct Resolution
{
    Verdict verdict = Verdict::NotFound;
    // The canonical path of the file, when found.
    QString filePath;
    // The last segment of the target as asked for, which decides the content type (a link
    // named setup.exe is served as a program whatever its target is called).
    QString name;
};

// The canonical path of a folder to serve; empty when it is no directory.
QString canonicalRoot(const QString &folder);

// Resolves a request target (its query and fragment are ignored) under root, which must be
// canonical. The path is percent-decoded once, segment by segment; a segment that is empty,
// "." or "..", or that holds a slash, a backslash or a control byte once decoded, is refused,
// and so is a file whose canonical path (symbolic links followed) lies outside root.
Resolution resolve(const QString &root, QByteArrayView target);

// The Content-Type of a file by its extension.
QByteArray contentType(const QString &fileName);

} // namespace SitePath
