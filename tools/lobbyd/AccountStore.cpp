/*
 * Keeps the accounts in one SQLite table, reached through a connection that belongs to this object
 * alone. open() must succeed before the other database calls; it also creates the table. The two
 * look-ups keep their prepared statements between calls, while the writes prepare a new one each
 * time. A failed statement leaves its text in m_lastError and comes back as false, an empty
 * result, Failed or -1, so a caller has to look at the result. Apart from setLevel, the updates
 * also report success when no row has the given name.
 */
#include "AccountStore.h"

#include "ServerLog.h"

#include <QDateTime>
#include <QSqlError>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

// NOCASE on the key makes both the uniqueness and each "WHERE name = ?" ignore case, for ASCII
// letters only. IF NOT EXISTS leaves an existing table as it is, so a column added here does not
// reach a database made earlier.
const char *const schema = R"(
CREATE TABLE IF NOT EXISTS accounts (
    name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    password_hash TEXT,
    first_name TEXT NOT NULL DEFAULT '',
    last_name TEXT NOT NULL DEFAULT '',
    city TEXT NOT NULL DEFAULT '',
    country TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    home_page TEXT NOT NULL DEFAULT '',
    comments TEXT NOT NULL DEFAULT '',
    icq TEXT NOT NULL DEFAULT '',
    gender TEXT NOT NULL DEFAULT '',
    hat TEXT NOT NULL DEFAULT '1',
    level TEXT NOT NULL DEFAULT 'W',
    login_count INTEGER NOT NULL DEFAULT 0,
    minutes_played INTEGER NOT NULL DEFAULT 0,
    first_login REAL NOT NULL DEFAULT 0,
    member_since REAL NOT NULL DEFAULT 0,
    extra_date1 REAL NOT NULL DEFAULT 0,
    extra_date2 REAL NOT NULL DEFAULT 0,
    extra_number INTEGER NOT NULL DEFAULT 0,
    extra_text TEXT NOT NULL DEFAULT '',
    silenced_until INTEGER NOT NULL DEFAULT 0
))";

// The order is shared: find() reads the values by position and create() binds them in the same
// sequence. A new column needs its place in both, and one more placeholder in the INSERT.
const char *const columns =
    "name, password_hash, first_name, last_name, city, country, email, home_page, comments, "
    "icq, gender, hat, level, login_count, minutes_played, first_login, member_since, "
    "extra_date1, extra_date2, extra_number, extra_text, silenced_until";

// A null QString binds as SQL NULL; the text columns want an empty text instead.
QVariant text(const QString &value)
{
    // A column default applies only when the column is left out of the INSERT; a bound NULL would
    // break the NOT NULL rule instead.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

} // namespace

double recordDateNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The offset, in seconds, is added first so that the fraction shows local time. 25569 is the
    // day number of 1 January 1970: local noon on that day gives 43200000 / 86400000 + 25569 =
    // 25569.5.
    const qint64 localMs = now.toMSecsSinceEpoch() + qint64(now.offsetFromUtc()) * 1000;
    return double(localMs) / 86400000.0 + 25569.0;
}

// Qt keeps connections in a table by name, and adding a name again replaces the earlier
// connection. The random part lets several stores exist in one process.
AccountStore::AccountStore()
    : m_connectionName(QStringLiteral("lobbyd-") + QUuid::createUuid().toString(QUuid::Id128))
{
}

AccountStore::~AccountStore()
{
    // The order matters: the statements go first, then m_db gives up its handle, and only then is
    // the name removed. Qt warns about a connection still in use when a query or handle outlives
    // it.
    m_find.reset();
    m_exists.reset();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

// For statements without bound values, as open() needs them.
bool AccountStore::exec(const QString &statement)
{
    QSqlQuery query(m_db);
    if (!query.exec(statement)) {
        m_lastError = query.lastError().text();
        return false;
    }
    return true;
}

bool AccountStore::open(const QString &path, QString *error)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    // Has to be set before open() to take effect. A statement that meets another process's lock
    // waits up to 5000 ms before it fails.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open()) {
        *error = m_db.lastError().text();
        return false;
    }
    // The journal mode stays with the file, but synchronous belongs to the connection and is set
    // on each opening. In WAL mode, NORMAL can lose the latest commits in a power failure without
    // damaging the database.
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !exec(QStringLiteral("PRAGMA synchronous=NORMAL")) || !exec(QLatin1String(schema))) {
        *error = m_lastError;
        return false;
    }
    return true;
}

QSqlQuery *AccountStore::lookup(std::unique_ptr<QSqlQuery> &query, const QString &statement)
{
    if (!query) {
        auto prepared = std::make_unique<QSqlQuery>(m_db);
        // A statement that fails to prepare is not kept, so the next call tries again. The
        // returned pointer stays owned by the store.
        if (!prepared->prepare(statement)) {
            m_lastError = prepared->lastError().text();
            return nullptr;
        }
        query = std::move(prepared);
    }
    return query.get();
}

std::optional<Account> AccountStore::find(const QString &name)
{
    QSqlQuery *found = lookup(
        m_find,
        QStringLiteral("SELECT %1 FROM accounts WHERE name = ?").arg(QLatin1String(columns)));
    if (found)
        found->bindValue(0, name);
    // Covers a failed prepare, where lookup() has already set m_lastError, and a failed run, where
    // it is set here.
    if (!found || !found->exec()) {
        if (found)
            m_lastError = found->lastError().text();
        ServerLog::error(QStringLiteral("account lookup failed: ") + m_lastError);
        return std::nullopt;
    }
    QSqlQuery &query = *found;
    // The statement is reset once read, so that it holds no read transaction open between
    // look-ups.
    const auto done = qScopeGuard([&query] { query.finish(); });
    // No such account is a normal answer and is not logged; the caller gets the same empty result
    // as after a failure.
    if (!query.next())
        return std::nullopt;
    Account account;
    TQuarnUser &p = account.profile;
    // Steps through the column list, so these reads must stay in its order. The name comes back as
    // stored: looking up "BOB" can return "Bob".
    int i = 0;
    p.Name = query.value(i++).toString();
    // A NULL hash reads as an empty byte array, which is how an account without a password is told
    // apart.
    account.passwordHash = query.value(i++).toByteArray();
    p.FirstName = query.value(i++).toString();
    p.LastName = query.value(i++).toString();
    p.City = query.value(i++).toString();
    p.Country = query.value(i++).toString();
    p.EMail = query.value(i++).toString();
    p.HomePage = query.value(i++).toString();
    p.Comments = query.value(i++).toString();
    p.ICQ = query.value(i++).toString();
    p.Gender = query.value(i++).toString();
    p.Hat = query.value(i++).toString();
    p.Level = query.value(i++).toString();
    p.LoginCount = query.value(i++).toInt();
    p.MinutesPlayed = query.value(i++).toInt();
    p.FirstLogin = query.value(i++).toDouble();
    p.MemberSince = query.value(i++).toDouble();
    p.ExtraDate1 = query.value(i++).toDouble();
    p.ExtraDate2 = query.value(i++).toDouble();
    p.ExtraNumber = query.value(i++).toInt();
    p.ExtraText = query.value(i++).toString();
    account.silencedUntilMs = query.value(i++).toLongLong();
    return account;
}

bool AccountStore::exists(const QString &name)
{
    // False also covers a failed look-up, so it does not prove that a name is free; the key does
    // that when create() inserts.
    QSqlQuery *query = lookup(m_exists, QStringLiteral("SELECT 1 FROM accounts WHERE name = ?"));
    if (!query)
        return false;
    query->bindValue(0, name);
    const bool found = query->exec() && query->next();
    query->finish();
    return found;
}

AccountStore::CreateResult AccountStore::create(const Account &account)
{
    const TQuarnUser &p = account.profile;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO accounts (%1) VALUES "
                                 "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                      .arg(QLatin1String(columns)));
    query.addBindValue(text(p.Name));
    // An empty hash is stored as NULL. Others must be ASCII text, because they are written through
    // Latin-1 but read back by toByteArray(), which gives UTF-8.
    query.addBindValue(account.passwordHash.isEmpty()
                           ? QVariant(QMetaType(QMetaType::QString))
                           : QVariant(QString::fromLatin1(account.passwordHash)));
    // Same order as the column list, from first_name to level.
    for (const QString *field : {&p.FirstName, &p.LastName, &p.City, &p.Country, &p.EMail,
                                 &p.HomePage, &p.Comments, &p.ICQ, &p.Gender, &p.Hat, &p.Level})
        query.addBindValue(text(*field));
    query.addBindValue(p.LoginCount);
    query.addBindValue(p.MinutesPlayed);
    query.addBindValue(p.FirstLogin);
    query.addBindValue(p.MemberSince);
    query.addBindValue(p.ExtraDate1);
    query.addBindValue(p.ExtraDate2);
    query.addBindValue(p.ExtraNumber);
    query.addBindValue(text(p.ExtraText));
    query.addBindValue(account.silencedUntilMs);
    // The INSERT runs without asking first, so the key decides between two attempts at one name.
    // The look-up afterwards only sorts a taken name from other failures, and a taken name is not
    // logged.
    if (query.exec())
        return CreateResult::Created;
    m_lastError = query.lastError().text();
    // SQLite reports the unique name as a constraint failure (extended code 1555 or 2067).
    if (exists(p.Name))
        return CreateResult::NameTaken;
    ServerLog::error(QStringLiteral("account creation failed: ") + m_lastError);
    return CreateResult::Failed;
}

bool AccountStore::recordLogin(const QString &name, double now)
{
    QSqlQuery query(m_db);
    // A first_login of 0 means no login yet, so the CASE fills it once and keeps it afterwards.
    // The time is bound twice, for first_login and extra_date1.
    query.prepare(
        QStringLiteral("UPDATE accounts SET login_count = login_count + 1, "
                       "first_login = CASE WHEN first_login = 0 THEN ? ELSE first_login END, "
                       "extra_date1 = ? WHERE name = ?"));
    query.addBindValue(now);
    query.addBindValue(now);
    query.addBindValue(name);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        ServerLog::error(QStringLiteral("login bookkeeping failed: ") + m_lastError);
        return false;
    }
    return true;
}

bool AccountStore::updateProfile(const TQuarnUser &p)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "UPDATE accounts SET first_name = ?, last_name = ?, city = ?, country = ?, email = ?, "
        "home_page = ?, comments = ?, icq = ?, gender = ?, hat = ? WHERE name = ?"));
    // The name comes last because its placeholder is in the WHERE clause. The level and the
    // counters are not in the statement, so values for them in the profile have no effect.
    for (const QString *field : {&p.FirstName, &p.LastName, &p.City, &p.Country, &p.EMail,
                                 &p.HomePage, &p.Comments, &p.ICQ, &p.Gender, &p.Hat, &p.Name})
        query.addBindValue(text(*field));
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        ServerLog::error(QStringLiteral("profile update failed: ") + m_lastError);
        return false;
    }
    return true;
}

bool AccountStore::setPasswordHash(const QString &name, const QByteArray &hash)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE accounts SET password_hash = ? WHERE name = ?"));
    query.addBindValue(QString::fromLatin1(hash));
    query.addBindValue(name);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        ServerLog::error(QStringLiteral("password change failed: ") + m_lastError);
        return false;
    }
    return true;
}

// Returns 0 or 1 on success, as the name is the key, and -1 on failure. Failures are not logged
// here; the text waits in lastError().
int AccountStore::setLevel(const QString &name, const QString &level)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE accounts SET level = ? WHERE name = ?"));
    query.addBindValue(level);
    query.addBindValue(name);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return -1;
    }
    return query.numRowsAffected();
}

bool AccountStore::setSilence(const QString &name, qint64 untilMs)
{
    QSqlQuery query(m_db);
    // Replaces the earlier end time and does not add to it.
    query.prepare(QStringLiteral("UPDATE accounts SET silenced_until = ? WHERE name = ?"));
    query.addBindValue(untilMs);
    query.addBindValue(name);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        ServerLog::error(QStringLiteral("silence update failed: ") + m_lastError);
        return false;
    }
    return true;
}

bool AccountStore::addMinutesPlayed(const QString &name, int minutes)
{
    QSqlQuery query(m_db);
    // The sum is made inside SQLite, so minutes added by another connection are not overwritten by
    // an old total.
    query.prepare(
        QStringLiteral("UPDATE accounts SET minutes_played = minutes_played + ? WHERE name = ?"));
    query.addBindValue(minutes);
    query.addBindValue(name);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        ServerLog::error(QStringLiteral("minutes update failed: ") + m_lastError);
        return false;
    }
    return true;
}
