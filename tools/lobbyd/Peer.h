#pragma once

#include <QByteArray>
#include <QString>

// One outgoing protocol line (plain text, no line feed). Its scrambled wire form is made on
// first use and shared by every socket it goes to, so a line broadcast to the whole server is
// encoded once.
class OutLine
{
public:
    explicit OutLine(QString text) : m_text(std::move(text)) {}
    const QString &text() const { return m_text; }
    const QByteArray &wire(quint16 key) const;

private:
    QString m_text;
    mutable QByteArray m_wire;
};

// Plain text to scrambled bytes with the line feed. A byte that would scramble to the line
// feed goes out as "?" (or a blank if "?" would too), so the line cannot be cut in two.
QByteArray encodeLine(const QString &text, quint16 key);
// Scrambled bytes of one line (no line feed) to plain text.
QString decodeLine(QByteArray bytes, quint16 key);

// Somebody the server talks to: a client on a socket or one of the demo's simulated players.
// The lobby state of a logged-in player lives here.
class Peer
{
public:
    explicit Peer(quint64 id) : m_id(id) {}
    virtual ~Peer() = default;
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    quint64 id() const { return m_id; }

    virtual void deliver(const OutLine &line) = 0;
    // Ends the session: the peer says nothing more and hears nothing more. A non-empty
    // message goes out first as an "ERROR" line.
    virtual void closeSession(const QString &message) = 0;
    virtual bool isSimulated() const { return false; }
    // The address for the log.
    virtual QString describe() const = 0;

    void send(const QString &text) { deliver(OutLine(text)); }

    bool loggedIn = false;
    QString name;
    QString hat = QStringLiteral("1");
    QString level = QStringLiteral("W");
    QString room;
    // The hosting text of the game the player sits in: his own or one he joined.
    QString game;
    bool hosting = false;
    bool assisted = false;
    qint64 gameSinceMs = 0;
    // The host this player last asked to join; his answer seats the player in the game.
    QString joinTarget;
    qint64 silencedUntilMs = 0;
    // The password of this session's login: the player's own record carries it back.
    QString sessionPassword;
    int failedLogins = 0;

    // name + "+" + picture + "+" + room + "+" + game
    QString playerRecord() const;

private:
    quint64 m_id;
};
