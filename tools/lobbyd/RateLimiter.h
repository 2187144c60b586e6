#pragma once

#include <QtGlobal>

// A token bucket: a burst of `capacity` units, then `perSecond` units a second. The units are
// lines for the chat limit and bytes for relayed game data.
class RateLimiter
{
public:
    RateLimiter(double capacity, double perSecond)
        : m_capacity(capacity), m_perSecond(perSecond), m_tokens(capacity)
    {
    }

    // Takes `amount` tokens at time nowMs; false (and nothing taken) when too few are left.
    bool take(qint64 nowMs, double amount = 1.0)
    {
        if (m_lastMs != 0 && nowMs > m_lastMs)
            m_tokens = qMin(m_capacity, m_tokens + double(nowMs - m_lastMs) * m_perSecond / 1000.0);
        m_lastMs = nowMs;
        if (m_tokens < amount)
            return false;
        m_tokens -= amount;
        return true;
    }

private:
    double m_capacity;
    double m_perSecond;
    double m_tokens;
    qint64 m_lastMs = 0;
};
