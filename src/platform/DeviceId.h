#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// The device's unique identifier as the analytics events carry it.
class IDeviceId {
public:
    virtual ~IDeviceId() = default;
    virtual std::string deviceUniqueIdentifier() = 0;
};

// The desktop stand-in. No hardware serial or machine id is ever reported: on first use
// a random UUID version 4 is drawn and kept in the preferences store, so the identifier
// is the same on every launch on this machine (for this save folder) and tells the
// player's machine apart from every other without exposing anything about it.
// When the store is not open (or fails) the identifier drawn for this run is used and a
// warning is logged; it is stored as soon as the store can take it.
class StoredDeviceId : public IDeviceId {
public:
    static constexpr std::string_view kPrefsKey = "kestrova.deviceUniqueIdentifier";

    std::string deviceUniqueIdentifier() override;

private:
    std::mutex mutex_;
    std::string id_;
    bool stored_ = false;
    bool warned_ = false;
};

// For tests: a scripted identifier, a count of reads, and a read that throws on demand.
class FakeDeviceId : public IDeviceId {
public:
    explicit FakeDeviceId(std::string id = "00000000-0000-4000-8000-000000000000") : id_(std::move(id)) {}
    std::string deviceUniqueIdentifier() override;
    void Set(std::string id) { id_ = std::move(id); }
    void FailReads(bool fail) { fail_ = fail; }
    int reads() const { return reads_; }

private:
    std::string id_;
    bool fail_ = false;
    int reads_ = 0;
};

class DeviceId {
public:
    static std::string deviceUniqueIdentifier();
    // Null restores the default StoredDeviceId.
    static void Use(std::shared_ptr<IDeviceId> service);
    static void UseDefault();

    // "xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx" in lower case, from the system's
    // random source.
    static std::string NewUuidV4();
    static bool IsUuidV4(std::string_view text);
};

}  // namespace platform
