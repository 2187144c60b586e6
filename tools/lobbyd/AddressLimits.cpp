/*
 * Counts open connections and new accounts under the text that key() makes of an address. Each
 * Admitted from admit() needs one connectionGone() with the same key, or the counts stay too high.
 * Times come from the caller in milliseconds.
 */
#include "AddressLimits.h"

namespace {
constexpr qint64 HourMs = 3600 * 1000;
}

QString AddressLimits::key(const QHostAddress &address)
{
    bool v4 = false;
    // Also succeeds for an IPv4-mapped IPv6 address, so both forms share one count.
    const quint32 ipv4 = address.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(ipv4).toString();
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        Q_IPV6ADDR bytes = address.toIPv6Address();
        for (int i = 8; i < 16; ++i)
            bytes[i] = 0;
        return QHostAddress(bytes).toString() + QStringLiteral("/64");
    }
    return address.toString();
}

AddressLimits::Admission AddressLimits::admit(const QString &key)
{
    if (m_total >= m_limits.maxConnections)
        return Admission::ServerFull;
    // value() adds no entry for a refused address.
    if (m_open.value(key) >= m_limits.maxConnectionsPerAddress)
        return Admission::AddressFull;
    ++m_open[key];
    ++m_total;
    return Admission::Admitted;
}

void AddressLimits::connectionGone(const QString &key)
{
    const auto it = m_open.find(key);
    if (it == m_open.end())
        return;
    --m_total;
    if (--*it <= 0)
        m_open.erase(it);
}

bool AddressLimits::takeNewAccount(const QString &key, qint64 now)
{
    const double perHour = double(m_limits.newAccountsPerHour);
    auto it = m_newAccounts.find(key);
    // A new address starts with the full allowance. At 10 an hour, six minutes give back 360000 *
    // 10 / 3600000 = 1.
    if (it == m_newAccounts.end())
        it = m_newAccounts.insert(key, Allowance{perHour, now});
    else if (now > it->lastMs)
        it->left = qMin(perHour, it->left + double(now - it->lastMs) * perHour / double(HourMs));
    it->lastMs = now;
    if (it->left < 1)
        return false;
    it->left -= 1;
    return true;
}

void AddressLimits::prune(qint64 now)
{
    // An allowance untouched for an hour is whole again, the same as none.
    for (auto it = m_newAccounts.begin(); it != m_newAccounts.end();) {
        if (now - it->lastMs >= HourMs)
            it = m_newAccounts.erase(it);
        else
            ++it;
    }
}
