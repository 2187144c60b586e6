/*
 * Loads libcurl at run time and fills a table of function pointers that callers use instead of
 * linking to it. openCurlLibrary() does the loading for a given file, and curlLibrary() wraps it
 * for the whole process, adding the global set-up and remembering the result.
 */
#include "CurlLibrary.h"

#include "RuntimeLibrary.h"

#include <mutex>

std::unique_ptr<CurlLibrary> openCurlLibrary(const char *file, QString *error)
{
    const QString role = QStringLiteral("download");
    void *handle = openRuntimeLibrary(file, role, error);
    if (!handle)
        return nullptr;
    auto library = std::make_unique<CurlLibrary>();
    const auto resolve = [&](const char *name, auto &slot) {
        return resolveRuntimeSymbol(handle, name, slot, role, error);
    };
    // The chain stops at the first function that is missing, and a partly filled table is not
    // handed out.
    if (!resolve("curl_global_init", library->global_init) ||
        !resolve("curl_easy_init", library->easy_init) ||
        !resolve("curl_easy_setopt", library->easy_setopt) ||
        !resolve("curl_easy_perform", library->easy_perform) ||
        !resolve("curl_easy_getinfo", library->easy_getinfo) ||
        !resolve("curl_easy_cleanup", library->easy_cleanup) ||
        !resolve("curl_easy_strerror", library->easy_strerror) ||
        !resolve("curl_slist_append", library->slist_append) ||
        !resolve("curl_slist_free_all", library->slist_free_all)) {
        closeRuntimeLibrary(handle);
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
    // Callers that arrive during the first call wait for it. A failure is final too: later calls
    // get the same null and the same text without another attempt.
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
