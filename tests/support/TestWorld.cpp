/*
 * Gives one test a clean set of engine-wide state and takes it down again. The constructor resets
 * what earlier tests left, then points saves at a fresh temp folder and preferences at memory; the
 * folder is a member, so it is removed only after the destructor's body has run. The state is
 * global, so worlds have to follow one another, not overlap.
 */
#include "support/TestWorld.h"

#include <cmath>
#include <cstdlib>
#include <random>

#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "platform/AdNetwork.h"
#include "platform/MainThread.h"

namespace testing_support {

TestWorld::TestWorld() : saveDir_(std::make_unique<TempDir>()) {
    engine::Engine::Reset();
    platform::MainThreadDispatcher::Clear();
    // Ad networks keep their loads and shows across engine resets; every world starts with fresh ones.
    platform::AdNetworks::Reset();
    engine::Paths::SetSaveDir(saveDir_->path());
    engine::Prefs::OpenInMemory();
}

const std::filesystem::path& TestWorld::saveDir() const { return saveDir_->path(); }

TestWorld::~TestWorld() {
    engine::Engine::Reset();
    platform::MainThreadDispatcher::Clear();
    engine::Prefs::Close();
}

void TestWorld::Load(const std::string& sceneName) { engine::SceneManager::LoadSceneImmediate(sceneName); }

// As the game's session does: answers of services on other threads reach the game between frames.
void TestWorld::Frame(float dt) {
    platform::MainThreadDispatcher::Drain();
    engine::Engine::Tick(dt);
}

void TestWorld::Frames(int count, float dt) {
    for (int i = 0; i < count; ++i) Frame(dt);
}

void TestWorld::Step(float seconds, float dt) {
    // The small subtraction keeps float error from adding a frame: a quotient of 30.00001 gives 30
    // frames, not 31.
    int frames = static_cast<int>(std::ceil(seconds / dt - 1e-4f));
    Frames(frames, dt);
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // create_directory returns false for a folder that already exists, so a taken name leads to
    // another draw.
    for (;;) {
        path_ = base / ("kestrova-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path FixturesDir() {
    if (const char* env = std::getenv("KESTROVA_FIXTURES")) return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures";
}

}  // namespace testing_support
