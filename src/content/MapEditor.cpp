/*
 * Turns key presses into edits of the level's pieces, which live as children of the controller's
 * level root rather than in a list of the editor's own. Update() reads the keys and refreshes the
 * texts, and LateUpdate() then places the camera and the markers. Placing, moving, turning or
 * deleting a piece, and loading the file, first store a snapshot of layout, cursor and selection;
 * undo and redo swap such snapshots between two stacks. The selection is a child index, so it is
 * clamped again whenever pieces go. A test drive runs on the same pieces, and the layout taken
 * before it is rebuilt on the way back.
 */
#include "content/MapEditor.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "camera/CameraController.h"
#include "content/MapCheck.h"
#include "content/MapGenerator.h"
#include "content/PieceShapes.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Templates.h"
#include "engine/ui/Image.h"
#include "level/GenMapController.h"
#include "level/MapWriter.h"
#include "vehicle/VehicleCamera.h"

using namespace engine;

namespace content {

namespace {

int authoringMap = 3;

// The editor's camera looks down on what is being worked on from behind and above.
constexpr Vector3 kEditorView{0.0f, 55.0f, -45.0f};
constexpr Color kPaletteIdle{0.1f, 0.12f, 0.16f, 0.75f};
constexpr Color kPaletteCurrent{0.95f, 0.55f, 0.1f, 0.95f};

// Rounds to the nearest multiple of step, so 14 with step 10 gives 10 and 16 gives 20. The step
// must not be zero.
float Snap(float value, float step) { return std::round(value / step) * step; }

// Heading in degrees from 0 up to 360, measured from +z towards +x: forward along +x gives 90, and
// along -x atan2 gives -90, which Repeat turns into 270. Pitch and roll are lost.
float YawOf(Quaternion q) {
    Vector3 f = q * Vector3::forward();
    return Mathf::Repeat(std::atan2(f.x, f.z) * Mathf::Rad2Deg, 360.0f);
}

bool Shift() { return Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift); }

}  // namespace

void SetAuthoringMap(int map) { authoringMap = map; }
int AuthoringMap() { return authoringMap; }

std::vector<std::string> MapEditor::Palette() {
    std::vector<std::string> out;
    for (const PieceShape& s : PieceShapes())
        if (IsRoadPiece(s)) out.emplace_back(s.name);
    for (const PieceShape& s : PieceShapes())
        if (!IsRoadPiece(s)) out.emplace_back(s.name);
    // The hazard list may name pieces that already came from the shapes, so only names not yet in
    // the list are added.
    for (const std::string& h : HazardPieces())
        if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
    // Only what the game can build.
    std::erase_if(out, [](const std::string& n) { return !Templates::Exists("GameItem/" + n); });
    return out;
}

// The selection is only an index, so -1 or a stale index gives nullptr here, and callers take that
// as "nothing selected". The pointer must not be used after the piece is destroyed.
Transform* MapEditor::Piece(int index) const {
    if (!controller || !controller->levelContainerRoot || index < 0) return nullptr;
    const auto& children = controller->levelContainerRoot->children();
    return index < static_cast<int>(children.size()) ? children[static_cast<size_t>(index)] : nullptr;
}

int MapEditor::pieceCount() const {
    if (!controller || !controller->levelContainerRoot) return 0;
    return static_cast<int>(controller->levelContainerRoot->children().size());
}

void MapEditor::SetStatus(std::string text) {
    status_ = std::move(text);
    Debug::Log("Map authoring: " + status_);
}

void MapEditor::Start() {
    palette_ = Palette();
    // The palette must never be empty: currentTemplate() indexes into it and SelectTemplate()
    // takes a remainder by its size.
    if (palette_.empty()) palette_.push_back("StartLine");
    // Without a controller started_ stays false, which keeps Update() and LateUpdate() from doing
    // anything.
    if (!controller) return;
    const int map = controller->level;
    const bool exists = std::filesystem::exists(MapFilePath(Paths::DataDir(), map));
    if (exists) {
        controller->PrepareLevel(map);
        controller->RemoveCar();
        // Go on from the end of the road.
        const std::vector<RoadStep> road = DrivingOrder(controller->CollectLayout());
        if (!road.empty()) {
            const RoadStep& last = road.back();
            cursor_ = last.pose.Apply(last.shape->exitPosition);
            // The heading at the end of the road is the last piece's own heading plus the turn it
            // makes: 270 and an exit yaw of 90 give 360, kept as 0.
            cursorYaw_ = Mathf::Repeat(last.pose.yaw + last.shape->exitYaw, 360.0f);
        }
        SetStatus(fmt::format("Map {} loaded: {} pieces", map, pieceCount()));
    } else {
        SetStatus(fmt::format("New map {}: place a StartLine first", map));
    }
    started_ = true;
    RefreshUi();
}

MapEditor::Snapshot MapEditor::Take() const { return {controller->CollectLayout(), cursor_, cursorYaw_, selected_}; }

// Restore() comes first because it rebuilds the pieces that the clamp counts. A piece whose
// template does not load is skipped there, so the stored selection could lie past the end; -1
// stays -1.
void MapEditor::Put(const Snapshot& s) {
    Restore(s.layout);
    cursor_ = s.cursor;
    cursorYaw_ = s.cursorYaw;
    selected_ = std::min(s.selected, pieceCount() - 1);
}

// Call this before the change, since it stores the state to return to. A new edit also drops the
// redo stack, whose snapshots follow from a state that has now been left.
void MapEditor::PushUndo() {
    undo_.push_back(Take());
    redo_.clear();
}

void MapEditor::Restore(const LevelData& layout) {
    Transform* root = controller->levelContainerRoot.get();
    if (!root) return;
    // The children are gathered in a list of their own first, because destroying them while
    // walking the root's children would change the list under the loop.
    std::vector<GameObject*> old;
    for (Transform* child : root->children()) old.push_back(&child->gameObject());
    for (GameObject* go : old) DestroyImmediate(go);
    for (const PieceData& p : layout.Pieces) {
        const Template* tpl = Templates::Load("GameItem/" + p.name.value_or(""));
        if (!tpl) continue;
        GameObject* go = Instantiate(*tpl, root);
        go->transform().set_localPosition(p.position);
        go->transform().set_localRotation(p.rotation);
    }
    selected_ = std::min(selected_, pieceCount() - 1);
}

void MapEditor::SelectTemplate(int index) {
    const int n = static_cast<int>(palette_.size());
    // The second remainder makes negative indices wrap too: with 30 templates, -1 gives -1, then
    // 29, and 30 gives 0.
    current_ = ((index % n) + n) % n;
    RefreshUi();
}

void MapEditor::Place() {
    const std::string& name = currentTemplate();
    const Template* tpl = Templates::Load("GameItem/" + name);
    if (!tpl || !controller->levelContainerRoot) return;
    // Stored only once the template and the root are known to be there, so a failed placement adds
    // no undo step and keeps the redo stack.
    PushUndo();
    GameObject* go = Instantiate(*tpl, controller->levelContainerRoot.get());
    go->transform().set_localPosition(cursor_);
    go->transform().set_localRotation(Quaternion::Euler(0, cursorYaw_, 0));
    selected_ = pieceCount() - 1;
    // A road piece hands the cursor on to its end.
    if (const PieceShape* shape = FindPieceShape(name); shape && IsRoadPiece(*shape)) {
        const TrackPose pose{cursor_, cursorYaw_};
        const Vector3 exit = pose.Apply(shape->exitPosition);
        // Rounding to a thousandth keeps small float errors from adding up over a long row of
        // pieces, each of which starts from the cursor the last one left.
        cursor_ = {Snap(exit.x, 0.001f), Snap(exit.y, 0.001f), Snap(exit.z, 0.001f)};
        cursorYaw_ = Mathf::Repeat(Snap(cursorYaw_ + shape->exitYaw, kFineTurn), 360.0f);
    }
    SetStatus(fmt::format("Placed {} ({} pieces)", name, pieceCount()));
}

void MapEditor::Move(Vector3 delta) {
    if (Transform* piece = Piece(selected_)) {
        PushUndo();
        // The grid step is read back from the larger part of delta, so delta needs an x or z part.
        // Both axes snap to it: a piece at x 12, z 3 moved by 10 along x ends at x 20, z 0. Height
        // is left alone.
        const float step = std::max(std::fabs(delta.x), std::fabs(delta.z));
        Vector3 p = piece->localPosition() + delta;
        piece->set_localPosition({Snap(p.x, step), p.y, Snap(p.z, step)});
        return;
    }
    const float step = std::max(std::fabs(delta.x), std::fabs(delta.z));
    cursor_ = cursor_ + delta;
    cursor_ = {Snap(cursor_.x, step), cursor_.y, Snap(cursor_.z, step)};
}

void MapEditor::Turn(float degrees) {
    if (Transform* piece = Piece(selected_)) {
        PushUndo();
        // Even a quarter turn snaps to the 15 degree raster: 350 plus 15 is 365, which rounds to
        // 360 and wraps to 0. The rotation is rebuilt from yaw alone, so any tilt is dropped.
        const float yaw = Mathf::Repeat(Snap(YawOf(piece->localRotation()) + degrees, kFineTurn), 360.0f);
        piece->set_localRotation(Quaternion::Euler(0, yaw, 0));
        return;
    }
    cursorYaw_ = Mathf::Repeat(Snap(cursorYaw_ + degrees, kFineTurn), 360.0f);
}

void MapEditor::SelectNext(int step) {
    const int n = pieceCount();
    if (n == 0) {
        selected_ = -1;
        return;
    }
    // One step past the last piece is "nothing selected": the arrows move the cursor again.
    int next = selected_ + step;
    if (next >= n) next = -1;
    // Stepping back from "nothing selected" gives -2, which wraps to the last piece; stepping back
    // from piece 0 gives -1 and clears the selection.
    if (next < -1) next = n - 1;
    selected_ = next;
}

void MapEditor::DeleteSelected() {
    Transform* piece = Piece(selected_);
    if (!piece) return;
    PushUndo();
    // The name is copied now because the status line needs it after the piece is gone.
    const std::string name = TemplateNameOf(piece->gameObject().name());
    // Deleting the road piece the cursor came from takes the cursor back to where it began.
    if (const PieceShape* shape = FindPieceShape(name); shape && IsRoadPiece(*shape)) {
        const TrackPose pose{piece->localPosition(), YawOf(piece->localRotation())};
        // The comparison has a tolerance because Place() rounded the cursor, so it seldom equals
        // the computed exit exactly.
        if (Vector3::Distance(pose.Apply(shape->exitPosition), cursor_) < 0.01f) {
            cursor_ = pose.position;
            cursorYaw_ = Mathf::Repeat(Snap(pose.yaw, kFineTurn), 360.0f);
        }
    }
    DestroyImmediate(&piece->gameObject());
    // The index now points at the piece that followed. After deleting the last of five, 4 becomes
    // 3; after deleting the only piece it becomes -1.
    selected_ = std::min(selected_, pieceCount() - 1);
    SetStatus(fmt::format("Deleted {} ({} pieces)", name, pieceCount()));
}

void MapEditor::Undo() {
    if (undo_.empty()) {
        SetStatus("Nothing to undo");
        return;
    }
    // The present state goes onto the other stack before Put() overwrites it; Redo() does the same
    // the other way round. PushUndo() would not do here, as it clears the redo stack.
    redo_.push_back(Take());
    Put(undo_.back());
    undo_.pop_back();
    SetStatus(fmt::format("Undone ({} pieces)", pieceCount()));
}

void MapEditor::Redo() {
    if (redo_.empty()) {
        SetStatus("Nothing to redo");
        return;
    }
    undo_.push_back(Take());
    Put(redo_.back());
    redo_.pop_back();
    SetStatus(fmt::format("Redone ({} pieces)", pieceCount()));
}

bool MapEditor::Save() {
    // A map no car can play is not written; the file keeps what it had.
    const MapReport report = CheckMap(SortPieces(controller->CollectLayout()));
    if (!report.ok()) {
        SetStatus("Not saved: " + report.faults.front());
        Debug::LogWarning("Map not saved: " + report.faults.front());
        return false;
    }
    const bool saved = controller->SaveLevel();
    status_ = controller->status();
    return saved;
}

void MapEditor::Load() {
    // Loading replaces the whole layout, so it is undone like any other edit. The cursor stays
    // where it is.
    PushUndo();
    controller->PrepareLevel(controller->level);
    controller->RemoveCar();
    selected_ = -1;
    SetStatus(fmt::format("Map {} loaded: {} pieces", controller->level, pieceCount()));
}

void MapEditor::StartDrive() {
    if (mode_ == Mode::Drive) return;
    // The start point of the laid-out start line.
    const Transform* start = nullptr;
    for (Transform* child : controller->levelContainerRoot->children())
        if (child->gameObject().CompareTag("StartLine"))
            for (Transform* point : child->children())
                if (point->gameObject().CompareTag("StartPoint")) start = point;
    if (!start) {
        SetStatus("No start line to drive from");
        return;
    }
    // Taken before the car is spawned and the run begins, so BackToEditing() can rebuild exactly
    // this layout. The undo stack is not touched by a drive.
    beforeDrive_ = controller->CollectLayout();
    mode_ = Mode::Drive;
    if (editorCanvas) editorCanvas->SetActive(false);
    if (cursorMarker) cursorMarker->SetActive(false);
    if (selectionMarker) selectionMarker->SetActive(false);
    controller->timeLevel = 0.0f;
    controller->SpawnCar(start->position());
    if (auto cameras = CameraController::Instance) cameras->SetCamera(CamMode::Follow);
    // The run starts a second after the car appears. The mode is checked again when the call comes
    // due, as the drive may have ended by then.
    Invoke([this] { if (controller && mode_ == Mode::Drive) controller->StartLevel(); }, 1.0f, "StartLevel");
    SetStatus("Test drive (Escape: back to editing)");
}

void MapEditor::BackToEditing() {
    if (mode_ != Mode::Drive) return;
    // Without this, leaving and starting again within the second would let the old call start the
    // new drive early.
    CancelInvoke("StartLevel");
    const std::string result = controller->status();
    controller->RemoveCar();
    // The drive picked up coins and passed checkpoints; the layout comes back as it was.
    Restore(beforeDrive_);
    // The follow camera has to stop, since LateUpdate() places the camera again once the mode is
    // Edit. It also brings the markers back.
    if (rig) rig->set_enabled(false);
    mode_ = Mode::Edit;
    if (editorCanvas) editorCanvas->SetActive(true);
    SetStatus(result.empty() ? "Back to editing" : "Back to editing. " + result);
}

void MapEditor::HandleKeys() {
    if (mode_ == Mode::Drive) {
        if (Input::GetKeyDown(KeyCode::Escape)) BackToEditing();
        return;
    }
    const bool fine = Shift();
    const float step = fine ? kFineGrid : kGrid;
    if (Input::GetKeyDown(KeyCode::Q)) SelectTemplate(current_ - 1);
    if (Input::GetKeyDown(KeyCode::E)) SelectTemplate(current_ + 1);
    if (Input::GetKeyDown(KeyCode::Return)) Place();
    if (Input::GetKeyDown(KeyCode::UpArrow)) Move({0, 0, step});
    if (Input::GetKeyDown(KeyCode::DownArrow)) Move({0, 0, -step});
    if (Input::GetKeyDown(KeyCode::RightArrow)) Move({step, 0, 0});
    if (Input::GetKeyDown(KeyCode::LeftArrow)) Move({-step, 0, 0});
    if (Input::GetKeyDown(KeyCode::R)) Turn(fine ? kFineTurn : kTurn);
    if (Input::GetKeyDown(KeyCode::Tab)) SelectNext(fine ? -1 : 1);
    if (Input::GetKeyDown(KeyCode::X) || Input::GetKeyDown(KeyCode::Backspace)) DeleteSelected();
    if (Input::GetKeyDown(KeyCode::Z)) Undo();
    if (Input::GetKeyDown(KeyCode::Y)) Redo();
    if (Input::GetKeyDown(KeyCode::F5)) Save();
    if (Input::GetKeyDown(KeyCode::F9)) Load();
    if (Input::GetKeyDown(KeyCode::T)) StartDrive();
}

void MapEditor::Update() {
    if (!started_ || !controller) return;
    HandleKeys();
    // The text is assigned directly because this condition stays true in the frames after the run
    // ends, and SetStatus() would log it each time.
    if (mode_ == Mode::Drive && !controller->status().empty() && controller->status() != status_ &&
        (controller->finished() || controller->crashed()))
        status_ = controller->status() + " (Escape: back to editing)";
    RefreshUi();
}

void MapEditor::RefreshUi() {
    for (size_t i = 0; i < paletteImages.size(); ++i)
        if (paletteImages[i]) paletteImages[i]->color = static_cast<int>(i) == current_ ? kPaletteCurrent : kPaletteIdle;
    if (statusText) statusText->text = status_;
    if (cursorText) {
        const Transform* piece = Piece(selected_);
        cursorText->text = fmt::format("{}  |  cursor {:.0f}, {:.0f}  {:.0f} deg  |  {}  |  {} pieces",
                                       currentTemplate(), cursor_.x, cursor_.z, cursorYaw_,
                                       piece ? "selected: " + TemplateNameOf(piece->gameObject().name()) : "no selection",
                                       pieceCount());
    }
}

void MapEditor::LateUpdate() {
    if (!started_ || mode_ != Mode::Edit) return;
    const Transform* piece = Piece(selected_);
    const Vector3 focus = piece ? piece->position() : cursor_;
    if (camera) {
        const Vector3 eye = focus + kEditorView;
        camera->transform().set_position(eye);
        camera->transform().set_rotation(Quaternion::LookRotation(focus - eye));
    }
    if (cursorMarker) {
        cursorMarker->SetActive(true);
        // Place() uses the cursor as a position local to the level root, here it is a world
        // position; the two agree only while the root stands unrotated and unscaled at the origin.
        cursorMarker->transform().set_position(cursor_);
        cursorMarker->transform().set_rotation(Quaternion::Euler(0, cursorYaw_, 0));
    }
    if (selectionMarker) {
        selectionMarker->SetActive(piece != nullptr);
        if (piece) selectionMarker->transform().set_position(piece->position() + Vector3(0, 8, 0));
    }
}

}  // namespace content
