#pragma once
// Builds the track of a level from its map: every piece is instantiated under the level root,
// the start position is found, the coins are counted, plain pieces are tagged "Road" and the
// fail plane is placed under the lowest road.

#include <string>

#include "engine/Object.h"
#include "engine/Sequence.h"
#include "level/LevelData.h"

class FailPlane;

class LoadLevel : public engine::Component {
public:
    LevelData _data;
    engine::Ref<engine::Transform> levelRoot;
    engine::Ref<FailPlane> failPlane;
    engine::Ref<engine::GameObject> mainCam;
    bool autoLoad = false;
    std::string _name = "Levelmap";
    // Why the last map read cannot be played (missing, unreadable, no pieces, no start point);
    // empty when it gave a start position.
    std::string loadError;

    void Start() override;

    // The start position in world space, or all components negative infinity when the map
    // has no start point or could not be loaded.
    engine::Vector3 LoadLevelFromFile(const std::string& levelName);
    // Writes the last map read to Level/Levelmap.xml in the data folder.
    void SaveLevelInfo();

private:
    engine::Sequence CheckPosition(engine::Ref<engine::GameObject> piece);
};
