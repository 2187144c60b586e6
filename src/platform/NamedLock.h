#pragma once

#include <QString>

// A lock named across the processes of one user, in place of the named mutex and semaphore.
// Holding it is a shared advisory lock (flock) on a file in the user's runtime folder
// ($XDG_RUNTIME_DIR, else a private folder under the temporary folder), so any number of
// processes may hold it and the system lets go of it when a holder dies, however it dies.
class NamedLock
{
public:
    // Takes the lock for the life of the object. isHeld() is false when the lock file could
    // not be opened.
    explicit NamedLock(const QString &name);
    ~NamedLock();
    NamedLock(const NamedLock &) = delete;
    NamedLock &operator=(const NamedLock &) = delete;

    bool isHeld() const { return m_fd >= 0; }

    // The lock file of a name.
    static QString lockFile(const QString &name);

private:
    int m_fd = -1;
};

// Whether a process holds the named lock: this one included, as the lobby's own lock is.
bool alreadyrunning(const QString &name);
