/*
 * Hands links to the desktop and starts detached programs. A link first passes through linkTarget,
 * which either yields a URL with one of three accepted schemes or an empty one that stops
 * openLink. Both actions look for a replacement function before doing the real thing; the
 * replacements are process-wide and kept in function-local statics, so they exist whenever they
 * are first asked for.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QProcess>

namespace Shell {

namespace {

Opener &testOpener()
{
    static Opener opener;
    return opener;
}

Starter &testStarter()
{
    static Starter starter;
    return starter;
}

bool startsWith(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace

QUrl linkTarget(const QString &link)
{
    QString address;
    if (startsWith(link, "http://") || startsWith(link, "https://") || startsWith(link, "mailto:"))
        address = link;
    else if (startsWith(link, "www."))
        address = QStringLiteral("http://") + link;
    else
        return {};

    // QUrl gives the scheme in lower case, so the exact comparisons below also accept a link typed
    // with capitals, which the prefix test let through.
    const QUrl url(address, QUrl::TolerantMode);
    // Parsing must agree with the prefix test, so nothing slips through as another scheme.
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("mailto")))
        return {};
    return url;
}

bool openLink(const QString &link)
{
    const QUrl url = linkTarget(link);
    if (url.isEmpty())
        return false;
    if (testOpener())
        return testOpener()(url);
    return QDesktopServices::openUrl(url);
}

bool startProgram(const QString &program, const QStringList &arguments,
                  const QString &workingFolder)
{
    if (program.isEmpty())
        return false;
    // An empty std::function counts as false, which selects the real start. The replacement is not
    // told the working folder.
    if (testStarter())
        return testStarter()(program, arguments);
    return QProcess::startDetached(program, arguments, workingFolder);
}

void setStarterForTesting(Starter starter)
{
    testStarter() = std::move(starter);
}

void setOpenerForTesting(Opener opener)
{
    testOpener() = std::move(opener);
}

} // namespace Shell
