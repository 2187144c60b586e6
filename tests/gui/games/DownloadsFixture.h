// Shared by the download tests: a small web site inside the test, the publisher's keys, and a
// logged-in window with the demo catalogue. Installers are recorded, not started, except where
// a test says so.
#pragma once

#include "LoggedInWindow.h"

#include "DownloadMenu.h"
#include "DownloadWindow.h"
#include "Downloads.h"
#include "GamesCatalogue.h"
#include "Hosting.h"
#include "LobbyConfig.h"
#include "MinisignKeys.h"
#include "Prompts.h"
#include "RoomsTree.h"
#include "Shell.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

Q_DECLARE_METATYPE(MinisignKeys::Form)

// Permissions of the owner, the group and others (the "user" ones repeat the owner's).
inline QFileDevice::Permissions modeOf(const QString &path)
{
    return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
}

// A web site of fixed pages on the loopback interface. A page can stop after part of its
// body and keep the connection open, as a slow server does, or close it there.
class WebSite : public QObject
{
public:
    struct Page
    {
        int status = 200;
        QByteArray body;
        qint64 sendFirst = -1;        // bytes of the body sent before stopping; -1 all of it
        bool closeAfterFirst = false; // stop by closing rather than by waiting
        bool sayLength = true;        // send a Content-Length
    };

    WebSite()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    void put(const QString &path, const Page &page) { m_pages.insert(path, page); }
    void clear()
    {
        m_pages.clear();
        requests.clear();
    }

    QStringList requests; // the paths asked for, in order

    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        const QString path =
            requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
        requests << path;
        const Page page = m_pages.value(path, Page{404, "no such page", -1, false, true});
        QByteArray head = "HTTP/1.0 " + QByteArray::number(page.status) +
                          (page.status < 400 ? " OK\r\n" : " Not Found\r\n");
        head += "Content-Type: application/octet-stream\r\n";
        if (page.sayLength)
            head += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n";
        socket->write(head + "\r\n");
        if (page.sendFirst >= 0) {
            socket->write(page.body.left(page.sendFirst));
            if (page.closeAfterFirst)
                socket->disconnectFromHost();
            return;
        }
        socket->write(page.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Page> m_pages;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

inline const QString catalogue =
    QStringList{"game:Dice:Dicenook:1.2:dicenook/dicenooksetup.sh",
                "game:Dice:Rollstorm:1.5:/rollstorm/rollstormsetup.sh",
                "game:Word:Tullop:1.0:tullop/test/tullopsetup.sh",
                "game:Word:Glimmix:2.0:glimmix/glimmixsetup.sh", "game:Misc:Hexfall:1.0:hexfall/"}
        .join("/r/");

inline const QString installerPath = "/dicenook/dicenooksetup.sh";
inline const QString errorShown = "An Error has Occurred.";

// The byte count of the progress line ("<n> bytes"), -1 when it shows something else.
// Progress comes in reports a few times a second, so a test waits for a count, not for an
// exact one.
inline qint64 bytesShown(const Tdownload *download)
{
    const QString text = download->infolabel->text();
    if (!text.endsWith(" bytes") || text.startsWith("Received"))
        return -1;
    bool number = false;
    const qint64 count = text.chopped(6).toLongLong(&number);
    return number ? count : -1;
}

// An installer big enough to arrive in several blocks.
inline QByteArray installerBytes(char fill = 'i')
{
    return "#!/bin/sh\n# " + QByteArray(200000, fill) + "\nexit 0\n";
}

// The state the download tests share; each test program forwards its set-up slots here.
class DownloadsFixture : public QObject
{
protected:
    void initFixture();
    void initEach();
    void cleanupEach();
    void cleanupFixture();

    bool start(LoggedInWindow &w);
    QByteArray sign(const MinisignKeys &keys, const QByteArray &bytes,
                    MinisignKeys::Form form = MinisignKeys::Form::Prehashed);
    // Serves a signed installer at installerPath.
    void serveSigned(const QByteArray &bytes);
    Tdownload *openDicenook(LoggedInWindow &w);
    QString site() const { return QString("http://127.0.0.1:%1").arg(m_site->port()); }
    QString dataPath(const QString &relative) const
    {
        return m_world->env.path("data/Zorvik/" + relative);
    }

    QTemporaryDir m_keyFolder;
    std::unique_ptr<MinisignKeys> m_keys;
    std::unique_ptr<MinisignKeys> m_otherKeys;
    std::unique_ptr<WebSite> m_site;
    std::unique_ptr<ScriptedWorld> m_world;
    std::unique_ptr<RecordingPrompts> m_prompts;
    QList<QStringList> m_started; // program, then its arguments
    QList<QUrl> m_opened;
    bool m_startWorks = true;
};

inline void DownloadsFixture::initFixture()
{
    m_keys = std::make_unique<MinisignKeys>(m_keyFolder.filePath("publisher"));
    QVERIFY2(m_keys->isValid(), qPrintable(m_keys->error()));
    m_otherKeys = std::make_unique<MinisignKeys>(m_keyFolder.filePath("other"));
    QVERIFY2(m_otherKeys->isValid(), qPrintable(m_otherKeys->error()));
    m_site = std::make_unique<WebSite>();
    QVERIFY(m_site->port() != 0);
    m_world = std::make_unique<ScriptedWorld>(
        0x2C41, QString("Site=%1\nCommunity=http://community.example.net/zorvik\n"
                        "PublisherKey=%2\n")
                    .arg(site(), m_keys->publicKey()));
    QCOMPARE(LobbyConfig::instance().publisherKey, m_keys->publicKey());
    Shell::setOpenerForTesting([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
}

inline void DownloadsFixture::initEach()
{
    m_prompts = std::make_unique<RecordingPrompts>();
    m_started.clear();
    m_opened.clear();
    m_startWorks = true;
    m_site->clear();
    QFile::remove(dataPath("installers")); // a link or file left by a test, not followed
    QDir(dataPath("installers")).removeRecursively();
    Shell::setStarterForTesting([this](const QString &program, const QStringList &arguments) {
        m_started << (QStringList{program} + arguments);
        return m_startWorks;
    });
}

inline void DownloadsFixture::cleanupEach()
{
    m_prompts.reset();
}

inline void DownloadsFixture::cleanupFixture()
{
    Shell::setStarterForTesting({});
    Shell::setOpenerForTesting({});
}

inline bool DownloadsFixture::start(LoggedInWindow &w)
{
    return w.logIn("Me") && w.send("GAMES|" + catalogue) &&
           w.lobby.gamesCatalogue().downloadMenu()->entry("Dicenook");
}

inline QByteArray DownloadsFixture::sign(const MinisignKeys &keys, const QByteArray &bytes,
                                         MinisignKeys::Form form)
{
    const QString file = m_keyFolder.filePath("signed.bin");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    out.write(bytes);
    out.close();
    QFile::remove(file + ".minisig");
    return keys.sign(file, form);
}

inline void DownloadsFixture::serveSigned(const QByteArray &bytes)
{
    const QByteArray signature = sign(*m_keys, bytes);
    QVERIFY(!signature.isEmpty());
    m_site->put(installerPath, {200, bytes});
    m_site->put(installerPath + ".minisig", {200, signature});
}

inline Tdownload *DownloadsFixture::openDicenook(LoggedInWindow &w)
{
    w.lobby.downloads().downloadpopup("get_Dicenook");
    Tdownload *download = w.lobby.downloads().downloadWindow();
    return download->isVisible() ? download : nullptr;
}
