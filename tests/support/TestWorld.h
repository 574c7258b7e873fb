#pragma once
// A headless world for tests: a clean engine, an in-memory preferences store, fixed frames.
//
//   TestWorld w;
//   auto* go = engine::GameObject::Create("Car");
//   w.Step(1.5f);

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace testing_support {

class TempDir;

// Every test world has its own empty save folder, so nothing a test saves or logs reaches the
// developer's own save folder.
class TestWorld {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    TestWorld();
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // Loads a registered scene now.
    void Load(const std::string& sceneName);
    // One frame as the game runs it: posted service answers first, then the engine's tick.
    void Frame(float dt = kFrame);
    void Frames(int count, float dt = kFrame);
    // Runs whole frames until at least `seconds` of real time have passed.
    void Step(float seconds, float dt = kFrame);

    const std::filesystem::path& saveDir() const;

private:
    std::unique_ptr<TempDir> saveDir_;
};

// A fresh empty folder under the system temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Folder of committed test fixtures (tests/fixtures).
std::filesystem::path FixturesDir();

}  // namespace testing_support
