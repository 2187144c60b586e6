#pragma once

#include <QtGlobal>

// A token bucket: a burst of `capacity` lines, then `perSecond` lines a second.
class RateLimiter
{
public:
    RateLimiter(double capacity, double perSecond)
        : m_capacity(capacity), m_perSecond(perSecond), m_tokens(capacity)
    {
    }

    // Takes one token at time nowMs; false when the bucket is empty.
    bool take(qint64 nowMs)
    {
        if (m_lastMs != 0 && nowMs > m_lastMs)
            m_tokens = qMin(m_capacity, m_tokens + double(nowMs - m_lastMs) * m_perSecond / 1000.0);
        m_lastMs = nowMs;
        if (m_tokens < 1.0)
            return false;
        m_tokens -= 1.0;
        return true;
    }

private:
    double m_capacity;
    double m_perSecond;
    double m_tokens;
    qint64 m_lastMs = 0;
};
