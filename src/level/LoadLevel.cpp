/*
 * Turns a named map resource into placed game objects and reports where the car starts. Loading
 * parses the text into _data, instantiates the usable pieces in map order, then passes the coin
 * count to the level and lets the fail plane set itself up. Bad pieces are logged and skipped,
 * while an exception ends the load. SaveLevelInfo writes _data back out, so it depends on an
 * earlier load.
 */
#include "level/LoadLevel.h"

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Resources.h"
#include "engine/Templates.h"
#include "level/FailPlane.h"
#include "level/LevelController.h"

using namespace engine;

void LoadLevel::Start() {
    if (autoLoad) LoadLevelFromFile(_name);
}

// If reading or parsing throws, _data keeps the previous map. An exception also returns before the
// coin total and fail plane are updated, and pieces already placed stay under the root.
Vector3 LoadLevel::LoadLevelFromFile(const std::string& levelName) {
    const Vector3 none = Vector3::negativeInfinity();
    if (levelRoot) levelRoot->gameObject().isStatic = true;
    Vector3 start = none;
    bool found = false;
    int coins = 0;
    // Declared outside the try so the handler can name the piece being built; it is still empty if
    // the text itself failed.
    std::string lastName;
    loadError.clear();
    try {
        std::optional<std::string> text = Resources::LoadText("Level/" + levelName);
        if (!text) throw LevelFormatError("the map resource Level/" + levelName + " does not exist");
        _data = ParseLevelData(*text);
        int index = 0;
        for (const PieceData& piece : _data.Pieces) {
            // Raised before any skip, so the logged number is the piece's place in the map,
            // counted from 1.
            ++index;
            lastName = piece.name.value_or("");
            if (std::optional<std::string> problem = PieceRangeProblem(piece)) {
                // Never handed to the physics: one number far off the track breaks the whole world.
                Debug::LogWarning("Piece out of range : " + lastName + " (piece " + std::to_string(index) + ": " +
                                  *problem + ")");
                continue;
            }
            const Template* tpl = Templates::Load("GameItem/" + lastName);
            if (!tpl) {
                Debug::LogWarning("Piece not found : " + lastName);
                continue;
            }
            GameObject* go = Instantiate(*tpl, levelRoot.get());
            go->transform().set_localPosition(piece.position);
            go->transform().set_localRotation(piece.rotation);
            if (go->CompareTag("Coin")) {
                // Skipped pieces never get here, so the total holds only coins that are really on
                // the track.
                ++coins;
            } else if (go->CompareTag("StartLine")) {
                // A later start line with a start point wins over an earlier one.
                for (Transform* child : go->transform().children()) {
                    if (child->gameObject().CompareTag("StartPoint")) {
                        // A world position, valid only because the piece was placed and turned
                        // above.
                        start = child->position();
                        found = true;
                        break;
                    }
                }
            } else if (go->CompareTag("Untagged")) {
                // Only untagged pieces change; a tag set by the template is kept.
                go->set_tag("Road");
            }
            StartSequence(CheckPosition(go));
        }
    } catch (const std::exception& ex) {
        Debug::LogError(std::string("Error while loading level : ") + ex.what() + "  Piece :" + lastName);
        loadError = ex.what();
        return none;
    }
    if (auto level = LevelController::Instance) level->totalCoin = coins;
    if (auto plane = failPlane) plane->LoadFailPlane();
    // Such a map loads without a failure of its own, but no car can ever start on it.
    if (_data.Pieces.empty()) {
        loadError = "the map " + levelName + " has no pieces";
    } else if (!found) {
        // Also reached when the map has pieces but its start line was skipped above.
        loadError = "the map " + levelName + " has no start line with a start point";
    }
    if (!loadError.empty()) Debug::LogError("Level map cannot be played : " + loadError);
    return found ? start : none;
}

// The piece is taken by value so that the suspended sequence holds its own reference. A piece at z
// 50 puts the camera at z 40.
Sequence LoadLevel::CheckPosition(Ref<GameObject> piece) {
    // The camera visits each piece as it is placed and ends behind the last one.
    if (mainCam && piece) mainCam->transform().set_position(piece->transform().position() - Vector3(0, 0, 10));
    co_await EndOfFrame();
}

void LoadLevel::SaveLevelInfo() {
    std::filesystem::path file = Paths::DataDir() / "Level" / "Levelmap.xml";
    try {
        std::error_code ec;
        // With an error code given, a missing file does not throw.
        std::filesystem::remove(file, ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot create " + file.string());
        out << WriteLevelData(_data);
        // Closing flushes the buffer, so the check after it also catches a write that fails only
        // at the end.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + file.string());
    } catch (const std::exception& ex) {
        Debug::LogError(std::string("Error while saving level info : ") + ex.what());
    }
}
