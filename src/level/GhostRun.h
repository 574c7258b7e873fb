#pragma once
// The ghost of the best run. While a level is driven, the car's pose is sampled ten times a
// second of the run clock; when the level is finished faster than the ghost kept for it (or
// when there is none yet), the track is stored in the save folder, one small file per level,
// replaced in one step. Later attempts show a translucent copy of the car driving that run,
// in step with the run clock. A file that is damaged, of another level or of another format
// is ignored with one log line; the setting GhostSettings turns the ghost off.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

// The player's choice to see the ghost, kept in the preferences store beside the record.
struct GhostSettings {
    static constexpr const char* kKey = "kestrova.ghostCar";
    // On unless the player switched it off; a store that cannot be read counts as on.
    static bool Enabled();
    // Stores the choice. A store that refuses it is logged in one line and nothing changes
    // (false).
    static bool SetEnabled(bool on);
    // Counts the changes, so a level being played shows or hides its ghost at once.
    static int changes() { return changes_; }

private:
    static inline int changes_ = 0;
};

struct GhostPose {
    engine::Vector3 position;
    engine::Quaternion rotation;
};

// A recorded run: poses every `interval` seconds of the run clock from 0 on.
struct GhostTrack {
    static constexpr float kInterval = 0.1f;
    std::int32_t levelId = 0;
    std::int32_t carId = 1;
    float runTime = 0.0f;  // the run clock at the finish
    std::vector<GhostPose> poses;

    // The pose at `time` seconds of the run clock, between samples; the last one after the end.
    GhostPose At(float time) const;

    // The compact file form: a header, 20 bytes a pose, a checksum.
    std::string Encode() const;
    // Nothing, with the reason in `why`, for a file that is not a ghost of `levelId`.
    static std::optional<GhostTrack> Decode(std::string_view bytes, std::int32_t levelId, std::string& why);

    static std::filesystem::path FileFor(const std::filesystem::path& saveDir, std::int32_t levelId);
};

class GhostRun : public engine::Behaviour {
public:
    // Translucent and tinted, so it never reads as a second real car.
    static constexpr engine::Color kTint{0.55f, 0.8f, 1.0f, 0.35f};

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    const GhostTrack* shown() const { return best_ ? &*best_ : nullptr; }
    engine::GameObject* ghostCar() const { return ghost_.get(); }
    size_t recordedPoses() const { return recording_.poses.size(); }

private:
    void Record(float clock, const engine::Transform& car);
    void StoreIfBest();
    void BuildGhost();
    void ApplySetting();

    std::optional<GhostTrack> best_;
    GhostTrack recording_;
    engine::Ref<engine::GameObject> ghost_;
    bool prepared_ = false;
    bool stored_ = false;
    int settingSeen_ = 0;
    std::int32_t levelId_ = 0;
};
