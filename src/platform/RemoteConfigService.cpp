/*
 * Loads one JSON object from a file or web address and turns its members into texts that callers
 * read back as numbers. FetchAsync starts a worker that runs ReadSource, then ParseDocument, and
 * stores the result in fetched_. ActivateAsync later copies that to active_, and GetValue looks in
 * active_ before the defaults. SetDefaults has to come before a fetch, because the kinds of the
 * defaults decide which values are accepted. One mutex guards the maps and the fetch info, and
 * callbacks run after it is released.
 */
#include "platform/RemoteConfigService.h"

#include "platform/CurlLibrary.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

namespace platform {

namespace {

bool IsUrl(std::string_view source) { return source.starts_with("http://") || source.starts_with("https://"); }

// The whole text must be one decimal integer: from_chars stops at the first character it cannot
// use, so "12abc" leaves end short of the text and is refused. Values beyond 64 bits set ec.
// Leading spaces and a leading plus are refused too.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// stod throws on text without a number ("abc") and on one out of range ("1e999"); both become
// nullopt here. The used count refuses trailing characters, and the finite check refuses "inf" and
// "nan", which stod accepts.
std::optional<double> ParseNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        double v = std::stod(std::string(text), &used);
        if (used != text.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The "{}" format writes the shortest text that reads back as the same double, so turning a number
// into text and back loses nothing.
std::string NumberText(double v) { return fmt::format("{}", v); }

// State shared by the two curl callbacks during one transfer. The cancel flag belongs to the
// service, which joins its worker before it goes away, so the pointer stays valid.
struct Download {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* d = static_cast<Download*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never grows past the limit of 1,048,576 bytes; a body
    // of exactly that size still passes. Returning 0 for a non-empty block makes curl stop with a
    // write error, and tooLarge lets ReadSource report the real cause.
    if (d->body.size() + n > RemoteConfigService::kMaxDocumentBytes) {
        d->tooLarge = true;
        return 0;
    }
    d->body.append(data, n);
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* d = static_cast<Download*>(user);
    // A non-zero result makes curl abort the transfer. This is how the destructor's cancel_
    // reaches a download that is still running.
    return d->cancel && d->cancel->load() ? 1 : 0;
}

// The text a fetched JSON value stands for, checked against the kind of the key's default.
std::optional<std::string> ValueText(const std::string& key, const nlohmann::json& value, const RemoteDefault* kind,
                                     std::string& error) {
    auto wrong = [&](const char* expected) {
        error = fmt::format("\"{}\" is not {}", key, expected);
        return std::nullopt;
    };
    if (!kind) {
        // A key the game does not know is kept as text when it is a plain value.
        if (value.is_string()) return value.get<std::string>();
        if (value.is_boolean()) return std::string(value.get<bool>() ? "true" : "false");
        if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
        if (value.is_number()) return NumberText(value.get<double>());
        // Null, arrays and objects under an unknown key become an empty text, so they do not fail
        // the document. Under a known key the same values are errors.
        return std::string();
    }
    if (std::holds_alternative<std::int64_t>(*kind)) {
        // The game keeps these in 32 bits; a value beyond that is a broken document, not a
        // number to wrap round.
        std::optional<std::int64_t> v;
        if (value.is_number_integer())
            v = value.get<std::int64_t>();
        else if (value.is_number_float()) {
            double d = value.get<double>();
            // A float counts as an integer only when it has no fraction: 10.0 is stored as "10",
            // while 10.5 leaves v empty and is refused below.
            if (std::isfinite(d) && d == std::floor(d)) v = static_cast<std::int64_t>(d);
        } else if (value.is_string())
            v = ParseInteger(value.get<std::string>());
        if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
            return wrong("a 32-bit integer");
        return std::to_string(*v);
    }
    if (std::holds_alternative<double>(*kind)) {
        if (value.is_number()) return NumberText(value.get<double>());
        // Numbers sent as strings are parsed and written again, so "1.50" is stored as "1.5", just
        // as the JSON number 1.50 would be.
        if (value.is_string())
            if (auto d = ParseNumber(value.get<std::string>())) return NumberText(*d);
        return wrong("a number");
    }
    // A switch: true/false, a number (above 0 is on), or an empty text (no value).
    if (value.is_boolean()) return std::string(value.get<bool>() ? "true" : "false");
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        // ParseInteger is tested for success, not for its value, so "0" is accepted. The text is
        // kept as it came; "yes" or "1.5" fails the document.
        if (s.empty() || s == "true" || s == "false" || ParseInteger(s)) return s;
    }
    return wrong("true, false or an integer");
}

// Writes defaults in the spelling ValueText uses for fetched values, so ConfigValue reads both the
// same way. With the other two alternatives ruled out, the variant must hold a bool at the last
// line.
std::string DefaultText(const RemoteDefault& d) {
    if (const auto* i = std::get_if<std::int64_t>(&d)) return std::to_string(*i);
    if (const auto* f = std::get_if<double>(&d)) return NumberText(*f);
    return std::get<bool>(d) ? "true" : "false";
}

std::mutex currentMutex;
// Creates the default service on first use. The returned reference is to the shared slot itself,
// so callers hold currentMutex while they read or replace it.
std::shared_ptr<RemoteConfigService>& CurrentSlot() {
    static std::shared_ptr<RemoteConfigService> service = std::make_shared<RemoteConfigService>();
    return service;
}

}  // namespace

std::int64_t ConfigValue::LongValue() const {
    if (text_ == "true") return 1;
    if (text_ == "false") return 0;
    // The integer reading comes first because a double is exact only up to 2^53; larger whole
    // numbers would lose digits on the way. Text such as "2.9" fails here and is truncated to 2
    // below, and "-2.9" gives -2.
    if (auto i = ParseInteger(text_)) return *i;
    if (auto d = ParseNumber(text_)) {
        if (*d >= static_cast<double>(std::numeric_limits<std::int64_t>::min()) &&
            *d <= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(*d);
    }
    return 0;
}

double ConfigValue::DoubleValue() const {
    if (text_ == "true") return 1.0;
    if (text_ == "false") return 0.0;
    // Empty and unreadable texts both give 0.0, so a caller that must tell a missing key from a
    // real zero has to ask present().
    return ParseNumber(text_).value_or(0.0);
}

RemoteConfigService::RemoteConfigService(std::string source, std::chrono::milliseconds timeout)
    : source_(std::move(source)), timeout_(timeout) {}

RemoteConfigService::~RemoteConfigService() {
    // Set before the join, so that a running transfer aborts at its next progress call and the
    // worker skips its completion. The join is essential: the worker uses this object's members,
    // and destroying a joinable std::thread ends the program.
    cancel_ = true;
    JoinWorker();
}

void RemoteConfigService::JoinWorker() {
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    workers_.clear();
}

void RemoteConfigService::SetDefaults(std::vector<std::pair<std::string, RemoteDefault>> defaults) {
    std::lock_guard lock(mutex_);
    // The new list replaces all earlier defaults. When a key appears twice, the later entry wins.
    // Values already fetched or activated are not checked again against the new kinds.
    defaults_.clear();
    for (auto& [key, value] : defaults) defaults_[key] = value;
}

std::optional<std::string> RemoteConfigService::ParseDocument(std::string_view text,
                                                              std::map<std::string, std::string>& values) const {
    // With exceptions switched off, broken JSON comes back as a discarded value, which is tested
    // next.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return std::string("the document is not JSON");
    if (!doc.is_object()) return std::string("the document is not a JSON object");
    // Held through the whole loop because ValueText gets a pointer into defaults_, which
    // SetDefaults could otherwise clear meanwhile.
    std::lock_guard lock(mutex_);
    // Collected aside and moved out only at the end, so one bad value leaves the caller's map
    // untouched.
    std::map<std::string, std::string> parsed;
    for (const auto& [key, value] : doc.items()) {
        auto it = defaults_.find(key);
        std::string error;
        auto v = ValueText(key, value, it == defaults_.end() ? nullptr : &it->second, error);
        if (!v) return error;
        parsed[key] = std::move(*v);
    }
    values = std::move(parsed);
    return std::nullopt;
}

// Runs on the worker without the lock, which works because source_ and timeout_ are set only in
// the constructor. The text is complete only when the result is true; otherwise error holds the
// reason.
bool RemoteConfigService::ReadSource(std::string& text, std::string& error) const {
    if (!IsUrl(source_)) {
        std::error_code ec;
        const std::filesystem::path path(source_);
        if (!std::filesystem::is_regular_file(path, ec)) {
            error = "no such file";
            return false;
        }
        // Checked from the file's size before reading, so an oversized file is not loaded into
        // memory.
        if (std::filesystem::file_size(path, ec) > kMaxDocumentBytes) {
            error = "the document is larger than 1 MiB";
            return false;
        }
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) {
            error = "the file cannot be read";
            return false;
        }
        return true;
    }

    std::string loadError;
    const CurlLibrary* http = LoadCurl(loadError);
    if (!http) {
        error = "the HTTP client cannot start: " + loadError;
        return false;
    }
    CURL* curl = http->easy_init();
    if (!curl) {
        error = "the HTTP client cannot start";
        return false;
    }
    Download download;
    download.cancel = &cancel_;
    char message[CURL_ERROR_SIZE] = {};
    http->easy_setopt(curl, CURLOPT_URL, source_.c_str());
    // Only the web: the address comes from the command line and must not reach files or other
    // protocols through a redirect.
    http->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    http->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    http->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    http->easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    // Keeps curl from using signals for its timeouts, which is needed because the transfer runs on
    // a worker thread.
    http->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    http->easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
    http->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout_.count()));
    http->easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    http->easy_setopt(curl, CURLOPT_WRITEDATA, &download);
    // Curl calls the progress function only when this is 0; without it, cancelling would have to
    // wait for the transfer to end or time out.
    http->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    http->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    http->easy_setopt(curl, CURLOPT_XFERINFODATA, &download);
    http->easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    http->easy_setopt(curl, CURLOPT_USERAGENT, "Kestrova");
    const CURLcode code = http->easy_perform(curl);
    long status = 0;
    http->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    http->easy_cleanup(curl);

    if (code == CURLE_OPERATION_TIMEDOUT) {
        error = fmt::format("timed out after {} ms", timeout_.count());
        return false;
    }
    // Tested before the general error check, since a refused block also makes code a write error,
    // whose message would hide the size limit.
    if (download.tooLarge) {
        error = "the document is larger than 1 MiB";
        return false;
    }
    if (code != CURLE_OK) {
        error = message[0] ? std::string(message) : std::string(http->easy_strerror(code));
        return false;
    }
    // An HTTP error page is still a successful transfer for curl, so the status needs its own
    // test. Anything but 200 fails, including other 2xx answers.
    if (status != 200) {
        error = fmt::format("HTTP {}", status);
        return false;
    }
    text = std::move(download.body);
    return true;
}

void RemoteConfigService::FetchAsync(std::function<void()> onComplete) {
    // The exchange tests and sets the flag in one step, so of two callers at the same time just
    // one starts a worker.
    if (inFlight_.exchange(true)) {
        {
            std::lock_guard lock(mutex_);
            info_.status = LastFetchStatus::Pending;
            info_.failureReason = FetchFailureReason::Unknown;
            info_.failureDetail.clear();
        }
        // The lock is released by now, so the callback may call Info(); the mutex is not
        // recursive. This call runs on the caller's thread, not on a worker.
        if (onComplete) onComplete();
        return;
    }
    // The previous worker has ended (inFlight_ was clear); only its thread object is left.
    JoinWorker();
    workers_.emplace_back([this, onComplete = std::move(onComplete)] {
        std::string text, error;
        std::map<std::string, std::string> values;
        bool ok = ReadSource(text, error);
        if (ok)
            if (auto why = ParseDocument(text, values)) {
                error = *why;
                ok = false;
            }
        // The service is being destroyed, so neither the result nor the completion is delivered.
        if (cancel_) {
            inFlight_ = false;
            return;
        }
        {
            std::lock_guard lock(mutex_);
            info_.fetched = true;
            info_.failureDetail = error;
            if (ok) {
                info_.status = LastFetchStatus::Success;
                info_.failureReason = FetchFailureReason::Unknown;
                fetched_.clear();
                // Moved entry by entry because the two maps have different comparators and are
                // therefore different types. A failed fetch skips this branch, so an earlier
                // document that was not yet activated can still be activated.
                for (auto& [k, v] : values) fetched_[k] = std::move(v);
                fetchedFresh_ = true;
            } else {
                info_.status = LastFetchStatus::Failure;
                info_.failureReason = FetchFailureReason::Error;
            }
        }
        inFlight_ = false;
        if (onComplete) onComplete();
    });
}

FetchInfo RemoteConfigService::Info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

void RemoteConfigService::ActivateAsync(std::function<void(bool)> onComplete) {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        if (fetchedFresh_) {
            // Compared before the copy. A fetch that brings the same values reports false, and so
            // does a second activation without a new fetch in between. Because the whole map is
            // replaced, a key missing from the new document falls back to its default.
            changed = active_ != fetched_;
            active_ = fetched_;
            fetchedFresh_ = false;
        }
    }
    if (onComplete) onComplete(changed);
}

ConfigValue RemoteConfigService::GetValue(std::string_view key) const {
    std::lock_guard lock(mutex_);
    // The maps' transparent comparator allows the lookup by string_view without building a string.
    // An active key with an empty text still wins over its default. The result holds its own copy
    // of the text, so it stays valid after the lock is released.
    if (auto it = active_.find(key); it != active_.end()) return ConfigValue(it->second);
    if (auto it = defaults_.find(key); it != defaults_.end()) return ConfigValue(DefaultText(it->second));
    return ConfigValue();
}

std::shared_ptr<RemoteConfigService> RemoteConfigService::Current() {
    std::lock_guard lock(currentMutex);
    // The copied shared_ptr keeps the service alive for the caller even when Use replaces it
    // meanwhile.
    return CurrentSlot();
}

void RemoteConfigService::Use(std::shared_ptr<RemoteConfigService> service) {
    std::lock_guard lock(currentMutex);
    // Null installs a fresh service with no source and no defaults. If the slot held the last
    // reference to the old service, its destructor runs here and waits for its worker.
    CurrentSlot() = service ? std::move(service) : std::make_shared<RemoteConfigService>();
}

}  // namespace platform
