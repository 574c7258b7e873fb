/*
 * Turns a laid out scene into a map file and a map file into a test drive. PrepareLevel empties
 * the container, loads the pieces and hands the start point to SpawnCar, which places the car and
 * notes what WatchTrack will need. StartLevel then opens the run by setting checkCrash and
 * countTime. From there WatchTrack looks for a finish or a fall in each physics step and
 * TestDriveContact reports hits, until checkCrash is cleared.
 */
#include "level/GenMapController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "camera/CameraController.h"
#include "driving/HUDInput.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "level/FinishPoint.h"
#include "level/LoadLevel.h"
#include "level/MapWriter.h"
#include "level/Obstacle.h"
#include "physics/Collision.h"
#include "physics/Rigidbody.h"
#include "vehicle/VehicleController.h"

using namespace engine;

namespace {

// The test car, always the same one whatever the player owns.
constexpr const char* kTestCar = "Car/The_Bandit";
constexpr Vector3 kSpawnLift{0.0f, 0.2f, 0.0f};
constexpr float kStartDelay = 1.0f;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// Rides on the test car: what the obstacles and accidents would tell the level session, it
// tells the authoring controller.
class TestDriveContact : public Behaviour {
public:
    // The Obstacle component may sit higher up than the object that was struck, so its parents are
    // searched too, while the tag is read from the struck object itself. Hits outside a run are
    // dropped by CrashCar.
    void OnCollisionEnter(const Collision& collision) override {
        GameObject* other = collision.gameObject;
        if (!other) return;
        if (other->GetComponentInParent<Obstacle>() || other->CompareTag("Accident"))
            if (auto controller = GenMapController::Instance) controller->CrashCar();
    }
};

}  // namespace

void GenMapController::Awake() { Instance = this; }

void GenMapController::OnDestroy() {
    // Another controller may have taken the slot since, and its entry must stay.
    if (Instance.get() == this) Instance.reset();
}

void GenMapController::Start() {
    if (txtLevel) txtLevel->text = "LEVEL " + std::to_string(level);
    if (!driveOnStart) return;
    PrepareLevel(level);
    StartSequence(StartAfterLoad());
}

Sequence GenMapController::StartAfterLoad() {
    co_await Wait(kStartDelay);
    StartLevel();
}

void GenMapController::Update() {
    if (countTime) timeLevel += Time::deltaTime;
}

void GenMapController::FixedUpdate() { WatchTrack(); }

void GenMapController::WatchTrack() {
    // This flag gates the whole watch. A crash, a finish or a pause clears it, so one run is not
    // ended twice.
    if (!checkCrash || !car) return;
    for (const Ref<FinishPoint>& line : finishLines_)
        if (line && line->isReached()) {
            FinishLevel();
            return;
        }
    // With the lowest piece at -2, the car counts as fallen below -37.
    if (car->transform().position().y < lowestRoad_ - kFallDepth) {
        // CrashCar has to come first: FailLevel pauses the car, which clears checkCrash, and
        // CrashCar would then return without recording the crash.
        CrashCar();
        FailLevel(FAIL_TYPE::OUT_OF_ROAD);
    }
}

LevelData GenMapController::CollectLayout() const {
    LevelData data;
    if (!levelContainerRoot) return data;
    for (Transform* child : levelContainerRoot->children()) {
        GameObject& go = child->gameObject();
        if (go.isDestroyPending()) continue;
        PieceData piece;
        piece.position = child->position();
        piece.rotation = child->rotation();
        piece.name = TemplateNameOf(go.name());
        piece.transitTime = 0.0f;
        std::string failure;
        if (piece.name->empty())
            failure = fmt::format("the object '{}' has no template name", go.name());
        else if (!Finite(piece.position) || !Finite(piece.rotation))
            failure = fmt::format("{} has a position or rotation that is not a number", *piece.name);
        if (!failure.empty()) {
            // The pieces before it are still written.
            Debug::LogError("error when save map: " + failure);
            break;
        }
        data.Pieces.push_back(std::move(piece));
    }
    return data;
}

bool GenMapController::SaveLevel() {
    const LevelData data = SortPieces(CollectLayout());
    const std::filesystem::path file = MapFilePath(Paths::DataDir(), level);
    std::string error;
    if (!SaveMapFile(data, file, error)) {
        status_ = "Map not saved: " + error;
        Debug::LogError(status_);
        return false;
    }
    status_ = fmt::format("Map saved: {} ({} pieces)", file.string(), data.Pieces.size());
    Debug::Log(status_);
    return true;
}

void GenMapController::PrepareLevel(int _level) {
    level = _level;
    if (txtLevel) txtLevel->text = "LEVEL " + std::to_string(level);
    timeLevel = 0.0f;
    countTime = false;
    RemoveCar();
    if (levelContainerRoot) {
        // The map replaces whatever was laid out.
        std::vector<GameObject*> old;
        // The children are gathered before the first is destroyed, because destroying them at once
        // changes the list being walked. They are gone before the loader adds the new pieces.
        for (Transform* child : levelContainerRoot->children()) old.push_back(&child->gameObject());
        for (GameObject* go : old) DestroyImmediate(go);
    }
    auto* loader = GetComponent<LoadLevel>();
    startPointPos = loader ? loader->LoadLevelFromFile("Level" + std::to_string(_level)) : Vector3::negativeInfinity();
    // An infinite x stands for no start point, as when there is no loader. No car is placed then,
    // and WatchTrack has nothing to do.
    if (!std::isinf(startPointPos.x)) SpawnCar(startPointPos);
}

void GenMapController::SpawnCar(Vector3 position) {
    const Template* tpl = Templates::Load(kTestCar);
    if (!tpl) {
        Debug::LogError(std::string("Car not found : ") + kTestCar);
        return;
    }
    // The old car goes only once the template is known to exist, so a failed load leaves the
    // present car in place.
    RemoveCar();
    GameObject* spawned = Instantiate(*tpl, position + kSpawnLift, transform().localRotation());
    spawned->AddComponent<TestDriveContact>();
    car = spawned;
    if (HUDCanvas)
        if (auto* driving = HUDCanvas->GetComponentInChildren<HUDInput>(true)) driving->InitCar(spawned);
    if (auto cameras = CameraController::Instance) cameras->SetTarget(spawned);
    // What the drive watches: the finish lines of the track and how low its road goes.
    finishLines_.clear();
    // Starting from the spawn height gives a usable limit even when the container has no children.
    // Below, only the origins of its direct children count, not the parts inside a piece.
    lowestRoad_ = position.y;
    if (levelContainerRoot) {
        for (FinishPoint* f : levelContainerRoot->gameObject().GetComponentsInChildren<FinishPoint>(true))
            finishLines_.emplace_back(f);
        for (Transform* child : levelContainerRoot->children()) lowestRoad_ = std::min(lowestRoad_, child->position().y);
    }
    finished_ = crashed_ = false;
}

void GenMapController::StartLevel() {
    if (HUDCanvas) HUDCanvas->SetActive(true);
    checkCrash = true;
    // The test drive's clock runs from the release of the car.
    countTime = true;
}

void GenMapController::CrashCar() {
    // Several contacts may arrive for one crash; the first clears the flag and the others stop
    // here, so the reported time is that of the first.
    if (!checkCrash) return;
    checkCrash = false;
    if (HUDCanvas) HUDCanvas->SetActive(false);
    countTime = false;
    crashed_ = true;
    status_ = fmt::format("Crash after {:.2f} s", timeLevel);
    Debug::Log("crash");
}

void GenMapController::FailLevel(FAIL_TYPE type) {
    failType = type;
    PauseCar(true);
    Debug::Log("fail level");
}

// Clock and watch follow the pause together: resuming turns both on, whatever they were before.
void GenMapController::PauseCar(bool pause) {
    if (car) {
        if (auto* body = car->GetComponent<Rigidbody>()) body->set_isKinematic(pause);
        if (auto* vehicle = car->GetComponent<VehicleController>()) vehicle->set_paused(pause);
    }
    countTime = !pause;
    checkCrash = !pause;
}

void GenMapController::FinishLevel() {
    // Pausing also clears checkCrash, so the next physics step does not report the same finish
    // again.
    PauseCar(true);
    finished_ = true;
    status_ = fmt::format("Finish in {:.2f} s", timeLevel);
    Debug::Log("Finish level");
}

void GenMapController::RemoveCar() {
    if (car) Destroy(car.get());
    // The reference is dropped right away, so nothing here uses the car even if its destruction is
    // carried out later.
    car.reset();
    if (HUDCanvas) HUDCanvas->SetActive(false);
    countTime = false;
    checkCrash = false;
    finishLines_.clear();
}
