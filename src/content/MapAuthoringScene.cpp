// The map authoring scene: the editor with its palette and status lines, the authoring
// controller with its loader and the container the pieces are laid out in (at the origin,
// unturned, so that world and map positions agree), a camera that is the editor's view and
// the chase camera of the test drive, and the driving HUD for the drive.

#include <fmt/format.h>

#include "camera/CameraController.h"
#include "content/LevelHud.h"
#include "content/MapEditor.h"
#include "content/Palette.h"
#include "content/PieceShapes.h"
#include "content/Primitives.h"
#include "content/Scenes.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "level/GenMapController.h"
#include "level/LoadLevel.h"
#include "vehicle/VehicleCamera.h"

using namespace engine;

namespace content {

namespace {

constexpr Color kPanel{0.0f, 0.0f, 0.0f, 0.45f};
constexpr Color kLabel{1.0f, 1.0f, 1.0f, 0.95f};
constexpr Color kMarker{1.0f, 0.55f, 0.1f};

// The label comes back without text: the caller either sets it at once or hands the reference to
// the editor or controller, which fills it in later. It takes no raycasts, so it never catches a
// pointer meant for the button it lies on.
Text& AddLabel(GameObject& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size, int fontSize,
               TextAnchor alignment) {
    GameObject* go = CreateUIObject(name, &parent.transform());
    go->GetComponent<RectTransform>()->SetFixed(anchor, size, position);
    auto* text = go->AddComponent<Text>();
    text->fontSize = fontSize;
    text->bold = true;
    text->color = kLabel;
    text->alignment = alignment;
    text->raycastTarget = false;
    return *text;
}

// A dark backing for the labels and buttons. As it takes no raycasts, a click on the panel is not
// stopped by it.
Image& AddPanel(GameObject& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size) {
    GameObject* go = CreateUIObject(name, &parent.transform());
    go->GetComponent<RectTransform>()->SetFixed(anchor, size, position);
    auto* image = go->AddComponent<Image>();
    image->shape = ImageShape::Rectangle;
    image->color = kPanel;
    image->cornerRadius = 14.0f;
    image->raycastTarget = false;
    return *image;
}

// Besides building the canvas, this fills in the pointers through which the other two objects
// write to it: `paletteImages`, `statusText` and `cursorText` of the editor, and `txtLevel` of the
// controller. Both must therefore exist before the call, and those pointers are good only while
// the canvas lives.
GameObject& BuildEditorCanvas(MapEditor& editor, GenMapController& controller) {
    GameObject* canvasObject = CreateUIObject("EditorCanvas", nullptr);
    canvasObject->AddComponent<Canvas>()->sortingOrder = 5;

    // The palette down the left side: one button per piece template.
    const std::vector<std::string> palette = MapEditor::Palette();
    // Rows are 46 high until the column would pass 900, then they shrink to fit: 15 pieces keep
    // 46, 30 pieces get 900 / 30 = 30. The lower bound of 1 avoids a division by zero when the
    // palette is empty.
    const float row = std::min(46.0f, 900.0f / static_cast<float>(std::max<size_t>(palette.size(), 1)));
    AddPanel(*canvasObject, "PalettePanel", {0, 1}, {150, -100 - row * static_cast<float>(palette.size()) * 0.5f},
             {280, row * static_cast<float>(palette.size()) + 20});
    for (size_t i = 0; i < palette.size(); ++i) {
        GameObject* go = CreateUIObject("Palette " + palette[i], &canvasObject->transform());
        // The centre of row i lies i + 0.5 rows below -110. With rows of 45 the first two buttons
        // sit at -132.5 and -177.5, and a height of 39 leaves a gap of 6 between them.
        go->GetComponent<RectTransform>()->SetFixed({0, 1}, {260, row - 6}, {150, -110 - row * (static_cast<float>(i) + 0.5f)});
        auto* image = go->AddComponent<Image>();
        image->shape = ImageShape::Rectangle;
        image->cornerRadius = 8.0f;
        auto* button = go->AddComponent<Button>();
        const int index = static_cast<int>(i);
        // The callback outlives this loop, so it holds its own copies of the index and of a `Ref`
        // to the editor, which it tests before each use. Capturing `i` or `editor` by reference
        // would dangle.
        Ref<MapEditor> target = &editor;
        button->onClick.Add([target, index] {
            if (target) target->SelectTemplate(index);
        });
        GameObject* label = CreateUIObject("Label", &go->transform());
        label->GetComponent<RectTransform>()->SetStretch();
        auto* text = label->AddComponent<Text>();
        text->text = palette[i];
        // Follows the row height, so names shrink with their buttons: 23 for a row of 46, 15 for a
        // row of 30.
        text->fontSize = static_cast<int>(row * 0.5f);
        text->color = kLabel;
        text->raycastTarget = false;
        // Appended in palette order, so an image's place in the list equals the index its button
        // passes to `SelectTemplate`. Skipping or reordering entries here would break that match.
        editor.paletteImages.emplace_back(image);
    }

    AddPanel(*canvasObject, "TopPanel", {0.5f, 1}, {140, -55}, {1560, 90});
    // The level label belongs to the controller, while the status and cursor lines belong to the
    // editor.
    controller.txtLevel = &AddLabel(*canvasObject, "TxtLevel", {0, 1}, {450, -55}, {260, 80}, 44, TextAnchor::MiddleLeft);
    editor.statusText = &AddLabel(*canvasObject, "Status", {0.5f, 1}, {260, -55}, {1250, 80}, 32, TextAnchor::MiddleLeft);
    AddPanel(*canvasObject, "BottomPanel", {0.5f, 0}, {140, 80}, {1560, 130});
    editor.cursorText = &AddLabel(*canvasObject, "Cursor", {0.5f, 0}, {140, 110}, {1520, 50}, 30, TextAnchor::MiddleLeft);
    // Fixed text, so no pointer to it is kept. The degree sign is written as its two UTF-8 bytes;
    // the character right after it must not be a hex digit, or it would become part of the escape.
    AddLabel(*canvasObject, "Keys", {0.5f, 0}, {140, 50}, {1520, 50}, 24, TextAnchor::MiddleLeft).text =
        "Q/E piece   Enter place   arrows move (Shift: 1 m)   R turn (Shift: 15\xC2\xB0)   Tab select   X delete   "
        "Z undo   Y redo   F5 save   F9 load   T test drive   Esc edit";
    return *canvasObject;
}

// The markers are objects in the world, not parts of the canvas, and the editor receives a pointer
// to each.
void BuildMarkers(MapEditor& editor) {
    // Where the next piece goes and which way it faces.
    GameObject* cursor = GameObject::Create("CursorMarker");
    AddBlock(*cursor, "Bar", {kRoadWidth, 0.3f, 0.6f}, {0, 0.4f, 0}, Glow(kMarker, 0.9f));
    // Four long and centred 2 ahead, so it runs from the bar forward and shows the heading.
    AddBlock(*cursor, "Arrow", {0.6f, 0.3f, 4.0f}, {0, 0.4f, 2.0f}, Glow(kMarker, 0.9f));
    editor.cursorMarker = cursor;
    GameObject* selection = GameObject::Create("SelectionMarker");
    AddMesh(*selection, "Ring", Mesh::Torus(2.5f, 0.35f, 24, 8), Glow(Color{0.3f, 0.9f, 1.0f}, 0.9f));
    // Five tall and centred 3 below the ring, so it reaches from 0.5 to 5.5 beneath it, down
    // towards the selected piece.
    AddBlock(*selection, "Pointer", {0.5f, 5.0f, 0.5f}, {0, -3.0f, 0}, Glow(Color{0.3f, 0.9f, 1.0f}, 0.9f));
    // Hidden at first, as nothing is selected when the scene opens.
    selection->SetActive(false);
    editor.selectionMarker = selection;
}

}  // namespace

// The order matters: the HUD needs the camera's rig, the controller needs the HUD and the
// container, and the editor needs all of them, so it is wired up last.
void BuildMapAuthoringScene(Scene&) {
    RenderSettings::ambientLight = Color{0.45f, 0.47f, 0.55f, 1.0f};
    RenderSettings::skyTop = Color{0.22f, 0.42f, 0.85f, 1.0f};
    RenderSettings::skyHorizon = Color{0.75f, 0.85f, 0.95f, 1.0f};
    RenderSettings::fog = true;
    // Takes the horizon colour as it is now, as the camera's background does below, so
    // `skyHorizon` has to be set before both.
    RenderSettings::fogColor = RenderSettings::skyHorizon;
    RenderSettings::fogStart = 300.0f;
    RenderSettings::fogEnd = 1200.0f;

    GameObject::Create("EventSystem")->AddComponent<EventSystem>();

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->set_tag("MainCamera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->fieldOfView = 60.0f;
    camera->farClipPlane = 2000.0f;
    camera->backgroundColor = RenderSettings::skyHorizon;
    auto* rig = cameraObject->AddComponent<VehicleCamera>();
    cameraObject->AddComponent<CameraController>();
    // The editor places the camera until a test drive hands it to the chase view.
    rig->set_enabled(false);

    GameObject* ground = GameObject::Create("Ground");
    ground->transform().set_position({0, -60, 0});
    // The plane reaches 3000 from the origin while fog is complete at 1200, so its edge stays out
    // of sight from anywhere near the track. It lies 60 down to leave room for pieces below height
    // zero.
    ground->AddComponent<MeshRenderer>(Mesh::Plane(6000, 6000), Paint(palette::kGround))->castShadows = false;
    GameObject* sun = GameObject::Create("Directional Light");
    sun->transform().set_rotation(Quaternion::Euler(50, -30, 0));
    sun->AddComponent<Light>()->intensity = 1.1f;

    GameObject& hud = BuildLevelHud(rig);

    GameObject* controllerObject = GameObject::Create("GenMapController");
    GameObject* container = GameObject::Create("LevelContainer", &controllerObject->transform());
    auto* loader = controllerObject->AddComponent<LoadLevel>();
    // The loader and the controller must get the same container, so that both work on one set of
    // pieces.
    loader->levelRoot = &container->transform();
    auto* controller = controllerObject->AddComponent<GenMapController>();
    controller->levelContainerRoot = &container->transform();
    controller->HUDCanvas = &hud;
    controller->level = AuthoringMap();
    // The scene opens for editing; a drive begins only on request.
    controller->driveOnStart = false;
    auto* editor = controllerObject->AddComponent<MapEditor>();
    editor->controller = controller;
    editor->camera = camera;
    editor->rig = rig;
    editor->editorCanvas = &BuildEditorCanvas(*editor, *controller);
    BuildMarkers(*editor);
}

}  // namespace content
