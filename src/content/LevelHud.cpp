#include "content/LevelHud.h"

#include <string>

#include "content/NitroHud.h"
#include "driving/BrakeButton.h"
#include "driving/HUDButton.h"
#include "driving/HUDInput.h"
#include "driving/HUDPosition.h"
#include "driving/HUDSteering.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/HUDButtonScreen.h"
#include "vehicle/VehicleCamera.h"

using namespace engine;

namespace content {

namespace {

struct ControlLook {
    const char* name;
    const char* label;
    Vector2 anchor;    // screen corner the control hangs from
    Vector2 position;  // from that corner, reference pixels
    float size;
    Color color;
};

constexpr Color kReleased{1.0f, 1.0f, 1.0f, 0.28f};
constexpr Color kLabel{1.0f, 1.0f, 1.0f, 0.92f};

Image& AddImage(GameObject& go, Color color, ImageShape shape = ImageShape::Ellipse) {
    auto* image = go.AddComponent<Image>();
    image->shape = shape;
    image->color = color;
    return *image;
}

// A round touch control: the released look, the pressed look over it, and its label.
template <class ButtonType>
ButtonType& AddTouchButton(GameObject& group, const ControlLook& look) {
    GameObject* go = CreateUIObject(look.name, &group.transform());
    auto& rect = *go->GetComponent<RectTransform>();
    rect.SetFixed(look.anchor, {look.size, look.size}, look.position);
    // The control's own disc takes the finger; its pictures only show the state.
    AddImage(*go, Color{0, 0, 0, 0.15f});
    go->AddComponent<Button>()->normalColor = Color::white();

    GameObject* released = CreateUIObject("ImgRelease", &go->transform());
    released->GetComponent<RectTransform>()->SetStretch();
    AddImage(*released, Color{look.color.r, look.color.g, look.color.b, kReleased.a}).raycastTarget = false;
    GameObject* pressed = CreateUIObject("ImgPress", &go->transform());
    pressed->GetComponent<RectTransform>()->SetStretch();
    AddImage(*pressed, Color{look.color.r, look.color.g, look.color.b, 0.75f}).raycastTarget = false;
    pressed->SetActive(false);

    GameObject* label = CreateUIObject("Label", &go->transform());
    label->GetComponent<RectTransform>()->SetStretch();
    auto* text = label->AddComponent<Text>();
    text->text = look.label;
    text->fontSize = static_cast<int>(look.size * 0.24f);
    text->bold = true;
    text->color = kLabel;
    text->raycastTarget = false;

    auto* button = go->AddComponent<ButtonType>();
    button->ImgPress = pressed;
    button->ImgRelease = released;
    return *button;
}

HUDSteering& AddSteeringWheel(GameObject& group) {
    GameObject* go = CreateUIObject("SteeringWheel", &group.transform());
    go->GetComponent<RectTransform>()->SetFixed({0, 0}, {420, 420}, {300, 290});
    AddImage(*go, Color{0.1f, 0.1f, 0.12f, 0.45f});
    go->AddComponent<CanvasGroup>();
    go->AddComponent<EventTrigger>();
    // A hub and a mark at the top show how far the wheel is turned.
    GameObject* hub = CreateUIObject("Hub", &go->transform());
    hub->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {150, 150});
    AddImage(*hub, Color{0.85f, 0.85f, 0.9f, 0.5f}).raycastTarget = false;
    GameObject* mark = CreateUIObject("TopMark", &go->transform());
    mark->GetComponent<RectTransform>()->SetFixed({0.5f, 1.0f}, {40, 70}, {0, -40});
    AddImage(*mark, Color{1.0f, 0.5f, 0.1f, 0.85f}, ImageShape::Rectangle).raycastTarget = false;
    return *go->AddComponent<HUDSteering>();
}

// A label hanging from the top of the screen.
Text& AddTopLabel(GameObject& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size, int fontSize,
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

// The level number at the top left and the remaining time, "01:23.456", at the top centre.
void AddTimeDisplay(GameObject& canvasObject) {
    auto* hud = canvasObject.AddComponent<HUDButtonScreen>();
    GameObject* panel = CreateUIObject("TimePanel", &canvasObject.transform());
    panel->GetComponent<RectTransform>()->SetFixed({0.5f, 1.0f}, {440, 110}, {0, -75});
    AddImage(*panel, Color{0, 0, 0, 0.35f}, ImageShape::Rectangle).cornerRadius = 24.0f;
    hud->TimeLabelMinutes = &AddTopLabel(*panel, "Minutes", {0.5f, 0.5f}, {-130, 0}, {110, 90}, 64, TextAnchor::MiddleCenter);
    AddTopLabel(*panel, "MinutesSep", {0.5f, 0.5f}, {-70, 0}, {30, 90}, 64, TextAnchor::MiddleCenter).text = ":";
    hud->TimeLabelSeconds = &AddTopLabel(*panel, "Seconds", {0.5f, 0.5f}, {-10, 0}, {110, 90}, 64, TextAnchor::MiddleCenter);
    AddTopLabel(*panel, "SecondsSep", {0.5f, 0.5f}, {50, 0}, {30, 90}, 64, TextAnchor::MiddleCenter).text = ".";
    hud->TimeLabelMiliseconds = &AddTopLabel(*panel, "Miliseconds", {0.5f, 0.5f}, {125, 0}, {130, 90}, 52, TextAnchor::MiddleCenter);
    hud->LevelLabel = &AddTopLabel(canvasObject, "LevelLabel", {0.0f, 1.0f}, {200, -70}, {340, 80}, 48, TextAnchor::MiddleLeft);
}

}  // namespace

GameObject& BuildLevelHud(VehicleCamera* rig) {
    GameObject* canvasObject = CreateUIObject("HUDCanvas", nullptr);
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->sortingOrder = 10;

    GameObject* group = CreateUIObject("ControlGroup", &canvasObject->transform());
    group->GetComponent<RectTransform>()->SetStretch();

    // Steering on the left, pedals and nitro on the right: thumbs rest on the lower corners.
    const ControlLook left{"LeftButton", "<", {0, 0}, {170, 170}, 220, {0.3f, 0.6f, 1.0f}};
    const ControlLook right{"RightButton", ">", {0, 0}, {420, 170}, 220, {0.3f, 0.6f, 1.0f}};
    const ControlLook gas{"GasButton", "GAS", {1, 0}, {-180, 190}, 250, {0.2f, 0.9f, 0.3f}};
    const ControlLook brake{"BrakeButton", "BRAKE", {1, 0}, {-440, 150}, 210, {1.0f, 0.25f, 0.2f}};
    const ControlLook nitro{"NitroButton", "NOS", {1, 0}, {-190, 450}, 180, {0.2f, 0.8f, 1.0f}};

    auto* input = canvasObject->AddComponent<HUDInput>();
    input->leftButton = &AddTouchButton<HUDButton>(*group, left);
    input->rightButton = &AddTouchButton<HUDButton>(*group, right);
    input->gasButton = &AddTouchButton<HUDButton>(*group, gas);
    input->brakeButton = &AddTouchButton<BrakeButton>(*group, brake);
    input->NOSButton = &AddTouchButton<HUDButton>(*group, nitro);
    input->steeringWheel = &AddSteeringWheel(*group);
    input->_camera = rig;

    canvasObject->AddComponent<HUDPosition>()->ControlGroup = group;
    AddTimeDisplay(*canvasObject);
    AddNitroTank(*input->NOSButton, canvasObject->GetComponent<HUDButtonScreen>());
    canvasObject->SetActive(false);
    return *canvasObject;
}

}  // namespace content
