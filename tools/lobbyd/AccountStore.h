#pragma once

#include "QuarnUser.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

class QSqlQuery;

// One stored account: the profile as the records carry it, plus what only the server keeps.
struct Account
{
    TQuarnUser profile;         // Password is always empty here; SilenceLeft is computed on demand
    QByteArray passwordHash;    // empty: nobody can log in with a password (the demo's players)
    qint64 silencedUntilMs = 0; // end of a moderator's silence, ms since the epoch
};

// Accounts in SQLite. Names are unique without regard to case, so "Bob" cannot pose as
// "bob". Every statement is prepared with bound values. The file is opened in WAL mode with
// a busy timeout, so "lobbyd --set-level" can write while a server runs on it.
class AccountStore
{
public:
    AccountStore();
    ~AccountStore();
    AccountStore(const AccountStore &) = delete;
    AccountStore &operator=(const AccountStore &) = delete;

    bool open(const QString &path, QString *error);
    QString lastError() const { return m_lastError; }

    std::optional<Account> find(const QString &name);
    bool exists(const QString &name);

    enum class CreateResult
    {
        Created,
        NameTaken,
        Failed
    };
    CreateResult create(const Account &account);

    // The login's bookkeeping: the count, the first login, the last login (ExtraDate1).
    bool recordLogin(const QString &name, double now);
    // The fields a player may change; the rest of the row stays as it is.
    bool updateProfile(const TQuarnUser &profile);
    bool setPasswordHash(const QString &name, const QByteArray &hash);
    // Returns the number of accounts changed (0 when there is no such account).
    int setLevel(const QString &name, const QString &level);
    bool setSilence(const QString &name, qint64 untilMs);
    bool addMinutesPlayed(const QString &name, int minutes);

private:
    bool exec(const QString &statement);
    // A look-up statement, prepared on its first use and kept: every login, profile view and
    // moderator command looks an account up, and parsing the statement each time cost more
    // than running it.
    QSqlQuery *lookup(std::unique_ptr<QSqlQuery> &query, const QString &statement);
    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_find;
    std::unique_ptr<QSqlQuery> m_exists;
    QString m_connectionName;
    QString m_lastError;
};

// Day counts since 30 December 1899 with the time of day as the fraction, in local time:
// the date-time form of the records.
double recordDateNow();
