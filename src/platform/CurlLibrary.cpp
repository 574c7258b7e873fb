/*
 * Loads libcurl at run time instead of linking to it, and hands out a table of its functions.
 * LoadCurl runs Load once per process and keeps the outcome, so a failure is remembered and not
 * tried again.
 */
#include "platform/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

struct Loaded {
    CurlLibrary api;
    bool ok = false;
    std::string error;
};

// Fn is deduced from the field passed as out, which gives the untyped symbol its signature. On
// failure out is left as it was.
template <class Fn>
bool Bind(void* handle, const char* name, Fn& out, std::string& error) {
    void* symbol = ::dlsym(handle, name);
    if (!symbol) {
        error = std::string(kLibraryName) + " has no " + name;
        return false;
    }
    out = reinterpret_cast<Fn>(symbol);
    return true;
}

Loaded Load() {
    Loaded l;
    // Kept loaded for the life of the process: a transfer may still run on another thread.
    void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        l.error = std::string(kLibraryName) + " cannot be loaded" + (why ? std::string(": ") + why : std::string());
        return l;
    }
    decltype(&::curl_global_init) global_init = nullptr;
    CurlLibrary& a = l.api;
    // The chain stops at the first missing symbol, so the error names that one and ok stays false.
    if (!Bind(handle, "curl_global_init", global_init, l.error) || !Bind(handle, "curl_easy_init", a.easy_init, l.error) ||
        !Bind(handle, "curl_easy_setopt", a.easy_setopt, l.error) ||
        !Bind(handle, "curl_easy_perform", a.easy_perform, l.error) ||
        !Bind(handle, "curl_easy_getinfo", a.easy_getinfo, l.error) ||
        !Bind(handle, "curl_easy_cleanup", a.easy_cleanup, l.error) ||
        !Bind(handle, "curl_easy_strerror", a.easy_strerror, l.error))
        return l;
    // Has to succeed before the table is given out; being inside the single Load, it runs only
    // once.
    if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.error = std::string(kLibraryName) + " cannot start";
        return l;
    }
    l.ok = true;
    return l;
}

}  // namespace

const CurlLibrary* LoadCurl(std::string& error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = Load(); });
    // The error is written only on failure; the returned table is static, so callers must not free
    // it.
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

}  // namespace platform
