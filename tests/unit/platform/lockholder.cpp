// Holds a named lock until it is killed: the other process of the named-lock test.
#include "NamedLock.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const NamedLock lock(QString::fromLocal8Bit(argv[1]));
    std::puts(lock.isHeld() ? "held" : "failed");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
