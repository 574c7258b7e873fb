/*
 * Records the car's path against the run clock, replays the best stored run as a see-through car,
 * and writes a new file when a run beats it. Start loads the best track, Update moves the ghost
 * and adds poses, and LateUpdate stores the recording once the level is finished. The ghost reads
 * best_ while new poses go to recording_, so the two never mix. Both are indexed by the run clock:
 * pose i belongs to time i * kInterval. Encode and Decode share one byte layout and must be
 * changed together.
 */
#include "level/GhostRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/GameController.h"
#include "core/GarageHelper.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Rendering.h"
#include "engine/Templates.h"
#include "level/LevelController.h"

using namespace engine;

bool GhostSettings::Enabled() {
    try {
        // Just "0" means off; a missing key or any other text leaves the ghost on.
        return Prefs::GetString(kKey, "1") != "0";
    } catch (const PrefsError& e) {
        Debug::LogWarning(fmt::format("The ghost setting could not be read ({}); the ghost is shown", e.what()));
        return true;
    }
}

bool GhostSettings::SetEnabled(bool on) {
    try {
        Prefs::SetString(kKey, on ? "1" : "0");
    } catch (const PrefsError& e) {
        Debug::LogWarning(fmt::format("The ghost setting was not saved ({}); it stays as it was", e.what()));
        return false;
    }
    // The counter moves only after the value was stored. GhostRun compares it with the count it
    // last saw, which spares it reading the setting in each frame.
    ++changes_;
    return true;
}

namespace {

constexpr std::array<char, 4> kMagic{'K', 'G', 'S', 'T'};
constexpr std::uint16_t kVersion = 1;
constexpr size_t kHeader = 4 + 2 + 2 + 4 + 4 + 4 + 4;  // magic, version, reserved, level, car, time, count
// Three floats of position and four 16-bit rotation parts make 20 bytes. A track of 600 poses
// takes 24 + 600 * 20 + 4 = 12028 bytes, the last 4 being the checksum.
constexpr size_t kPoseBytes = 12 + 8;
// An hour of driving; a count beyond it is a damaged file, not a long run.
constexpr std::uint32_t kMostPoses = 36000;

std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

template <typename T>
void Put(std::string& out, T value) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    // Little-endian on disk whatever the machine.
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
    out.append(reinterpret_cast<const char*>(raw), sizeof(T));
}

// Reads at the given offset and moves it on. There is no bounds check here, so the caller must
// have settled the size first. Copying byte by byte allows values that are not aligned in the
// buffer.
template <typename T>
T Get(std::string_view bytes, size_t& at) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, bytes.data() + at, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
    at += sizeof(T);
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}

std::int16_t Quantise(float unit) {
    // Maps -1 to -32767 and 1 to 32767, and 0.5 rounds to 16384. The clamp keeps rounding errors
    // just beyond 1 from overflowing the 16 bits.
    return static_cast<std::int16_t>(std::lround(std::clamp(unit, -1.0f, 1.0f) * 32767.0f));
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Blends the two samples around the given time: 0.25 seconds falls at 2.5 samples, halfway between
// poses 2 and 3. Times below zero give the first pose, and times past the end hold the last one.
GhostPose GhostTrack::At(float time) const {
    if (poses.empty()) return {{}, Quaternion::identity()};
    const float at = std::max(time, 0.0f) / kInterval;
    const size_t i = static_cast<size_t>(at);
    if (i + 1 >= poses.size()) return poses.back();
    const float f = at - static_cast<float>(i);
    return {Vector3::Lerp(poses[i].position, poses[i + 1].position, f),
            Quaternion::Slerp(poses[i].rotation, poses[i + 1].rotation, f)};
}

std::string GhostTrack::Encode() const {
    std::string out;
    out.append(kMagic.data(), kMagic.size());
    Put<std::uint16_t>(out, kVersion);
    Put<std::uint16_t>(out, 0);
    Put<std::int32_t>(out, levelId);
    Put<std::int32_t>(out, carId);
    Put<float>(out, runTime);
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(poses.size()));
    for (const GhostPose& p : poses) {
        Put<float>(out, p.position.x);
        Put<float>(out, p.position.y);
        Put<float>(out, p.position.z);
        // A unit quaternion has no part beyond 1 in size, which is the range Quantise can keep.
        const Quaternion q = p.rotation.normalized();
        for (float c : {q.x, q.y, q.z, q.w}) Put<std::int16_t>(out, Quantise(c));
    }
    // The checksum covers everything written so far, header included, so it has to come last.
    Put<std::uint32_t>(out, Crc32(out));
    return out;
}

std::optional<GhostTrack> GhostTrack::Decode(std::string_view bytes, std::int32_t levelId, std::string& why) {
    // The smallest size is checked before anything is read, which covers all the header reads
    // below.
    if (bytes.size() < kHeader + 4 || std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
        why = "not a ghost file";
        return std::nullopt;
    }
    size_t at = kMagic.size();
    const auto version = Get<std::uint16_t>(bytes, at);
    // The reserved field is read just to move the offset past it.
    Get<std::uint16_t>(bytes, at);
    if (version != kVersion) {
        why = fmt::format("a ghost file of version {}, not {}", version, kVersion);
        return std::nullopt;
    }
    GhostTrack t;
    t.levelId = Get<std::int32_t>(bytes, at);
    t.carId = Get<std::int32_t>(bytes, at);
    t.runTime = Get<float>(bytes, at);
    const auto count = Get<std::uint32_t>(bytes, at);
    // The size must match the count exactly, so the pose loop cannot run past the end. The upper
    // limit also bounds the memory reserved for the poses.
    if (count == 0 || count > kMostPoses || bytes.size() != kHeader + count * kPoseBytes + 4) {
        why = "the file is cut short or too long";
        return std::nullopt;
    }
    size_t end = bytes.size() - 4;
    // A separate offset is used because the other one must stay at the first pose.
    size_t crcAt = end;
    if (Get<std::uint32_t>(bytes, crcAt) != Crc32(bytes.substr(0, end))) {
        why = "the checksum does not match";
        return std::nullopt;
    }
    if (t.levelId != levelId) {
        why = fmt::format("it is the ghost of level {}", t.levelId);
        return std::nullopt;
    }
    if (!std::isfinite(t.runTime) || t.runTime <= 0.0f) {
        why = "its run time is not a time";
        return std::nullopt;
    }
    t.poses.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        GhostPose p;
        p.position.x = Get<float>(bytes, at);
        p.position.y = Get<float>(bytes, at);
        p.position.z = Get<float>(bytes, at);
        std::array<float, 4> q{};
        for (float& c : q) c = static_cast<float>(Get<std::int16_t>(bytes, at)) / 32767.0f;
        // Normalising again takes out the small error left by the 16-bit rounding.
        p.rotation = Quaternion(q[0], q[1], q[2], q[3]).normalized();
        if (!Finite(p.position)) {
            why = "a pose is not a position";
            return std::nullopt;
        }
        t.poses.push_back(p);
    }
    return t;
}

std::filesystem::path GhostTrack::FileFor(const std::filesystem::path& saveDir, std::int32_t levelId) {
    return saveDir / "ghosts" / fmt::format("Level{}.ghost", levelId);
}

void GhostRun::Start() {
    auto level = LevelController::Instance;
    auto gc = GameController::Instance;
    // Without a session or a player prepared_ stays false, and Update and LateUpdate then do
    // nothing.
    if (!level || !gc || !gc->_player) return;
    levelId_ = gc->_player->currentLevel;
    recording_.levelId = levelId_;
    recording_.carId = gc->_player->currentCar;
    prepared_ = true;
    settingSeen_ = GhostSettings::changes();

    const std::filesystem::path file = GhostTrack::FileFor(Paths::SaveDir(), levelId_);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string why;
    best_ = GhostTrack::Decode(bytes.str(), levelId_, why);
    // A file that cannot be used leaves best_ empty, so the next finished run is stored whatever
    // its time. A missing file has the same effect, without the warning.
    if (!best_) {
        Debug::LogWarning(fmt::format("Ghost of level {} ignored: {} ({})", levelId_, why, file.string()));
        return;
    }
    if (GhostSettings::Enabled()) BuildGhost();
}

void GhostRun::BuildGhost() {
    const std::string source = GarageHelper::GetCarInfo(best_->carId).carSource.value_or("");
    const Template* tpl = Templates::Load("Car/" + source);
    if (!tpl) return;
    // The car is built asleep under a switched-off holder: only its looks are copied, so the
    // ghost has no body, no colliders and no behaviour, and touches nothing.
    GameObject* holder = GameObject::Create("GhostSource");
    holder->SetActive(false);
    GameObject* model = Instantiate(*tpl, &holder->transform());
    GameObject* ghost = GameObject::Create("GhostCar", &transform());
    for (MeshRenderer* r : model->GetComponentsInChildren<MeshRenderer>(true)) {
        GameObject* part = GameObject::Create(r->gameObject().name(), &ghost->transform());
        const Transform& t = r->transform();
        // The copied parts hang directly under the ghost instead of in the car's own hierarchy, so
        // each takes its full pose and scale as local values.
        part->transform().set_localPosition(t.position());
        part->transform().set_localRotation(t.rotation());
        part->transform().set_localScale(t.lossyScale());
        Material m = r->material;
        // Half the car's own colour, half a pale blue, with a faint glow of its own.
        m.color = Color{(m.color.r + kTint.r) * 0.5f, (m.color.g + kTint.g) * 0.5f, (m.color.b + kTint.b) * 0.5f, kTint.a};
        m.emission = Color{0.12f, 0.25f, 0.4f, 1.0f};
        m.transparent = true;
        auto* copy = part->AddComponent<MeshRenderer>(r->mesh, m);
        copy->castShadows = false;
    }
    // This has to wait until the copying is done, as the renderers being read belong to the model
    // under the holder.
    DestroyImmediate(holder);
    ghost_ = ghost;
    const GhostPose start = best_->At(0.0f);
    ghost->transform().set_position(start.position);
    ghost->transform().set_rotation(start.rotation);
}

// The number of poses tells which sample is due next. The small tolerance keeps a sample that is
// due right now from slipping to the next frame through float rounding.
void GhostRun::Record(float clock, const Transform& car) {
    // A clock pick-up winds the run clock back: the track follows the clock, so the poses
    // after the new time are driven again.
    const size_t upTo = static_cast<size_t>(std::max(clock, 0.0f) / GhostTrack::kInterval) + 1;
    // With 50 poses and the clock wound back to 3.25, upTo is 33: poses 0 to 32, up to 3.2
    // seconds, stay and the other 17 go.
    if (recording_.poses.size() > upTo) recording_.poses.resize(upTo);
    // One pose per tenth of a second of the run clock; a frame that skips a sample repeats it.
    while (static_cast<float>(recording_.poses.size()) * GhostTrack::kInterval <= clock + 1e-4f)
        recording_.poses.push_back({car.position(), car.rotation()});
}

void GhostRun::ApplySetting() {
    settingSeen_ = GhostSettings::changes();
    const bool on = GhostSettings::Enabled();
    // A ghost that was off at the start is built the first time it is switched on; after that it
    // is just shown or hidden.
    if (on && best_ && !ghost_) BuildGhost();
    if (GameObject* ghost = ghost_.get()) ghost->SetActive(on);
}

void GhostRun::Update() {
    auto level = LevelController::Instance;
    if (!prepared_ || !level) return;
    // Switched in the settings over the pause: shown or hidden before the next frame is drawn.
    if (settingSeen_ != GhostSettings::changes()) ApplySetting();
    if (ghost_ && best_ && ghost_->activeSelf()) {
        // The pose comes from the clock alone, so a ghost that was hidden for a while, or a clock
        // that was wound back, needs no catching up.
        const GhostPose p = best_->At(level->timeLevel);
        ghost_->transform().set_position(p.position);
        ghost_->transform().set_rotation(p.rotation);
    }
    GameObject* car = level->car.get();
    // Nothing is recorded while the clock stands, so waiting adds no poses.
    if (car && level->countTime && car->activeInHierarchy()) Record(level->timeLevel, car->transform());
}

void GhostRun::LateUpdate() {
    // The finish is booked by a timed step after Update; it is stored in the same frame, before
    // anything can end the scene.
    auto level = LevelController::Instance;
    if (!prepared_ || stored_ || !level || level->state() != LevelState::Finished) return;
    // Set before the attempt, so a failed write is not tried again in each following frame.
    stored_ = true;
    StoreIfBest();
}

void GhostRun::StoreIfBest() {
    auto level = LevelController::Instance;
    if (!level || recording_.poses.empty()) return;
    recording_.runTime = level->timeLevel;
    // A tie keeps the old ghost: against a best of 42.50, a run of 42.50 is dropped and one of
    // 42.49 is saved.
    if (best_ && best_->runTime <= recording_.runTime) return;
    const std::filesystem::path file = GhostTrack::FileFor(Paths::SaveDir(), levelId_);
    std::error_code ec;
    // The error code is not looked at, because a folder that could not be made shows up as a
    // failed write, which is logged.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    if (!WriteFileAtomically(file, recording_.Encode(), error)) {
        Debug::LogWarning(fmt::format("Ghost of level {} not saved: {}", levelId_, error));
        return;
    }
    Debug::Log(fmt::format("Ghost of level {} saved: {:.2f} s", levelId_, recording_.runTime));
}
