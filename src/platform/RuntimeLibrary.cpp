/*
 * Wraps the dlopen family so that callers get a null pointer and a readable message instead of
 * asking dlerror themselves.
 */
#include "RuntimeLibrary.h"

#include <dlfcn.h>

void *openRuntimeLibrary(const char *file, const QString &role, QString *error)
{
    // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
    // keeps the library's symbols from libraries loaded later.
    void *handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle && error) {
        const char *reason = dlerror();
        *error = QStringLiteral("The %1 library %2 could not be loaded: %3.")
                     .arg(role, QString::fromLocal8Bit(file),
                          reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown"));
    }
    return handle;
}

void *runtimeSymbol(void *handle, const char *name, const QString &role, QString *error)
{
    void *symbol = dlsym(handle, name);
    if (!symbol && error)
        *error = QStringLiteral("The %1 library lacks %2.").arg(role, QLatin1String(name));
    return symbol;
}

void closeRuntimeLibrary(void *handle)
{
    dlclose(handle);
}
