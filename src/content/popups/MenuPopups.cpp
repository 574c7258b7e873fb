// The popups of the garage and its menus: "SelectLevel" with its level cells, "DailyReward",
// "SpinReward", "Claim", "Setting", "SelectControl", "Rate" and "Loading".

#include <array>
#include <cmath>
#include <string>

#include "content/Palette.h"
#include "content/popups/PopupCanvas.h"
#include "content/popups/PopupKit.h"
#include "engine/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/LevelSelect.h"
#include "ui/RewardPopups.h"
#include "ui/SettingPopups.h"
#include "ui/pupLoading.h"

using namespace engine;

namespace content::popups {

namespace {

// Pale blue-grey for captions and other minor text, beside the default and gold colours of the
// values.
constexpr Color kDim{0.75f, 0.8f, 0.9f, 1.0f};

// Connects a click to a member function that takes no arguments. The handler keeps a Ref in place
// of the bare pointer and tests it at click time, so a click that finds the target gone calls
// nothing.
template <class Behaviour, class Fn>
void Bind(Button& button, Behaviour* behaviour, Fn fn) {
    Ref<Behaviour> target = behaviour;
    button.onClick.Add([target, fn] {
        if (target) (target.get()->*fn)();
    });
}

// For calls that need an argument, which Bind cannot pass: the tab arrows send -1 or 1 this way.
// The Behaviour type has to be written out at the call, because it cannot be deduced from a lambda
// given for a std::function parameter.
template <class Behaviour>
void BindCall(Button& button, Behaviour* behaviour, std::function<void(Behaviour&)> fn) {
    Ref<Behaviour> target = behaviour;
    button.onClick.Add([target, fn] {
        if (target) fn(*target.get());
    });
}

// A container without any graphic of its own, so that several parts can be handed to a behaviour,
// or fitted to the screen, as one object.
GameObject& AddStretchGroup(GameObject& parent, const char* name) {
    GameObject* go = CreateUIObject(name, &parent.transform());
    go->GetComponent<RectTransform>()->SetStretch();
    return *go;
}

// ---- Level selection ----

constexpr Vector2 kCellSize{180, 180};

// One level: its number, its stars, a lock when it is locked, the marker when it is current.
void BuildLevelCell(GameObject& root) {
    EnsureRectTransform(root).SetFixed({0.5f, 0.5f}, kCellSize);
    auto* item = root.AddComponent<LevelItem>();
    auto* face = root.AddComponent<Image>();
    face->color = kInset;
    face->cornerRadius = 26.0f;
    item->button = root.AddComponent<Button>();

    // The current level: a green bar along the foot of the cell and a play mark in its corner.
    GameObject* marker = CreateUIObject("CurrentMarker", &root.transform());
    marker->GetComponent<RectTransform>()->SetStretch();
    GameObject* bar = CreateUIObject("Bar", &marker->transform());
    bar->GetComponent<RectTransform>()->SetFixed({0.5f, 0}, {150, 14}, {0, 10});
    auto* barImage = bar->AddComponent<Image>();
    barImage->color = kGreen;
    barImage->cornerRadius = 7.0f;
    // The bar lies over the cell's own button, so it is taken out of hit testing and a tap on it
    // still counts as a tap on the cell.
    barImage->raycastTarget = false;
    AddIcon(*marker, "PlayMark", "play", {62, 62}, 44, kGreen);
    item->_currentMarker = marker;

    // One template serves open and locked levels alike, so both faces are built into the cell, and
    // the item receives each of them as a whole group.
    GameObject& clear = AddStretchGroup(root, "Clear");
    item->txtLevel = &AddLabel(clear, "TxtLevel", "1", 72, {0, 20}, {170, 100});
    GameObject& stars = AddStretchGroup(clear, "Stars");
    for (int i = 0; i < 3; ++i)
        AddIcon(stars, "Star" + std::to_string(i + 1), "star", {-50.0f + 50.0f * static_cast<float>(i), -55}, 46, kGold);
    // The item gets the parent, not the stars one by one. Its children are the three stars from
    // left to right, centred at x -50, 0 and 50, so another child added to this group would be
    // counted among them.
    item->stars = &stars.transform();
    item->_clear = &clear;

    GameObject& locked = AddStretchGroup(root, "Locked");
    AddIcon(locked, "Lock", "lock", {0, 10}, 100, Color{0.6f, 0.63f, 0.7f, 1.0f});
    item->_locked = &locked;
}

void BuildSelectLevel(GameObject& root) {
    auto* behaviour = root.AddComponent<pupSelectLevel>();
    // Looked up while this popup is being built, so the cell template must be registered under
    // exactly this name by then.
    behaviour->levelItem = Templates::Load("Popup/LevelItem");
    behaviour->lstThumb = {Color{0.25f, 0.55f, 0.95f}, Color{0.95f, 0.5f, 0.15f}, Color{0.3f, 0.8f, 0.4f},
                           Color{0.75f, 0.3f, 0.85f}, Color{0.95f, 0.8f, 0.2f}, Color{0.2f, 0.75f, 0.8f},
                           Color{0.9f, 0.3f, 0.35f}, Color{0.55f, 0.6f, 0.7f}, Color{0.45f, 0.35f, 0.95f},
                           Color{0.6f, 0.85f, 0.2f}};
    GameObject& layer = AddStretchLayer(root);
    GameObject& window = BuildWindow(layer, {1700, 940}, "SELECT LEVEL");
    // The window's parent is passed, not the window itself, so that whatever else hangs on that
    // parent is fitted to the screen together with the contents.
    StretchContent(layer, *window.transform().parent());

    // The grid of the tab, four by two, with the tab arrows at its sides.
    GameObject* grid = CreateUIObject("Levels", &window.transform());
    grid->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {800, 400}, {-310, 90});
    behaviour->Levels = &grid->transform();
    // Four columns from -300 in steps of 200 end at 300, and two rows lie at 100 and -100. With
    // cells of 180 the outermost edges are at 390 and 190, just inside the grid's half size of 400
    // by 200. A change to kCellSize needs a matching change to the step and to the grid.
    behaviour->cellOrigin = {-300, 100};
    behaviour->cellStep = {200, -200};
    behaviour->cellsPerRow = 4;
    // The arrows stand 465 either side of the grid's centre at x -310, which gives -775 and 155.
    // Moving the grid means moving both arrows and the tab label with it.
    Button& back = AddIconButton(window, "PrevTab", "arrow_left", "", {-775, 90}, kRoundButton, kBlue);
    BindCall<pupSelectLevel>(back, behaviour, [](pupSelectLevel& p) { p.PreNextTab(-1); });
    Button& forward = AddIconButton(window, "NextTab", "arrow_right", "", {155, 90}, kRoundButton, kBlue);
    BindCall<pupSelectLevel>(forward, behaviour, [](pupSelectLevel& p) { p.PreNextTab(1); });
    behaviour->TabLabel = &AddLabel(window, "TabLabel", "1 / 13", 40, {-310, -150}, {300, 60}, kDim);

    // The chosen level: thumbnail, number, times.
    GameObject& info = AddFramedPanel(window, "Info", {560, 560}, {520, 60}, kInset, Color{1, 1, 1, 0.15f}, 3.0f);
    GameObject* thumb = CreateUIObject("Thumb", &info.transform());
    thumb->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {480, 200}, {0, 150});
    auto* thumbImage = thumb->AddComponent<Image>();
    thumbImage->cornerRadius = 18.0f;
    thumbImage->raycastTarget = false;
    behaviour->imgThumb = thumbImage;
    AddIcon(*thumb, "Flag", "car", {0, 0}, 150, Color{1, 1, 1, 0.85f});
    // Labels that show a value go into fields of the behaviour and start with a placeholder text.
    // The captions are not kept, as their text is fixed here.
    behaviour->LevelLabel = &AddLabel(info, "LevelLabel", "LEVEL 1", 60, {0, 0}, {500, 80});
    AddLabel(info, "YourTimeCaption", "YOUR TIME", 36, {-110, -90}, {260, 60}, kDim, TextAnchor::MiddleLeft);
    behaviour->YourTimeLabel = &AddLabel(info, "YourTimeLabel", "00:00", 44, {150, -90}, {200, 60});
    AddLabel(info, "BestTimeCaption", "BEST TIME", 36, {-110, -170}, {260, 60}, kDim, TextAnchor::MiddleLeft);
    behaviour->BestTimeLabel = &AddLabel(info, "BestTimeLabel", "00:00", 44, {150, -170}, {200, 60}, kGold);

    // The boost stock, each with a video for one more.
    AddIcon(window, "MagnetIcon", "magnet", {-700, -260}, 80, Color{0.9f, 0.3f, 0.3f, 1.0f});
    behaviour->MagnetCountLabel = &AddLabel(window, "MagnetCountLabel", "0", 52, {-610, -260}, {100, 70});
    Button& magnet = AddIconButton(window, "ClaimMagnet", "video", "+1", {-470, -260}, {170, 100}, kPurple);
    Bind(magnet, behaviour, &pupSelectLevel::OnClaimMagnet);
    AddIcon(window, "X2Icon", "coin", {-300, -260}, 80, kGold);
    // Shares the coin's position and is added after it, because later siblings are drawn on top.
    // The dark colour keeps it readable against the gold.
    AddLabel(window, "X2Caption", "x2", 34, {-300, -260}, {80, 60}, Color{0.2f, 0.15f, 0.05f, 1.0f});
    behaviour->X2CountLabel = &AddLabel(window, "X2CountLabel", "0", 52, {-210, -260}, {100, 70});
    Button& x2 = AddIconButton(window, "ClaimX2", "video", "+1", {-70, -260}, {170, 100}, kPurple);
    Bind(x2, behaviour, &pupSelectLevel::OnClaimX2);

    // START is wired to OnNextClick, so that is the method to follow when tracing how a chosen
    // level is started.
    Button& start = AddIconButton(window, "StartButton", "play", "START", {520, -330}, kWideButton, kGreen);
    Bind(start, behaviour, &pupSelectLevel::OnNextClick);
    Button& close = AddIconButton(window, "CloseButton", "close", "", {790, 410}, {110, 110}, kRed);
    Bind(close, behaviour, &pupSelectLevel::OnClose);
    AddOpeningHint(window, "TAP A LEVEL, THEN START", {-310, 345}, {760, 74});
}

// ---- Rewards ----

struct DayReward {
    // Counted from 1, unlike the array index: it is copied into dayLogin and printed in the DAY
    // caption as it stands.
    int day;
    RewardType type;
    int number;
};
// A week of rewards; the seventh day gives a car.
constexpr std::array<DayReward, 7> kDailySchedule{{
    {1, RewardType::GOLD, 500},
    {2, RewardType::GOLD, 1000},
    {3, RewardType::GOLD, 1500},
    {4, RewardType::GOLD, 2000},
    {5, RewardType::GOLD, 3000},
    {6, RewardType::GOLD, 5000},
    {7, RewardType::CAR, 3},
}};

void BuildDailyReward(GameObject& root) {
    auto* behaviour = root.AddComponent<pupDailyReward>();
    GameObject& layer = AddStretchLayer(root);
    GameObject& window = BuildWindow(layer, {1700, 560}, "DAILY REWARD");
    StretchContent(layer, *window.transform().parent());
    for (size_t i = 0; i < kDailySchedule.size(); ++i) {
        const DayReward& r = kDailySchedule[i];
        // Seven cells 230 apart run from x -690 to 690 with the fourth in the middle, and a width
        // of 210 leaves 20 between them. The outer edges reach 795 of the window's 850, so an
        // eighth day would need a wider window or smaller cells.
        const Vector2 at{-690.0f + 230.0f * static_cast<float>(i), -10};
        GameObject* cell = CreateUIObject("Day" + std::to_string(r.day), &window.transform());
        cell->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {210, 330}, at);
        auto* item = cell->AddComponent<DailyRewardItem>();
        item->dayLogin = r.day;
        item->type = r.type;
        item->number = r.number;
        // Fully transparent, since the faces above it carry the look, but it gives the button a
        // surface as large as the whole cell to be tapped on.
        auto* hit = cell->AddComponent<Image>();
        hit->color = Color{0, 0, 0, 0};
        item->button = cell->AddComponent<Button>();

        // The claimed, current and remaining faces have the same size and place and lie on top of
        // one another, so just one of them is meant to be seen at a time.
        GameObject& claimed = AddFramedPanel(*cell, "Claimed", {210, 330}, {0, 0}, Color{0.12f, 0.16f, 0.24f, 1.0f},
                                             Color{1, 1, 1, 0.1f}, 3.0f);
        AddIcon(claimed, "Check", "check", {0, 10}, 110, kGreen);
        GameObject& current = AddFramedPanel(*cell, "Current", {210, 330}, {0, 0}, kInset, kGold, 8.0f);
        AddLabel(current, "Claim", "CLAIM", 36, {0, -125}, {190, 50}, kGold);
        GameObject& remain = AddFramedPanel(*cell, "Remain", {210, 330}, {0, 0}, kInset, Color{1, 1, 1, 0.15f}, 3.0f);
        // AddFramedPanel returns the inner panel that takes the contents, and its parent is the
        // frame round it. The item needs the frame, because hiding the inner panel alone would
        // leave the border standing.
        item->bgClaimed = &claimed.transform().parent()->gameObject();
        item->bgCurrent = &current.transform().parent()->gameObject();
        item->bgRemain = &remain.transform().parent()->gameObject();
        // These two faces each need their own copy of the picture, because an icon is hidden along
        // with the face it belongs to. The claimed face has its check mark instead.
        for (GameObject* face : {&current, &remain}) {
            AddIcon(*face, "Icon", r.type == RewardType::CAR ? "car" : "coin", {0, 30},
                    r.type == RewardType::CAR ? 130.0f : 100.0f, r.type == RewardType::CAR ? kTextColor : kGold);
        }
        // The day and the amount belong to the cell and are added after the faces, so one copy of
        // each is drawn over whichever face is showing.
        AddLabel(*cell, "Day", "DAY " + std::to_string(r.day), 38, {0, 120}, {200, 60}, kDim);
        item->txtNumber = &AddLabel(*cell, "TxtNumber", std::to_string(r.number), 44, {0, -60}, {200, 60}, kGold);
    }
    Button& close = AddIconButton(window, "CloseButton", "close", "", {790, 220}, {110, 110}, kRed);
    Bind(close, behaviour, &pupDailyReward::OnClose);
}

struct Sector {
    RewardType type;
    int quantity;
    // A name for AddIcon. Both strings are literals, so the table can hold bare pointers to them
    // and stay constexpr.
    const char* icon;
    const char* text;
};
// The order here is the order round the wheel, clockwise from the top, with gold in every second
// sector. Both the position of a sector and its place in rewardGroups come from its index.
constexpr std::array<Sector, 8> kWheel{{
    {RewardType::GOLD, 200, "coin", ""},
    {RewardType::MAGNET, 1, "magnet", "MAGNET"},
    {RewardType::GOLD, 500, "coin", ""},
    {RewardType::DOUBLE, 1, "coin", "x2"},
    {RewardType::GOLD, 1000, "coin", ""},
    {RewardType::MAGNET, 2, "magnet", "2 MAGNETS"},
    {RewardType::GOLD, 300, "coin", ""},
    {RewardType::DOUBLE, 2, "coin", "2 x2"},
}};

void BuildSpinReward(GameObject& root) {
    auto* behaviour = root.AddComponent<pupSpinReward>();
    GameObject& window = BuildWindow(root, {1100, 940}, "LUCKY WHEEL");
    // Eight sectors round a hub; the highlight runs round them in order.
    for (size_t i = 0; i < kWheel.size(); ++i) {
        const Sector& s = kWheel[i];
        // Index 0 is at the top and each next sector lies 45 degrees further clockwise: index 2
        // gets angle 0 and stands at (280, 50), right of the hub. The 45 is 360 divided by eight
        // sectors, so it must change with the size of kWheel.
        const float angle = 90.0f - 45.0f * static_cast<float>(i);
        const float rad = angle * 3.14159265f / 180.0f;
        // The 50 is the height of the hub, which is the centre of the circle. Neighbouring sectors
        // are about 214 apart at this radius, so discs of 180 do not touch.
        const Vector2 at{std::cos(rad) * 280.0f, 50.0f + std::sin(rad) * 280.0f};
        // The highlight ring sits behind its sector.
        GameObject* chose = CreateUIObject("Chose" + std::to_string(i + 1), &window.transform());
        // At 215 against the sector's 180, a rim of 17.5 shows all round. The ring is a sibling
        // created before the sector, as a child would be drawn over it.
        chose->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {215, 215}, at);
        auto* ring = chose->AddComponent<Image>();
        ring->shape = ImageShape::Ellipse;
        ring->color = kTextColor;
        ring->raycastTarget = false;
        chose->SetActive(false);
        GameObject* sector = CreateUIObject("Sector" + std::to_string(i + 1), &window.transform());
        sector->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {180, 180}, at);
        auto* layout = sector->AddComponent<Image>();
        layout->shape = ImageShape::Ellipse;
        // Taken from the behaviour's own field, so the unlit colour is set in one place.
        layout->color = behaviour->reward_off;
        layout->raycastTarget = false;
        auto* item = sector->AddComponent<RewardItem>();
        item->type = s.type;
        item->quantity = s.quantity;
        item->layout = layout;
        item->chose = chose;
        AddIcon(*sector, "Icon", s.icon, {0, 25}, 80, s.type == RewardType::MAGNET ? Color{0.9f, 0.3f, 0.3f, 1.0f} : kGold);
        item->quantity_text = &AddLabel(*sector, "Quantity", s.text, 32, {0, -45}, {180, 50});
        // Appended in loop order, so neighbours in the list are also neighbours on the wheel,
        // which the running highlight relies on.
        behaviour->rewardGroups.emplace_back(item);
    }
    AddIcon(window, "Hub", "star", {0, 50}, 150, kGold);

    // The game-start pair of buttons: claim by video, or close and win nothing.
    Button& claim = AddIconButton(window, "ClaimButton", "video", "CLAIM", {0, -370}, kWideButton, kGreen);
    Bind(claim, behaviour, &pupSpinReward::OnClaimStart);
    behaviour->Claim = &claim.gameObject();
    Button& close = AddIconButton(window, "CloseButton", "close", "", {490, 410}, {110, 110}, kRed);
    Bind(close, behaviour, &pupSpinReward::OnCloseStart);
    behaviour->Close = &close.gameObject();
}

void BuildClaim(GameObject& root) {
    auto* behaviour = root.AddComponent<pupClaim>();
    Text* title = nullptr;
    // The window itself is the return value, so the title text comes back through the last
    // argument; the other builders have no use for it and leave it out.
    GameObject& window = BuildWindow(root, {900, 680}, "YOU GOT", &title);
    behaviour->txtTitle = title;
    behaviour->imgIcon = &AddIcon(window, "Icon", "coin", {0, 130}, 200, kGold);
    behaviour->txtNumber = &AddLabel(window, "TxtNumber", "0", 90, {0, -40}, {800, 120}, kGold);
    Button& x3 = AddIconButton(window, "X3Button", "video", "x3", {0, -180}, {480, 120}, kPurple);
    Bind(x3, behaviour, &pupClaim::OnClickX3);
    behaviour->btnX3 = &x3;
    Button& cancel = AddIconButton(window, "CancelButton", "", "NO, THANKS", {0, -290}, {360, 90}, kGrey);
    Bind(cancel, behaviour, &pupClaim::OnClose);
    behaviour->btnCancel = &cancel;
    // Its centre at y -220 lies within the x3 button, which covers -240 to -120, so OK is an
    // alternative to the x3 and cancel pair. All three are handed to the behaviour and none is
    // hidden here.
    Button& ok = AddIconButton(window, "OkButton", "check", "OK", {0, -220}, kButton, kGreen);
    Bind(ok, behaviour, &pupClaim::OnConfirm);
    behaviour->btnOk = &ok;
}

// ---- Settings ----

Slider& AddVolumeSlider(GameObject& parent, Vector2 position) {
    GameObject* go = CreateUIObject("VolumeSlider", &parent.transform());
    go->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {560, 60}, position);
    auto* track = go->AddComponent<Image>();
    track->color = kInset;
    track->cornerRadius = 30.0f;
    GameObject* area = CreateUIObject("FillArea", &go->transform());
    area->GetComponent<RectTransform>()->SetStretch();
    GameObject* fill = CreateUIObject("Fill", &area->transform());
    fill->GetComponent<RectTransform>()->SetStretch();
    auto* fillImage = fill->AddComponent<Image>();
    fillImage->color = kFrame;
    fillImage->cornerRadius = 30.0f;
    // The fill lies over the track, so it lets presses through to the track image, which sits on
    // the same object as the slider.
    fillImage->raycastTarget = false;
    auto* slider = go->AddComponent<Slider>();
    // Only the fill is handed over, as there is no handle. No value or range is set here either,
    // so the slider keeps its defaults until something else sets them.
    slider->fillRect = fill->GetComponent<RectTransform>();
    return *slider;
}

void BuildSetting(GameObject& root) {
    auto* behaviour = root.AddComponent<pupSetting>();
    GameObject& window = BuildWindow(root, {1100, 840}, "SETTINGS");

    // The rows are 130 apart, at y 240, 110, -20 and -150, with captions centred at x -300. The
    // quality arrows at 40 and 420 stand evenly about 230, where the value and the buttons of the
    // lower rows are centred.
    AddLabel(window, "QualityCaption", "GRAPHICS", 44, {-300, 240}, {340, 70}, kDim, TextAnchor::MiddleLeft);
    Button& qBack = AddIconButton(window, "PreQuality", "arrow_left", "", {40, 240}, {100, 100}, kBlue);
    Bind(qBack, behaviour, &pupSetting::PreQuality);
    behaviour->txtQuality = &AddLabel(window, "TxtQuality", "MEDIUM", 48, {230, 240}, {260, 70});
    Button& qNext = AddIconButton(window, "NextQuality", "arrow_right", "", {420, 240}, {100, 100}, kBlue);
    Bind(qNext, behaviour, &pupSetting::NextQuality);

    AddLabel(window, "VolumeCaption", "VOLUME", 44, {-300, 110}, {340, 70}, kDim, TextAnchor::MiddleLeft);
    AddIcon(window, "SoundIcon", "sound", {-20, 110}, 70, kTextColor);
    Slider& volume = AddVolumeSlider(window, {260, 110});
    behaviour->volumeSlider = &volume;
    // The slider's event carries a float, which the handlers made by Bind do not accept, so the
    // same guarded call is written out here. The value is not passed on: OnChaneVolume takes no
    // argument and has the slider within reach through volumeSlider.
    Ref<pupSetting> target = behaviour;
    volume.onValueChanged.Add([target](float) {
        if (target) target->OnChaneVolume();
    });

    AddLabel(window, "ControlCaption", "CONTROLS", 44, {-300, -20}, {340, 70}, kDim, TextAnchor::MiddleLeft);
    Button& control = AddIconButton(window, "ControlButton", "steering_wheel", "Button D", {230, -20}, {460, 110}, kBlue);
    // The scheme's name is the button's own text, so the label is fetched back out of the finished
    // button rather than added beside it.
    behaviour->txtControl = ButtonLabel(control);
    Bind(control, behaviour, &pupSetting::OnSelectControl);

    // The best run's ghost beside the car, on or off.
    AddLabel(window, "GhostCaption", "GHOST CAR", 44, {-300, -150}, {340, 70}, kDim, TextAnchor::MiddleLeft);
    // The starting text is pupSetting's constant and not a second literal, so the wording cannot
    // differ between the two.
    Button& ghost = AddIconButton(window, "GhostButton", "car", pupSetting::kGhostOn, {230, -150}, {460, 110}, kPurple);
    behaviour->btnGhost = &ghost;
    behaviour->txtGhost = ButtonLabel(ghost);
    Bind(ghost, behaviour, &pupSetting::OnGhostToggle);

    Button& close = AddIconButton(window, "CloseButton", "check", "OK", {0, -310}, kButton, kGreen);
    Bind(close, behaviour, &pupSetting::OnClose);
}

// A small picture of each control scheme: where the steering and the pedals sit.
void BuildControlPreview(GameObject& list, int index) {
    // The index runs from 1 to 4: 1 and 2 show a wheel, 3 and 4 show arrows, and the even ones
    // steer on the right. Index 3, for example, has arrows on the left and pedals on the right.
    const bool wheel = index <= 2;
    const bool rightHand = index % 2 == 0;
    GameObject& preview = AddFramedPanel(list, "Preview" + std::to_string(index), {720, 360}, {0, 40},
                                         Color{0.3f, 0.45f, 0.3f, 1.0f}, Color{1, 1, 1, 0.2f}, 4.0f);
    const float steerX = rightHand ? 230.0f : -230.0f;
    const float pedalX = -steerX;
    if (wheel) {
        AddIcon(preview, "Wheel", "steering_wheel", {steerX, -60}, 150, kTextColor);
    } else {
        AddIcon(preview, "Left", "arrow_left", {steerX - 60, -80}, 100, kTextColor);
        AddIcon(preview, "Right", "arrow_right", {steerX + 60, -80}, 100, kTextColor);
    }
    // Only the centre of the pair changes sides, so the brake stays left of the gas in each
    // scheme. With pedalX at 230 they stand at 170 and 290, inside the panel's half width of 360.
    AddIcon(preview, "Brake", "pedal_brake", {pedalX - 60, -90}, 100, kRed);
    AddIcon(preview, "Gas", "pedal_gas", {pedalX + 60, -70}, 120, kGreen);
    AddIcon(preview, "Car", "car", {0, 60}, 160, Color{1, 1, 1, 0.8f});
    // The frame is what hangs directly in the list, so it gets the numbered name as well as the
    // inner panel.
    preview.transform().parent()->gameObject().set_name("Preview" + std::to_string(index));
}

void BuildSelectControl(GameObject& root) {
    auto* behaviour = root.AddComponent<pupSelectControl>();
    GameObject& window = BuildWindow(root, {1200, 800}, "CONTROLS");
    GameObject& list = AddStretchGroup(window, "ListControl");
    // Starts at 1 because the preview works out its layout from the number; counting from 0 would
    // give three wheels and one pair of arrows. The pictures share one place, and their order in
    // the list follows the scheme numbers.
    for (int i = 1; i <= 4; ++i) BuildControlPreview(list, i);
    behaviour->ListControl = &list.transform();
    behaviour->txtName = &AddLabel(window, "TxtName", "Button D", 56, {0, -200}, {500, 80}, kGold);
    Button& back = AddIconButton(window, "PreControl", "arrow_left", "", {-500, 40}, kRoundButton, kBlue);
    Bind(back, behaviour, &pupSelectControl::PreControl);
    Button& next = AddIconButton(window, "NextControl", "arrow_right", "", {500, 40}, kRoundButton, kBlue);
    Bind(next, behaviour, &pupSelectControl::NextControl);
    Button& ok = AddIconButton(window, "CloseButton", "check", "OK", {0, -320}, kButton, kGreen);
    Bind(ok, behaviour, &pupSelectControl::OnClose);
}

void BuildRate(GameObject& root) {
    auto* behaviour = root.AddComponent<pupRate>();
    GameObject& window = BuildWindow(root, {1000, 640}, "RATE US");
    // These stars are plain icons without buttons, 120 apart from x -240 to 240. The player
    // answers with the two buttons below.
    for (int i = 0; i < 5; ++i)
        AddIcon(window, "Star" + std::to_string(i + 1), "star", {-240.0f + 120.0f * static_cast<float>(i), 150}, 100, kGold);
    AddLabel(window, "Message", "Enjoying the game? Rate it and get", 44, {0, 30}, {900, 70});
    AddIcon(window, "CoinIcon", "coin", {-110, -50}, 70, kGold);
    // Completes the sentence begun in the row above. The amount is fixed text that pupRate gets no
    // pointer to, so it does not follow a change of the bonus by itself.
    AddLabel(window, "Bonus", "5000", 60, {40, -50}, {220, 80}, kGold);
    Button& no = AddIconButton(window, "NoButton", "", "LATER", {-200, -200}, kButton, kGrey);
    Bind(no, behaviour, &pupRate::OnClickNo);
    Button& yes = AddIconButton(window, "YesButton", "star", "RATE", {200, -200}, kButton, kGreen);
    Bind(yes, behaviour, &pupRate::OnClickYes);
}

void BuildLoading(GameObject& root) {
    // The backdrop reaches a little past every edge of any screen shape.
    GameObject& layer = AddStretchLayer(root);
    auto* face = layer.AddComponent<Image>();
    face->color = Color{0.08f, 0.1f, 0.16f, 1.0f};
    // The labels have a group of their own so that StretchContent works on them alone, while the
    // backdrop image stays on the layer.
    GameObject& content = AddStretchGroup(layer, "Content");
    AddLabel(content, "Title", "KESTROVA", 140, {0, 60}, {1400, 200}, palette::kCoin);
    AddLabel(content, "Loading", "Loading...", 48, {0, -120}, {800, 80}, kDim);
    StretchContent(layer, content.transform());
    // Nothing on this screen is handed to the behaviour, so no pointer to it is kept.
    root.AddComponent<pupLoading>();
}

}  // namespace

void RegisterMenuPopups() {
    // Registered ahead of the popups because BuildSelectLevel loads it by this path. It is a part
    // used inside a popup and not a popup itself, so it goes straight to Templates.
    Templates::Register("Popup/LevelItem", BuildLevelCell);
    RegisterPopup("SelectLevel", BuildSelectLevel);
    RegisterPopup("DailyReward", BuildDailyReward);
    RegisterPopup("SpinReward", BuildSpinReward);
    RegisterPopup("Claim", BuildClaim);
    RegisterPopup("Setting", BuildSetting);
    RegisterPopup("SelectControl", BuildSelectControl);
    RegisterPopup("Rate", BuildRate);
    RegisterPopup("Loading", BuildLoading);
}

}  // namespace content::popups
