#include "CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace {

template <typename F> bool resolve(void *handle, const char *name, F &slot, QString *error)
{
    slot = reinterpret_cast<F>(dlsym(handle, name));
    if (!slot && error)
        *error = QStringLiteral("The download library lacks %1.").arg(QLatin1String(name));
    return slot != nullptr;
}

} // namespace

std::unique_ptr<CurlLibrary> openCurlLibrary(const char *file, QString *error)
{
    void *handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char *reason = dlerror();
            *error = QStringLiteral("The download library %1 could not be loaded: %2.")
                         .arg(QString::fromLocal8Bit(file),
                              reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown"));
        }
        return nullptr;
    }
    auto library = std::make_unique<CurlLibrary>();
    if (!resolve(handle, "curl_global_init", library->global_init, error) ||
        !resolve(handle, "curl_easy_init", library->easy_init, error) ||
        !resolve(handle, "curl_easy_setopt", library->easy_setopt, error) ||
        !resolve(handle, "curl_easy_perform", library->easy_perform, error) ||
        !resolve(handle, "curl_easy_getinfo", library->easy_getinfo, error) ||
        !resolve(handle, "curl_easy_cleanup", library->easy_cleanup, error) ||
        !resolve(handle, "curl_easy_strerror", library->easy_strerror, error) ||
        !resolve(handle, "curl_slist_append", library->slist_append, error) ||
        !resolve(handle, "curl_slist_free_all", library->slist_free_all, error)) {
        dlclose(handle);
        return nullptr;
    }
    return library;
}

const CurlLibrary *curlLibrary(QString *error)
{
    // Opened and set up once; curl_global_init must not race with other threads using libcurl.
    static std::once_flag once;
    static std::unique_ptr<CurlLibrary> library;
    static QString failure;
    std::call_once(once, [] {
        library = openCurlLibrary(curlLibraryFile, &failure);
        if (library && library->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            failure = QStringLiteral("The download library could not be set up.");
            library.reset();
        }
    });
    if (!library && error)
        *error = failure;
    return library.get();
}
