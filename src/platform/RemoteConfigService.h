#pragma once
// The remote configuration service: named values with defaults, fetched as one JSON object
// from a file or an http(s) address and activated on request.
//
// A fetch runs on a worker thread of the service and reports its end on that thread; the
// caller hands the completion to the main thread (MainThreadDispatcher) before it touches the
// game. A document is taken whole or not at all: when it cannot be read, is not a JSON
// object, or holds a known key whose value does not fit the kind of that key's default, the
// fetch fails and the values activated before stay as they were.
//
//   auto service = std::make_shared<platform::RemoteConfigService>("http://127.0.0.1:8000/rc.json");
//   service->SetDefaults({{"NumberRevive", std::int64_t{10}}});
//   service->FetchAsync([] { /* on the worker thread */ });

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

enum class LastFetchStatus : int { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason : int { Unknown = 0, Throttled = 1, Error = 2 };

struct FetchInfo {
    LastFetchStatus status = LastFetchStatus::Success;
    FetchFailureReason failureReason = FetchFailureReason::Unknown;
    // Until when a throttled service refuses fetches (UTC).
    std::chrono::system_clock::time_point throttledEndTime{};
    // What went wrong, for the log: "HTTP 500", "timed out after 2000 ms", "NumberRevive is not an integer".
    std::string failureDetail;
    // Whether a fetch has ended at all since the service was made.
    bool fetched = false;
};

// A default value, of the kind the key's readers expect.
using RemoteDefault = std::variant<std::int64_t, double, bool>;

// One value as the service hands it out: its text, read as a number on request.
class ConfigValue {
public:
    ConfigValue() = default;
    explicit ConfigValue(std::string text) : text_(std::move(text)), present_(true) {}
    // The text as an integer: "true" 1, "false" 0, a decimal number truncated; 0 otherwise.
    std::int64_t LongValue() const;
    double DoubleValue() const;
    // Empty for a key that has neither a fetched nor a default value.
    const std::string& StringValue() const { return text_; }
    bool present() const { return present_; }

private:
    std::string text_;
    bool present_ = false;
};

class RemoteConfigService {
public:
    // `source` is a file path or an http:// or https:// address; empty means nothing to fetch.
    explicit RemoteConfigService(std::string source = {},
                                 std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // Cancels a fetch in flight and waits for its worker; the completion is not called then.
    ~RemoteConfigService();
    RemoteConfigService(const RemoteConfigService&) = delete;
    RemoteConfigService& operator=(const RemoteConfigService&) = delete;

    const std::string& source() const { return source_; }
    bool hasSource() const { return !source_.empty(); }
    std::chrono::milliseconds timeout() const { return timeout_; }

    // The values used for keys the fetched document does not name. Also decides each known
    // key's kind for the checks of a fetched document.
    void SetDefaults(std::vector<std::pair<std::string, RemoteDefault>> defaults);

    // Fetches the document (a cache expiration of zero: always from the source). `onComplete`
    // runs on the worker thread once FetchInfo() describes the result. While a fetch is in
    // flight another request completes at once with the status Pending.
    void FetchAsync(std::function<void()> onComplete);
    FetchInfo Info() const;
    // Makes the last fetched document the active values; `onComplete(changed)` runs before
    // the call returns, on the caller's thread.
    void ActivateAsync(std::function<void(bool)> onComplete);
    // The activated value of a key, else its default, else an absent value.
    ConfigValue GetValue(std::string_view key) const;

    // Checks a document against the defaults' kinds. On success `values` holds each key's text.
    // Returns the reason on failure.
    std::optional<std::string> ParseDocument(std::string_view text, std::map<std::string, std::string>& values) const;

    // The service the game uses; a service without a source until one is installed.
    static std::shared_ptr<RemoteConfigService> Current();
    static void Use(std::shared_ptr<RemoteConfigService> service);

    // Documents larger than this are refused.
    static constexpr std::size_t kMaxDocumentBytes = 1 << 20;

private:
    // Reads the source; the document text, or the reason it could not be read.
    bool ReadSource(std::string& text, std::string& error) const;
    void JoinWorker();

    std::string source_;
    std::chrono::milliseconds timeout_;
    mutable std::mutex mutex_;
    std::map<std::string, RemoteDefault, std::less<>> defaults_;
    std::map<std::string, std::string, std::less<>> fetched_;
    std::map<std::string, std::string, std::less<>> active_;
    bool fetchedFresh_ = false;
    FetchInfo info_;
    std::atomic<bool> inFlight_{false};
    std::atomic<bool> cancel_{false};
    std::vector<std::thread> workers_;
};

}  // namespace platform
