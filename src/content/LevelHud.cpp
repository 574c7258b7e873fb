/*
 * Assembles the in-level HUD canvas in code: touch controls, timer, coin counter, boost buttons
 * and pause. BuildLevelHud creates the canvas and a control group, then helpers attach the
 * children and hand back references, which are stored in the fields of HUDInput and
 * HUDButtonScreen. Order matters near the end, because the nitro tank is attached using both the
 * nitro button and the HUDButtonScreen that AddTimeDisplay puts on the canvas. The finished canvas
 * is returned switched off, so the caller has to activate it.
 */
#include "content/LevelHud.h"

#include <string>

#include "content/NitroHud.h"
#include "driving/BrakeButton.h"
#include "driving/HUDButton.h"
#include "driving/HUDInput.h"
#include "driving/HUDPosition.h"
#include "driving/HUDSteering.h"
#include "engine/Animation.h"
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
    // Both strings are held as bare pointers, so whatever they point to must outlive the struct;
    // the looks below use literals.
    const char* name;
    const char* label;
    Vector2 anchor;    // screen corner the control hangs from
    Vector2 position;  // from that corner, reference pixels
    // Width and height of the control alike; the label's font size is derived from it too.
    float size;
    // Only red, green and blue are used. AddTouchButton replaces the alpha with kReleasedAlpha or
    // kPressedAlpha, which is why the looks below leave it out.
    Color color;
};

// The timer clips rest on this colour and fade back to it, so changing it here keeps the labels
// and their animations in step.
constexpr Color kLabel{1.0f, 1.0f, 1.0f, 0.95f};
// A dark, nearly opaque base under every control: it reads the same over sky, road or grass.
constexpr Color kControlBase{0.06f, 0.08f, 0.12f, 0.78f};
// The same tint is used for both states of a control; only these two opacities tell a held button
// from a free one.
constexpr float kReleasedAlpha = 0.55f;
constexpr float kPressedAlpha = 0.95f;
// Margin on each side of the tinted picture that leaves the dark base visible as a rim: a 220
// pixel control gets a 200 pixel picture.
constexpr float kRing = 10.0f;

// Returns the new image so that a caller can set raycastTarget or cornerRadius in the same
// statement.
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
    AddImage(*go, kControlBase);
    go->AddComponent<Button>()->normalColor = Color::white();

    GameObject* released = CreateUIObject("ImgRelease", &go->transform());
    released->GetComponent<RectTransform>()->SetStretch({0, 0}, {1, 1}, kRing, kRing, kRing, kRing);
    AddImage(*released, Color{look.color.r, look.color.g, look.color.b, kReleasedAlpha}).raycastTarget = false;
    GameObject* pressed = CreateUIObject("ImgPress", &go->transform());
    pressed->GetComponent<RectTransform>()->SetStretch({0, 0}, {1, 1}, kRing, kRing, kRing, kRing);
    AddImage(*pressed, Color{look.color.r, look.color.g, look.color.b, kPressedAlpha}).raycastTarget = false;
    // Both pictures fill the same area, so the pressed one starts hidden and the control first
    // appears released.
    pressed->SetActive(false);

    GameObject* label = CreateUIObject("Label", &go->transform());
    label->GetComponent<RectTransform>()->SetStretch();
    auto* text = label->AddComponent<Text>();
    text->text = look.label;
    // Scales the label with the control and drops the fraction: 220 gives 52.8 and so 52, 180
    // gives 43.2 and so 43.
    text->fontSize = static_cast<int>(look.size * 0.24f);
    text->bold = true;
    text->color = kLabel;
    text->raycastTarget = false;

    // Any ButtonType used here needs ImgPress and ImgRelease members that accept a game object;
    // both pictures already exist when they are handed over.
    auto* button = go->AddComponent<ButtonType>();
    button->ImgPress = pressed;
    button->ImgRelease = released;
    return *button;
}

// The wheel and the arrow buttons are both built, in overlapping places at the lower left; the
// builder does not choose between them.
HUDSteering& AddSteeringWheel(GameObject& group) {
    GameObject* go = CreateUIObject("SteeringWheel", &group.transform());
    go->GetComponent<RectTransform>()->SetFixed({0, 0}, {420, 420}, {300, 290});
    AddImage(*go, kControlBase);
    // These two components go on before HUDSteering, which is added last in the return statement,
    // so they are already present when it arrives.
    go->AddComponent<CanvasGroup>();
    go->AddComponent<EventTrigger>();
    // A hub and a mark at the top show how far the wheel is turned.
    GameObject* hub = CreateUIObject("Hub", &go->transform());
    hub->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {150, 150});
    AddImage(*hub, Color{0.85f, 0.85f, 0.9f, 0.85f}).raycastTarget = false;
    GameObject* mark = CreateUIObject("TopMark", &go->transform());
    // Hung from the top edge instead of the centre, so turning the wheel carries the mark round
    // with it. The round hub alone would look the same at every angle.
    mark->GetComponent<RectTransform>()->SetFixed({0.5f, 1.0f}, {40, 70}, {0, -40});
    AddImage(*mark, Color{1.0f, 0.5f, 0.1f, 0.85f}, ImageShape::Rectangle).raycastTarget = false;
    return *go->AddComponent<HUDSteering>();
}

// A label hanging from the top of the screen.
Text& AddTopLabel(GameObject& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size, int fontSize,
                  TextAnchor alignment) {
    GameObject* go = CreateUIObject(name, &parent.transform());
    // The anchor is relative to the parent, so the helper also places labels inside a panel, as
    // the timer digits do with {0.5, 0.5}.
    go->GetComponent<RectTransform>()->SetFixed(anchor, size, position);
    auto* text = go->AddComponent<Text>();
    text->fontSize = fontSize;
    text->bold = true;
    text->color = kLabel;
    text->alignment = alignment;
    text->raycastTarget = false;
    return *text;
}

// The time labels' clips: their resting look, a red pulse once the allowed time is used up,
// and a green flash when a clock pickup gives time back.
void AddTimerClips(Text& label) {
    auto* anim = label.gameObject().AddComponent<Animation>();
    // A single key at time zero for both colour and scale. The other two clips animate both, so
    // this one must set both to undo whatever they left behind.
    AnimationClip rest("TimerRest", 0.01f);
    rest.AddColor("", {{0.0f, kLabel}}).AddScale("", {{0.0f, Vector3::one()}});
    anim->AddClip(std::move(rest));
    // The keys at 0 and 0.8 are equal, so the loop has no visible jump; the pulse peaks halfway,
    // at 1.12 times the size.
    AnimationClip hurry("TimerHurry", 0.8f, WrapMode::Loop);
    const Color red{1.0f, 0.25f, 0.2f, 1.0f};
    hurry.AddColor("", {{0.0f, red}, {0.4f, Color{1.0f, 0.7f, 0.65f, 1.0f}}, {0.8f, red}})
        .AddScale("", {{0.0f, Vector3::one()}, {0.4f, Vector3::one() * 1.12f}, {0.8f, Vector3::one()}}, Ease::InOutSine);
    anim->AddClip(std::move(hurry));
    // Holds green for 0.45 seconds and fades to the label colour in the last 0.15, while the scale
    // shrinks from 1.25 to 1 over the full 0.6. It ends on the resting look.
    AnimationClip added("TimerAddition", 0.6f);
    const Color green{0.35f, 1.0f, 0.45f, 1.0f};
    added.AddColor("", {{0.0f, green}, {0.45f, green}, {0.6f, kLabel}})
        .AddScale("", {{0.0f, Vector3::one() * 1.25f}, {0.6f, Vector3::one()}}, Ease::OutQuad);
    anim->AddClip(std::move(added));
    // Refers to a clip by name, so the string must match one of the clips added above.
    anim->clip = "TimerRest";
}

// A boost button on the right edge: its picture, the "on" badge (child 1) and a video mark
// saying that a rewarded ad switches it on.
GameObject& AddBoostButton(GameObject& parent, const char* name, const char* icon, Vector2 position, Color color) {
    GameObject* go = CreateUIObject(name, &parent.transform());
    go->GetComponent<RectTransform>()->SetFixed({1.0f, 1.0f}, {130, 130}, position);
    AddImage(*go, kControlBase, ImageShape::Rectangle).cornerRadius = 30.0f;
    GameObject* picture = CreateUIObject("Icon", &go->transform());
    picture->GetComponent<RectTransform>()->SetStretch({0, 0}, {1, 1}, 22, 22, 22, 22);
    auto* image = picture->AddComponent<Image>();
    image->sprite = icon;
    image->color = color;
    image->raycastTarget = false;
    // Created right after the icon to be child 1. Inserting another child before it would shift
    // that index.
    GameObject* on = CreateUIObject("Active", &go->transform());
    on->GetComponent<RectTransform>()->SetFixed({1.0f, 1.0f}, {54, 54}, {-6, -6});
    AddImage(*on, Color{0.2f, 0.8f, 0.3f, 1.0f}).raycastTarget = false;
    GameObject* check = CreateUIObject("Check", &on->transform());
    check->GetComponent<RectTransform>()->SetStretch({0, 0}, {1, 1}, 8, 8, 8, 8);
    auto* checkImage = check->AddComponent<Image>();
    checkImage->sprite = "check";
    checkImage->raycastTarget = false;
    // The badge starts hidden while the video mark stays visible, so a new button reads as not yet
    // switched on.
    on->SetActive(false);
    GameObject* video = CreateUIObject("Video", &go->transform());
    video->GetComponent<RectTransform>()->SetFixed({0.0f, 0.0f}, {48, 48}, {8, 8});
    auto* videoImage = video->AddComponent<Image>();
    videoImage->sprite = "video";
    videoImage->color = Color{1.0f, 0.85f, 0.3f, 1.0f};
    videoImage->raycastTarget = false;
    // No click handler is attached here; callers fetch this Button from the returned object and
    // add their own.
    go->AddComponent<Button>();
    return *go;
}

// The level number at the top left and the remaining time, "01:23.456", at the top centre.
void AddTimeDisplay(GameObject& canvasObject) {
    auto* hud = canvasObject.AddComponent<HUDButtonScreen>();
    GameObject* panel = CreateUIObject("TimePanel", &canvasObject.transform());
    panel->GetComponent<RectTransform>()->SetFixed({0.5f, 1.0f}, {440, 110}, {0, -75});
    AddImage(*panel, kControlBase, ImageShape::Rectangle).cornerRadius = 24.0f;
    // The time is split into five labels at fixed offsets from the panel's centre, so a digit that
    // changes width does not push its neighbours about.
    hud->TimeLabelMinutes = &AddTopLabel(*panel, "Minutes", {0.5f, 0.5f}, {-130, 0}, {110, 90}, 64, TextAnchor::MiddleCenter);
    hud->TimeLabelMinutesSep = &AddTopLabel(*panel, "MinutesSep", {0.5f, 0.5f}, {-70, 0}, {30, 90}, 64, TextAnchor::MiddleCenter);
    hud->TimeLabelMinutesSep->text = ":";
    hud->TimeLabelSeconds = &AddTopLabel(*panel, "Seconds", {0.5f, 0.5f}, {-10, 0}, {110, 90}, 64, TextAnchor::MiddleCenter);
    hud->TimeLabelSecondsSep = &AddTopLabel(*panel, "SecondsSep", {0.5f, 0.5f}, {50, 0}, {30, 90}, 64, TextAnchor::MiddleCenter);
    hud->TimeLabelSecondsSep->text = ".";
    hud->TimeLabelMiliseconds = &AddTopLabel(*panel, "Miliseconds", {0.5f, 0.5f}, {125, 0}, {130, 90}, 52, TextAnchor::MiddleCenter);
    // The separators get the clips as well, so the whole time can pulse as one. All five labels
    // must be assigned before this loop, since each is dereferenced.
    for (Text* label : {hud->TimeLabelMinutes.get(), hud->TimeLabelMinutesSep.get(), hud->TimeLabelSeconds.get(),
                        hud->TimeLabelSecondsSep.get(), hud->TimeLabelMiliseconds.get()})
        AddTimerClips(*label);
    hud->LevelLabel = &AddTopLabel(canvasObject, "LevelLabel", {0.0f, 1.0f}, {200, -70}, {340, 80}, 48, TextAnchor::MiddleLeft);

    // The gold earned from coins, under the level number.
    GameObject* coins = CreateUIObject("CoinPanel", &canvasObject.transform());
    coins->GetComponent<RectTransform>()->SetFixed({0.0f, 1.0f}, {260, 84}, {160, -165});
    AddImage(*coins, kControlBase, ImageShape::Rectangle).cornerRadius = 24.0f;
    GameObject* coinIcon = CreateUIObject("CoinIcon", &coins->transform());
    coinIcon->GetComponent<RectTransform>()->SetFixed({0.0f, 0.5f}, {60, 60}, {45, 0});
    auto* coinImage = coinIcon->AddComponent<Image>();
    coinImage->sprite = "coin";
    coinImage->color = Color{1.0f, 0.8f, 0.1f, 1.0f};
    coinImage->raycastTarget = false;
    hud->CollectedCoinLabel = &AddTopLabel(*coins, "CollectedCoinLabel", {0.0f, 0.5f}, {160, 0}, {160, 70}, 48, TextAnchor::MiddleLeft);
    hud->CollectedCoinLabel->text = "0";

    // The click handlers outlive this function, so each keeps its own copy of this reference and
    // tests it before the call; with an empty one, a click does nothing.
    Ref<HUDButtonScreen> screen = hud;
    // Pause, magnet and x2 stack down the right edge at -85, -245 and -395. At 130 pixels tall
    // each, that leaves gaps of 30 and 20.
    GameObject& magnet = AddBoostButton(canvasObject, "MagnetButton", "magnet", {-95, -245}, Color{1.0f, 0.35f, 0.3f, 1.0f});
    magnet.GetComponent<Button>()->onClick.Add([screen] {
        if (screen) screen->OnClickMagnet();
    });
    hud->btnMagnet = &magnet;
    GameObject& doubled = AddBoostButton(canvasObject, "X2Button", "coin", {-95, -395}, Color{1.0f, 0.8f, 0.1f, 1.0f});
    doubled.GetComponent<Button>()->onClick.Add([screen] {
        if (screen) screen->OnClickX2();
    });
    // Added after the children made by AddBoostButton, so it becomes child 3 and the badge keeps
    // its index.
    GameObject* x2 = CreateUIObject("X2Label", &doubled.transform());
    x2->GetComponent<RectTransform>()->SetStretch();
    auto* x2Text = x2->AddComponent<Text>();
    x2Text->text = "x2";
    x2Text->fontSize = 44;
    x2Text->bold = true;
    x2Text->color = Color{0.1f, 0.1f, 0.1f, 1.0f};
    x2Text->raycastTarget = false;
    hud->btnX2 = &doubled;

    // The pause button at the top right, away from the thumbs.
    GameObject* pause = CreateUIObject("PauseButton", &canvasObject.transform());
    pause->GetComponent<RectTransform>()->SetFixed({1.0f, 1.0f}, {130, 130}, {-95, -85});
    AddImage(*pause, Color{0.08f, 0.1f, 0.16f, 0.85f}, ImageShape::Rectangle).cornerRadius = 30.0f;
    GameObject* pauseIcon = CreateUIObject("Icon", &pause->transform());
    pauseIcon->GetComponent<RectTransform>()->SetStretch({0, 0}, {1, 1}, 28, 28, 28, 28);
    auto* icon = pauseIcon->AddComponent<Image>();
    icon->sprite = "pause";
    icon->raycastTarget = false;
    pause->AddComponent<Button>()->onClick.Add([screen] {
        if (screen) screen->OnPauseClick();
    });
}

}  // namespace

// The rig is only stored in HUDInput and never dereferenced here.
GameObject& BuildLevelHud(VehicleCamera* rig) {
    GameObject* canvasObject = CreateUIObject("HUDCanvas", nullptr);
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->sortingOrder = 10;

    GameObject* group = CreateUIObject("ControlGroup", &canvasObject->transform());
    // Stretched over the whole canvas so that the controls' corner anchors match the screen
    // corners; a smaller group would pull them inwards.
    group->GetComponent<RectTransform>()->SetStretch();

    // Steering on the left, pedals and nitro on the right: thumbs rest on the lower corners.
    const ControlLook left{"LeftButton", "<", {0, 0}, {170, 170}, 220, {0.3f, 0.6f, 1.0f}};
    // Shares its corner and height with the left arrow; centres 250 apart and a size of 220 leave
    // 30 pixels between them.
    const ControlLook right{"RightButton", ">", {0, 0}, {420, 170}, 220, {0.3f, 0.6f, 1.0f}};
    // Anchored at the lower right, so x is negative to move inwards: 180 left of the edge and 190
    // up.
    const ControlLook gas{"GasButton", "GAS", {1, 0}, {-180, 190}, 250, {0.2f, 0.9f, 0.3f}};
    const ControlLook brake{"BrakeButton", "BRAKE", {1, 0}, {-440, 150}, 210, {1.0f, 0.25f, 0.2f}};
    const ControlLook nitro{"NitroButton", "NOS", {1, 0}, {-190, 450}, 180, {0.2f, 0.8f, 1.0f}};

    auto* input = canvasObject->AddComponent<HUDInput>();
    input->leftButton = &AddTouchButton<HUDButton>(*group, left);
    input->rightButton = &AddTouchButton<HUDButton>(*group, right);
    input->gasButton = &AddTouchButton<HUDButton>(*group, gas);
    // The brake alone is built as a BrakeButton; the other buttons here use HUDButton.
    input->brakeButton = &AddTouchButton<BrakeButton>(*group, brake);
    input->NOSButton = &AddTouchButton<HUDButton>(*group, nitro);
    input->steeringWheel = &AddSteeringWheel(*group);
    input->_camera = rig;

    // Receives only the group with the driving controls; the timer, coins, boosts and pause button
    // hang directly from the canvas, outside it.
    canvasObject->AddComponent<HUDPosition>()->ControlGroup = group;
    AddTimeDisplay(*canvasObject);
    // Has to come after AddTimeDisplay, which adds the HUDButtonScreen looked up here, and after
    // NOSButton is assigned, since that is dereferenced.
    AddNitroTank(*input->NOSButton, canvasObject->GetComponent<HUDButtonScreen>());
    // Switched off last, once the components and references above are in place.
    canvasObject->SetActive(false);
    return *canvasObject;
}

}  // namespace content
