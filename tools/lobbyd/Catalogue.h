#pragma once

#include <QString>
#include <QStringList>

// The games catalogue the server sends after each login, and the rooms it implies: the main
// lobby, each game's room, "ADULT" + name for Glimmix, and the ladder rooms
// (name + "VORNLADDER", name + "DRALLADDER"). A "SLOW" room is a game line of its own.
class Catalogue
{
public:
    static inline const QString LobbyRoom = QStringLiteral("Lobby Chat");

    // Largest "GAMES" payload; a longer catalogue goes out in several messages, cut between
    // lines, so that clients see the several-message path with any sizeable catalogue.
    static constexpr int MessageBound = 512;

    // Reads one catalogue line per line of a UTF-8 text file. Empty lines are skipped; lines
    // that would break the protocol are skipped with a warning.
    bool loadFile(const QString &path, QString *error, QStringList *warnings);
    void setLines(const QStringList &lines, QStringList *warnings = nullptr);

    const QStringList &lines() const { return m_lines; }
    // "Lobby Chat" first, then the game rooms in catalogue order.
    const QStringList &rooms() const { return m_rooms; }
    bool hasRoom(const QString &title) const { return m_rooms.contains(title); }

    // The payloads of the "GAMES" messages: lines joined by "/r/", each payload at most
    // MessageBound characters unless a single line is longer.
    QStringList messages(int bound = MessageBound) const;

    // The room names one catalogue line implies (empty for "vers:" and unknown kinds).
    static QStringList roomsOfLine(const QString &line);

private:
    QStringList m_lines;
    QStringList m_rooms{LobbyRoom};
};

// The news sent after each login: an edition id and lines, joined by "/r/" on the wire.
struct News
{
    QString id;
    QString body;
    bool isSet() const { return !id.isEmpty() || !body.isEmpty(); }

    // The id on the first line, the news lines after it.
    static bool loadFile(const QString &path, News *news, QString *error);
    static News fromText(const QString &text);
};
