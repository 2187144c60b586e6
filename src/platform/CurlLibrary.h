#pragma once

#include <QString>

#include <curl/curl.h>

#include <memory>

// libcurl, opened when the first transfer starts rather than with the program. With the TLS,
// LDAP, SSH, RTMP and PKCS#11 libraries it brings along (several of which set themselves up
// as they load) it is about 4.5 MB of resident memory and a share of the start-up time, which
// a lobby that never downloads anything has no use for.
struct CurlLibrary
{
    CURLcode (*global_init)(long flags) = nullptr;
    CURL *(*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL *curl, CURLoption option, ...) = nullptr;
    CURLcode (*easy_perform)(CURL *curl) = nullptr;
    CURLcode (*easy_getinfo)(CURL *curl, CURLINFO info, ...) = nullptr;
    void (*easy_cleanup)(CURL *curl) = nullptr;
    const char *(*easy_strerror)(CURLcode code) = nullptr;
    curl_slist *(*slist_append)(curl_slist *list, const char *text) = nullptr;
    void (*slist_free_all)(curl_slist *list) = nullptr;
};

// The library file the build was made against.
inline constexpr char curlLibraryFile[] = "libcurl.so.4";

// Opens a libcurl and finds its functions; null, with the reason in *error, when the file is
// missing or lacks one of them. The library stays loaded for the rest of the run.
std::unique_ptr<CurlLibrary> openCurlLibrary(const char *file, QString *error);

// libcurl, opened and set up (curl_global_init) on the first call, from any thread; null,
// with the reason in *error, when it cannot be.
const CurlLibrary *curlLibrary(QString *error);
