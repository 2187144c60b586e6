/*
 * Maps the target of an HTTP request to a regular file under the served folder, or to a verdict
 * telling why there is none. resolve() works in two stages: it splits, decodes and checks the text
 * of the target without touching the disk, then asks the file system about the joined path. The
 * root has to come from canonicalRoot(), since the containment test compares canonical paths as
 * text.
 */
#include "SitePath.h"

#include <QFileInfo>
#include <QStringList>

namespace SitePath {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decodes once; false for a '%' not followed by two hex digits.
bool percentDecoded(QByteArrayView text, QByteArray *decoded)
{
    decoded->clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded->append(text[i]);
            continue;
        }
        // Both digits must lie inside the text: for "%41", i + 2 is 2 and the size is 3, giving 4
        // * 16 + 1, an 'A'; "%4" leaves both values at -1 and fails.
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        decoded->append(char(high * 16 + low));
        // Steps over the digits. Decoded bytes are not scanned again, so "%252e" becomes "%2e" and
        // not ".".
        i += 2;
    }
    return true;
}

bool isSafeSegment(const QByteArray &segment)
{
    if (segment.isEmpty() || segment == "." || segment == "..")
        return false;
    for (char c : segment) {
        // Plain char may be signed: without the cast a UTF-8 byte such as 0xC3 would be negative,
        // hence below 0x20, and the name would be refused.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

Resolution verdict(Verdict verdict)
{
    Resolution resolution;
    resolution.verdict = verdict;
    return resolution;
}

} // namespace

QString canonicalRoot(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return {};
    return info.canonicalFilePath();
}

Resolution resolve(const QString &root, QByteArrayView target)
{
    qsizetype end = target.size();
    // The second pass searches only what the first left, so the earlier mark wins in either order:
    // "/a#b?c" shrinks to "/a#b" and then to "/a".
    for (char stop : {'?', '#'}) {
        const qsizetype at = target.first(end).indexOf(stop);
        if (at >= 0)
            end = at;
    }
    const QByteArrayView path = target.first(end);
    if (!path.startsWith('/'))
        return verdict(Verdict::BadTarget);

    // "/" is the root folder; a trailing slash asks for a folder. Repeated slashes count as
    // one, as web servers take them ("//a/b" is "/a/b"); a slash spelled "%2f" does not.
    QByteArrayView rest = path.sliced(1);
    const bool folder = rest.endsWith('/');
    if (folder)
        rest.chop(1);
    QStringList segments;
    while (!rest.isEmpty()) {
        const qsizetype slash = rest.indexOf('/');
        if (slash == 0) {
            rest = rest.sliced(1);
            continue;
        }
        QByteArray decoded;
        if (!percentDecoded(slash < 0 ? rest : rest.first(slash), &decoded))
            return verdict(Verdict::BadTarget);
        if (!isSafeSegment(decoded))
            return verdict(Verdict::Forbidden);
        // A name that is no UTF-8 cannot be spelled as a file name here: there is no such file.
        const QString segment = QString::fromUtf8(decoded);
        // Invalid bytes decode to U+FFFD, which encodes differently: 0xFF comes back as EF BF BD.
        if (segment.toUtf8() != decoded)
            return verdict(Verdict::NotFound);
        segments.append(segment);
        if (slash < 0)
            break;
        rest = rest.sliced(slash + 1);
    }
    if (segments.isEmpty())
        return verdict(Verdict::Forbidden);

    const QFileInfo info(root + QLatin1Char('/') + segments.join(QLatin1Char('/')));
    if (!info.exists())
        return verdict(Verdict::NotFound);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return verdict(Verdict::NotFound);
    // The closing slash keeps siblings out: with root "/srv/site", the path "/srv/site-old/x"
    // would otherwise match. A root of "/" already has it.
    const QString inside = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!canonical.startsWith(inside))
        return verdict(Verdict::Forbidden);
    if (info.isDir())
        return verdict(Verdict::Forbidden);
    // Folders have returned by now, so this is a target such as "/a.txt/", which asks for a folder
    // where none stands.
    if (folder)
        return verdict(Verdict::NotFound);
    // A pipe or a device is never served: reading a pipe would hang the reply.
    if (!info.isFile() || !info.isReadable())
        return verdict(Verdict::Forbidden);

    Resolution resolution;
    resolution.verdict = Verdict::Found;
    resolution.filePath = canonical;
    resolution.name = segments.last();
    return resolution;
}

QByteArray contentType(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("shtml"))
        return "text/html";
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("minisig"))
        return "text/plain";
    if (suffix == QLatin1String("png"))
        return "image/png";
    return "application/octet-stream";
}

} // namespace SitePath
