/*
 * Serves one device identifier to the whole process through a replaceable service. DeviceId
 * forwards each read to the service in a mutex-guarded slot and creates a StoredDeviceId when the
 * slot is empty. That service takes its identifier from the preferences, or draws a UUID and keeps
 * trying to store it on later reads until that succeeds.
 */
#include "platform/DeviceId.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <utility>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace platform {
namespace {

struct DeviceIdSlot {
    std::mutex mutex;
    std::shared_ptr<IDeviceId> service;
};

DeviceIdSlot& Slot() {
    static DeviceIdSlot slot;
    return slot;
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

// Four 32-bit draws fill the 16 bytes, and the version and variant bits are then forced.
std::string DeviceId::NewUuidV4() {
    std::random_device source;
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t word = source();
        for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
    }
    // Keeps the low four bits and sets the high digit to 4: 0xAB becomes 0x4B. The next line keeps
    // six bits, so that byte starts with 8, 9, a or b.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at characters 8, 13, 18 and 23, where IsUuidV4
        // expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += fmt::format("{:02x}", bytes[i]);
    }
    return text;
}

// Upper-case digits are rejected. Character 14 is the version digit and character 19 carries the
// variant.
bool DeviceId::IsUuidV4(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return false;
        } else if (!IsLowerHex(text[i])) {
            return false;
        }
    }
    return text[14] == '4' && (text[19] == '8' || text[19] == '9' || text[19] == 'a' || text[19] == 'b');
}

std::string StoredDeviceId::deviceUniqueIdentifier() {
    std::lock_guard lock(mutex_);
    if (stored_) return id_;
    try {
        if (engine::Prefs::IsOpen()) {
            const std::string kept = engine::Prefs::GetString(kPrefsKey);
            if (DeviceId::IsUuidV4(kept)) {
                id_ = kept;
                stored_ = true;
                return id_;
            }
            if (!kept.empty()) {
                engine::Debug::LogWarning(
                    fmt::format("The stored device identifier \"{}\" is malformed; a new one replaces it", kept));
            }
            // An identifier already handed out while the store was closed is reused, so it does
            // not change within the run.
            if (id_.empty()) id_ = DeviceId::NewUuidV4();
            engine::Prefs::SetString(kPrefsKey, id_);
            // Set only after SetString returns; if that throws, the next read tries again with the
            // same id_.
            stored_ = true;
            return id_;
        }
    } catch (const engine::PrefsError& error) {
        if (!warned_) {
            engine::Debug::LogWarning(
                fmt::format("The device identifier cannot be kept in the preferences store: {}", error.what()));
            warned_ = true;
        }
    }
    if (id_.empty()) {
        id_ = DeviceId::NewUuidV4();
    }
    if (!warned_) {
        engine::Debug::LogWarning("The preferences store is not open; the device identifier lasts for this run only");
        warned_ = true;
    }
    return id_;
}

std::string FakeDeviceId::deviceUniqueIdentifier() {
    // Counted before the failure check, so reads that throw count too.
    ++reads_;
    if (fail_) {
        throw std::runtime_error("device identifier unavailable");
    }
    return id_;
}

std::string DeviceId::deviceUniqueIdentifier() {
    std::shared_ptr<IDeviceId> service;
    {
        DeviceIdSlot& slot = Slot();
        std::lock_guard lock(slot.mutex);
        if (!slot.service) slot.service = std::make_shared<StoredDeviceId>();
        // The copy keeps the service alive if Use replaces it meanwhile, and lets the read run
        // without holding the slot's lock.
        service = slot.service;
    }
    return service->deviceUniqueIdentifier();
}

void DeviceId::Use(std::shared_ptr<IDeviceId> service) {
    DeviceIdSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    // Null empties the slot, and the next read creates a fresh StoredDeviceId.
    slot.service = std::move(service);
}

void DeviceId::UseDefault() { Use(nullptr); }

}  // namespace platform
