#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>

// What clients may do by address: connections open at once (from one address and in all), and
// new accounts an hour from one address. An IPv6 address counts by its /64 network, which
// one household or server usually holds whole.
class AddressLimits
{
public:
    struct Limits
    {
        int maxConnections = 4096;
        int maxConnectionsPerAddress = 32;
        int newAccountsPerHour = 10;
    };

    explicit AddressLimits(const Limits &limits) : m_limits(limits) {}

    // The key an address is counted under.
    static QString key(const QHostAddress &address);

    enum class Admission
    {
        Admitted,
        ServerFull,
        AddressFull
    };
    // Counts the connection when it is admitted.
    Admission admit(const QString &key);
    void connectionGone(const QString &key);
    int connections() const { return m_total; }

    // A new account from the address, unless it has made its hour's share: a burst of the
    // hourly number, refilled evenly over the hour.
    bool takeNewAccount(const QString &key, qint64 now);
    void prune(qint64 now);

private:
    struct Allowance
    {
        double left = 0;
        qint64 lastMs = 0;
    };

    Limits m_limits;
    int m_total = 0;
    QHash<QString, int> m_open;
    QHash<QString, Allowance> m_newAccounts;
};
