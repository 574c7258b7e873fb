#pragma once
// The editor of the map authoring scene: a palette of every piece template, a cursor on a
// 10 m grid (1 m with Shift) turning in quarter turns (15 degrees with Shift), placing, moving,
// turning and deleting pieces, undo and redo, loading a map, saving it through the authoring
// controller, and a test drive from the start line and back to editing where it was.
//
// Keys: Q / E previous / next piece, Return place, arrows move the selection (or the cursor),
// R turn, Tab / Shift+Tab select, X or Backspace delete, Z undo, Y redo, F5 save, F9 load the
// map from its file, T test drive, Escape back to editing. A road piece placed at the cursor
// moves the cursor to its end, so Return after Return lays a road.

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/ui/Text.h"
#include "level/LevelData.h"

class GenMapController;
namespace engine {
class VehicleCamera;
class Button;
class Image;
}

namespace content {

// The map number the authoring scene opens (kestrova --scene MapAuthoring --map N).
void SetAuthoringMap(int map);
int AuthoringMap();

class MapEditor : public engine::Behaviour {
public:
    static constexpr float kGrid = 10.0f;
    static constexpr float kFineGrid = 1.0f;
    static constexpr float kTurn = 90.0f;
    static constexpr float kFineTurn = 15.0f;

    enum class Mode { Edit, Drive };

    engine::Ref<GenMapController> controller;
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::VehicleCamera> rig;
    engine::Ref<engine::GameObject> editorCanvas;
    engine::Ref<engine::Text> statusText;
    engine::Ref<engine::Text> cursorText;
    engine::Ref<engine::GameObject> cursorMarker;
    engine::Ref<engine::GameObject> selectionMarker;
    std::vector<engine::Ref<engine::Image>> paletteImages;

    // Every piece a map can hold, road pieces first.
    static std::vector<std::string> Palette();

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // The editing operations, one per key.
    void SelectTemplate(int index);
    void Place();
    void Move(engine::Vector3 delta);
    void Turn(float degrees);
    void SelectNext(int step);
    void DeleteSelected();
    void Undo();
    void Redo();
    bool Save();
    void Load();
    void StartDrive();
    void BackToEditing();

    Mode mode() const { return mode_; }
    int pieceCount() const;
    int selected() const { return selected_; }
    const std::string& currentTemplate() const { return palette_[static_cast<size_t>(current_)]; }
    engine::Vector3 cursor() const { return cursor_; }
    float cursorYaw() const { return cursorYaw_; }
    const std::string& status() const { return status_; }

private:
    void PushUndo();
    void Restore(const LevelData& layout);
    engine::Transform* Piece(int index) const;
    void SetStatus(std::string text);
    void RefreshUi();
    void HandleKeys();

    std::vector<std::string> palette_;
    int current_ = 0;
    Mode mode_ = Mode::Edit;
    engine::Vector3 cursor_;
    float cursorYaw_ = 0.0f;
    int selected_ = -1;
    // An edit undone puts back the layout, the cursor and the selection as they were.
    struct Snapshot {
        LevelData layout;
        engine::Vector3 cursor;
        float cursorYaw = 0.0f;
        int selected = -1;
    };
    Snapshot Take() const;
    void Put(const Snapshot& s);
    std::vector<Snapshot> undo_;
    std::vector<Snapshot> redo_;
    LevelData beforeDrive_;
    std::string status_;
    bool started_ = false;
};

}  // namespace content
