#pragma once
// libcurl, loaded the first time an http(s) address is fetched. Most runs never fetch one, and
// linking the client would load it and some forty libraries of its own into every start.

#include <curl/curl.h>

#include <string>

namespace platform {

struct CurlLibrary {
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
};

// The loaded and initialised library, or null with `error` saying why (the same answer on every
// later call).
const CurlLibrary* LoadCurl(std::string& error);

}  // namespace platform
