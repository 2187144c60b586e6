// zvsite: a small web site serving one folder, standing in for a game maker's site in the
// tests and the demo.
#include "SitePath.h"
#include "SiteServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// Returns the exit code for a bad command line, so main can end with "return usage(...)". A failed
// listen ends with 1 instead.
int usage(const QCommandLineParser &parser, const QString &problem)
{
    QTextStream err(stderr);
    err << "zvsite: " << problem << "\n\n" << parser.helpText();
    return 2;
}

constexpr qint64 MaxBytes = qint64(1) << 50;

// An option that is not given counts as success and leaves *bytes alone, so the default in
// SiteSettings stands. A refused value leaves it alone too.
bool readBytes(const QCommandLineParser &parser, const QString &option, qint64 least, qint64 *bytes)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const qint64 value = parser.value(option).toLongLong(&ok);
    // The conversion clears ok for an empty value, for "64k" and for a number too large for
    // qint64.
    if (!ok || value < least || value > MaxBytes)
        return false;
    *bytes = value;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zvsite"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the files of one folder over HTTP (GET and HEAD)."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("root"), QStringLiteral("The folder to serve."), QStringLiteral("DIR")},
        {QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
         QStringLiteral("ADDR")},
        {QStringLiteral("port"),
         QStringLiteral("Port to listen on; 0 picks a free one (default 8080)."),
         QStringLiteral("N")},
        {QStringLiteral("rate"),
         QStringLiteral("Send each reply body at about this many bytes a second."),
         QStringLiteral("BYTES_PER_SECOND")},
        {QStringLiteral("cut-after"),
         QStringLiteral("Close the connection after this many bytes of a longer reply body."),
         QStringLiteral("BYTES")},
    });

    // parse() only reports a problem, where process() would end the program itself; this way each
    // error leaves through usage() with code 2.
    if (!parser.parse(app.arguments()))
        return usage(parser, parser.errorText());
    // Comes before the check for --root, so that --help works alone.
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usage(parser, QStringLiteral("unexpected argument ") +
                                 parser.positionalArguments().constFirst());

    SiteSettings settings;
    if (!parser.isSet(QStringLiteral("root")))
        return usage(parser, QStringLiteral("--root DIR is needed"));
    // SitePath::resolve() needs the root in this canonical form. An empty result means the value
    // names no directory.
    settings.root = SitePath::canonicalRoot(parser.value(QStringLiteral("root")));
    if (settings.root.isEmpty())
        return usage(parser, QStringLiteral("--root must name a folder"));
    // setAddress() parses numeric addresses and looks up no names, so "localhost" is refused.
    if (parser.isSet(QStringLiteral("listen")) &&
        !settings.address.setAddress(parser.value(QStringLiteral("listen"))))
        return usage(parser, QStringLiteral("--listen needs an IP address"));
    if (parser.isSet(QStringLiteral("port"))) {
        bool ok = false;
        const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
        // The range is checked before the narrowing below, which would turn 65536 into 0 and so
        // ask for a free port.
        if (!ok || port > 65535)
            return usage(parser, QStringLiteral("--port must be 0 to 65535"));
        settings.port = quint16(port);
    }
    // The least value is 1 here, so the unpaced default of 0 is reached only by leaving the option
    // out. For --cut-after 0 is allowed, as its default is -1.
    if (!readBytes(parser, QStringLiteral("rate"), 1, &settings.bytesPerSecond))
        return usage(parser, QStringLiteral("--rate must be 1 to %1").arg(MaxBytes));
    if (!readBytes(parser, QStringLiteral("cut-after"), 0, &settings.cutAfter))
        return usage(parser, QStringLiteral("--cut-after must be 0 to %1").arg(MaxBytes));

    SiteServer server(settings);
    QString error;
    if (!server.start(&error)) {
        siteLog(QStringLiteral("cannot listen on %1 port %2: %3")
                    .arg(settings.address.toString(), QString::number(settings.port), error));
        return 1;
    }
    // Scripts and tests read the port from this line.
    QTextStream out(stdout);
    // Asks the server for the port, since with --port 0 the settings still hold 0 and not the port
    // the system picked.
    out << "zvsite listening on " << settings.address.toString() << ":" << server.serverPort()
        << "\n";
    // Without the flush the line would sit in the stream's buffer while exec() runs, and a reader
    // waiting for it would get nothing.
    out.flush();
    siteLog(QStringLiteral("serving %1").arg(settings.root));
    return app.exec();
}
