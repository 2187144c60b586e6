#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Failed logins counted by name and by address across connections, so that reconnecting buys
// no fresh guesses. Past a few failures each further attempt waits before its password is
// checked, twice as long as the one before, up to a cap. Names are counted whether an account
// has them or not, so the waits tell nobody which names exist. An entry is forgotten a quarter
// of an hour after its last attempt.
class LoginThrottle
{
public:
    struct Limits
    {
        int freeByName = 3;     // failures of one name before the waits begin
        int freeByAddress = 10; // failures from one address before the waits begin
        qint64 firstDelayMs = 1000;
        qint64 maxDelayMs = 60000;
    };
    static constexpr qint64 ForgetMs = 15 * 60 * 1000;
    // Entries each table keeps at most; past it, the ones idle longest go.
    static constexpr qsizetype MaxEntries = 100000;

    explicit LoginThrottle(const Limits &limits) : m_limits(limits) {}

    // Books an attempt: the time its password may be checked (now or later), or nothing when
    // that lies further off than the cap because attempts for the name or from the address
    // wait already. Every booked attempt ends in failed(), succeeded() or dropped().
    std::optional<qint64> book(const QString &name, const QString &address, qint64 now);
    void failed(const QString &name, const QString &address, qint64 now);
    void succeeded(const QString &name, const QString &address);
    // The attempt was never decided: its connection went while it waited.
    void dropped(const QString &name, const QString &address);
    void prune(qint64 now);
    qsizetype entries() const { return m_names.size() + m_addresses.size(); }

private:
    struct Entry
    {
        int failures = 0;
        // Attempts booked and not decided yet.
        int pending = 0;
        qint64 nextMs = 0;
        qint64 lastMs = 0;
    };
    using Table = QHash<QString, Entry>;

    qint64 delay(int count, int free) const;
    static void release(Table &table, const QString &key);
    static void shrink(Table &table, qint64 now);

    Limits m_limits;
    // Attempts still under way count for a name: a guesser sending many at once waits for each.
    Table m_names;
    Table m_addresses;
};
