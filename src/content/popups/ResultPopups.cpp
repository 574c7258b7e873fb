// The popups of the end of a level and of the pause: "Complete", "Fail", "ReviveAds", "Pause".

#include <memory>

#include "audio/GameSounds.h"
#include "content/Palette.h"
#include "content/popups/PopupCanvas.h"
#include "content/popups/PopupKit.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/ResultPopups.h"
#include "ui/ScoreText.h"
#include "ui/SettingPopups.h"
#include "track/Props.h"

using namespace engine;

namespace content::popups {

namespace {

// Fn is a separate template parameter, so a method inherited from a base of Behaviour can be bound
// as well. It must be callable without arguments.
template <class Behaviour, class Fn>
void Bind(Button& button, Behaviour* behaviour, Fn fn) {
    // The closure keeps its own Ref and tests it at each press, not when bound. A press whose
    // target tests false does nothing.
    Ref<Behaviour> target = behaviour;
    button.onClick.Add([target, fn] {
        if (target) (target.get()->*fn)();
    });
}

// An empty parent that fills its own parent, so children keep the same centre and coordinates they
// would have without it. It gives a behaviour one object through which a whole group can be shown
// or hidden.
GameObject& AddGroupObject(GameObject& parent, const char* name) {
    GameObject* go = CreateUIObject(name, &parent.transform());
    go->GetComponent<RectTransform>()->SetStretch();
    return *go;
}

// Seconds from the start of the clip. The landing time is shared by the scale, rotation, sparks
// and sound, which keeps them in step; it must stay below the 0.4 scale key, and the clip length
// above the last scale key at 0.5.
constexpr float kStarLands = 0.28f;
constexpr float kStarClip = 0.6f;
// Used both by the clip and by AddEarnedStar, so the animated paths match the sparks that exist.
// The direction formula yields just four corners, so further sparks would fly along paths already
// taken.
constexpr int kSparks = 4;

// A star's entrance: it drops in spinning and oversized, lands with its sound and a burst of
// sparks, settles, and hands the turn on to the next part of the popup.
std::shared_ptr<const AnimationClip> StarEntrance() {
    // Built on the first call and then shared by every star, which is why it is const. Nothing
    // specific to one star may be put in it; the end event finds its star through the Animation it
    // is given.
    static const std::shared_ptr<const AnimationClip> clip = [] {
        AnimationClip c("StarIn", kStarClip);
        // The empty path means the animated object itself. The star shrinks from 2.2 to 0.85, a
        // squash below its true size at impact, swings up to 1.12 and rests at 1 from 0.5 seconds
        // on.
        c.AddScale("", {{0.0f, Vector3(2.2f, 2.2f, 1)}, {kStarLands, Vector3(0.85f, 0.85f, 1)},
                        {0.4f, Vector3(1.12f, 1.12f, 1)}, {0.5f, Vector3::one()}},
                   Ease::OutQuad);
        c.AddRotation("", {{0.0f, Vector3(0, 0, -120)}, {kStarLands, Vector3::zero()}}, Ease::OutQuad);
        c.AddAlpha("", {{0.0f, 0.0f}, {0.12f, 1.0f}});
        // The sparks are active only between landing and the end of the clip, so a finished star
        // is left without them.
        c.AddActive("Sparkles", {{0.0f, false}, {kStarLands, true}, {kStarClip, false}});
        for (int i = 0; i < kSparks; ++i) {
            const std::string path = "Sparkles/Spark" + std::to_string(i + 1);
            // Sends one spark to each corner: index 0 goes to (-130, 105), 1 to (130, 105), 2 to
            // (-130, -105) and 3 to (130, -105).
            const float dx = (i % 2 == 0 ? -1.0f : 1.0f) * 130.0f, dy = (i < 2 ? 1.0f : -1.0f) * 105.0f;
            c.AddAnchoredPosition(path, {{kStarLands, Vector2(0, 0)}, {kStarClip, Vector2(dx, dy)}}, Ease::OutQuad);
            c.AddAlpha(path, {{kStarLands, 1.0f}, {kStarClip, 0.0f}});
        }
        // This event is named by a string, so the compiler will not notice if the method it refers
        // to is renamed.
        c.AddEvent(kStarLands, "PlayRestOfFXs");
        // The chain advances only when the clip reaches its end. A star without a
        // TriggerNextAnimation finishes quietly and starts nothing.
        c.AddEvent(kStarClip, [](Animation& a) {
            if (auto* next = a.GetComponent<TriggerNextAnimation>()) next->PlayNext();
        });
        return std::make_shared<const AnimationClip>(std::move(c));
    }();
    return clip;
}

// Prepares a gold star for the shared entrance clip. It is hidden by a zero scale, not by
// deactivation, so the object stays active and the clip's own scale keys bring it into view.
void AddEarnedStar(Image& star) {
    GameObject& go = star.gameObject();
    // Out of sight until its turn in the entrance.
    go.transform().set_localScale(Vector3::zero());
    // The names "Sparkles" and "Spark1" to "Spark4" are the paths that StarEntrance animates, so a
    // rename here must be repeated there.
    GameObject* sparkles = CreateUIObject("Sparkles", &go.transform());
    sparkles->GetComponent<RectTransform>()->SetStretch();
    for (int i = 0; i < kSparks; ++i)
        AddIcon(*sparkles, "Spark" + std::to_string(i + 1), "star", {0, 0}, 50, Color{1.0f, 1.0f, 0.92f, 1.0f});
    sparkles->SetActive(false);

    auto* hit = go.AddComponent<AudioSource>();
    hit->clip = std::string(game_sounds::kStar);
    auto* effects = go.AddComponent<SuccessStarEffects>();
    effects->HitSFX = hit;
    effects->Sparkles = sparkles;
    go.AddComponent<TriggerNextAnimation>();
    auto* entrance = go.AddComponent<Animation>();
    entrance->AddClip(StarEntrance());
    // Must equal the name given to the clip in StarEntrance. Automatic play is off, so the star
    // stays invisible until something starts its animation; this lets the stars come in one after
    // another.
    entrance->clip = "StarIn";
    entrance->playAutomatically = false;
}

// Builds the tree and fills the pointers of pupComplete as it goes. The title, time, coin and
// bonus texts are starting values, and the behaviour gets a pointer to each of those labels; the
// captions are fixed and need none.
void BuildComplete(GameObject& root) {
    auto* behaviour = root.AddComponent<pupComplete>();
    Text* title = nullptr;
    // The title must not be empty: BuildWindow sets the pointer only when it makes a title bar,
    // and the lines below dereference it.
    GameObject& window = BuildWindow(root, {1100, 840}, "Level", &title);
    behaviour->TitleLabel = title;
    title->gameObject().AddComponent<PopIn>();

    // Three dim stars show what could be earned; the earned ones pop in over them.
    for (int i = 0; i < 3; ++i) {
        // The x positions are -190, 0 and 190. The middle star is larger and sits 25 units higher,
        // and its slot uses the same values so that the two line up exactly.
        const Vector2 at{-190.0f + 190.0f * static_cast<float>(i), i == 1 ? 250.0f : 225.0f};
        const float size = i == 1 ? 170.0f : 140.0f;
        AddIcon(window, "StarSlot" + std::to_string(i + 1), "star", at, size, Color{0, 0, 0, 0.45f});
        Image& star = AddIcon(window, "Star" + std::to_string(i + 1), "star", at, size, kGold);
        AddEarnedStar(star);
        // Stored from left to right, so index 0 is the left star. The dim slots are not stored, as
        // they stay visible whatever was earned.
        behaviour->StarContainer.emplace_back(&star.gameObject());
    }

    AddLabel(window, "TimeCaption", "TIME", 44, {-200, 105}, {220, 70}, Color{0.75f, 0.8f, 0.9f, 1.0f},
             TextAnchor::MiddleRight);
    behaviour->TimeLabel = &AddLabel(window, "TimeLabel", "00:00.000", 56, {90, 105}, {340, 70}, kTextColor,
                                     TextAnchor::MiddleLeft);

    // The rows are children of the inner face and so are placed from its centre, 45 units below
    // that of the window: one row at 50 above it, the other at 50 below.
    GameObject& rows = AddFramedPanel(window, "Results", {760, 210}, {0, -45}, kInset, Color{1, 1, 1, 0.15f}, 3.0f);
    Image& coinIcon = AddIcon(rows, "CollectedCoinIcon", "coin", {-250, 50}, 80, palette::kCoin);
    coinIcon.gameObject().AddComponent<PopIn>();
    behaviour->CollectedCoinIcon = &coinIcon.gameObject();
    AddLabel(rows, "CoinsCaption", "COINS", 40, {-110, 50}, {180, 70}, Color{0.75f, 0.8f, 0.9f, 1.0f},
             TextAnchor::MiddleLeft);
    behaviour->CollectedCoinLabel =
        &AddScoreText(rows, "CollectedCoinLabel", 56, {180, 50}, {300, 80}, kTextColor, TextAnchor::MiddleRight);
    Image& goldIcon = AddIcon(rows, "TotalCoinIcon", "coin", {-250, -50}, 80, kGold);
    goldIcon.gameObject().AddComponent<PopIn>();
    behaviour->TotalCoinIcon = &goldIcon.gameObject();
    AddLabel(rows, "GoldCaption", "GOLD", 40, {-110, -50}, {180, 70}, Color{0.75f, 0.8f, 0.9f, 1.0f},
             TextAnchor::MiddleLeft);
    behaviour->TotalCoinLabel =
        &AddScoreText(rows, "TotalCoinLabel", 64, {180, -50}, {300, 80}, kGold, TextAnchor::MiddleRight);

    // All four buttons share this parent, so the behaviour can handle them through the single
    // Buttons pointer.
    GameObject& buttons = AddGroupObject(window, "Buttons");
    behaviour->Buttons = &buttons;
    Button& ads = AddIconButton(buttons, "AdsButton", "video", "+0", {0, -225}, {520, 110}, kPurple);
    behaviour->adsButton = &ads;
    // The "+0" text matters beyond its looks: with an empty string AddIconButton would create no
    // label and this pointer would be null.
    behaviour->txtAdsCoin = ButtonLabel(ads);
    Bind(ads, behaviour, &pupComplete::OnClickX3);
    Button& retry = AddIconButton(buttons, "RetryButton", "retry", "RETRY", {-350, -350}, {330, 120}, kBlue);
    Bind(retry, behaviour, &pupComplete::OnRetryClick);
    Button& garage = AddIconButton(buttons, "GarageButton", "home", "GARAGE", {0, -350}, {330, 120}, kGrey);
    Bind(garage, behaviour, &pupComplete::OnMainMenu);
    Button& next = AddIconButton(buttons, "NextButton", "play", "NEXT", {350, -350}, {330, 120}, kGreen);
    behaviour->NextLevelButton = &next;
    Bind(next, behaviour, &pupComplete::OnNextClick);
}

// Registered under two names, so any change here shows in both the "Fail" and the "TimeUp" popup.
void BuildFail(GameObject& root) {
    auto* behaviour = root.AddComponent<pupFail>();
    Text* title = nullptr;
    GameObject& window = BuildWindow(root, {1000, 660}, "Out of Street", &title);
    behaviour->TitleLabel = title;
    AddIcon(window, "FailIcon", "close", {0, 170}, 150, kRed);
    AddLabel(window, "Message", "The car left the road.", 48, {0, 50}, {860, 80});
    Button& bonus = AddIconButton(window, "BonusButton", "video", "+1000 GOLD", {0, -80}, {560, 120}, kPurple);
    behaviour->btnAds = &bonus;
    Bind(bonus, behaviour, &pupFail::OnBonusClick);
    Button& retry = AddIconButton(window, "RetryButton", "retry", "RETRY", {-200, -230}, {340, 120}, kGreen);
    Bind(retry, behaviour, &pupFail::OnRetryClick);
    Button& garage = AddIconButton(window, "GarageButton", "home", "GARAGE", {200, -230}, {340, 120}, kGrey);
    Bind(garage, behaviour, &pupFail::OnGarageClick);
}

// Both kinds of revive share this layout and the same handlers. The parameter picks the title,
// message and button icon, and is stored on the behaviour because WatchAds is bound in either
// case.
void BuildRevive(GameObject& root, bool free) {
    auto* behaviour = root.AddComponent<pupReviveAds>();
    behaviour->free = free;
    GameObject& window = BuildWindow(root, {940, 720}, free ? "FREE REVIVE" : "CONTINUE?");
    // The countdown in a ring.
    GameObject* ring = CreateUIObject("Ring", &window.transform());
    ring->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {230, 230}, {0, 150});
    auto* ringImage = ring->AddComponent<Image>();
    ringImage->shape = ImageShape::Ellipse;
    ringImage->color = kFrame;
    ringImage->raycastTarget = false;
    // The ring is a full disc with a smaller one on top. Insets of 14 on each side of 230 leave a
    // face of 202, so a band 14 units wide remains visible.
    GameObject* inner = CreateUIObject("RingFace", &ring->transform());
    inner->GetComponent<RectTransform>()->SetStretch({0, 0}, {1, 1}, 14, 14, 14, 14);
    auto* innerImage = inner->AddComponent<Image>();
    innerImage->shape = ImageShape::Ellipse;
    innerImage->color = kInset;
    innerImage->raycastTarget = false;
    // Created after the ring's face so that the digits are drawn over it.
    behaviour->txtTime = &AddLabel(*ring, "txtTime", "10", 110, {0, 0}, {230, 230});
    AddLabel(window, "Message", free ? "Go on from the checkpoint, on the house" : "Watch a video to go on from the checkpoint",
             34, {0, -15}, {880, 70});
    Button& watch = AddIconButton(window, "WatchButton", free ? "play" : "video", "REVIVE", {0, -140}, {480, 130}, kGreen);
    Bind(watch, behaviour, &pupReviveAds::WatchAds);
    // With no icon the label gets the whole width less 28, here 332. Ten characters would fit at
    // 47, but the height of 96 limits the font to 38.
    Button& skip = AddIconButton(window, "SkipButton", "", "NO, THANKS", {0, -280}, {360, 96}, kGrey);
    // Takes the button's GameObject, not the Button, so hiding it removes the rim, face and label
    // together.
    behaviour->btnClose = &skip.gameObject();
    Bind(skip, behaviour, &pupReviveAds::OnClose);
}

// Unlike the other popups here, the behaviour is given no pointers to its widgets; the buttons
// reach it only through Bind.
void BuildPause(GameObject& root) {
    auto* behaviour = root.AddComponent<pupPause>();
    GameObject& window = BuildWindow(root, {900, 700}, "PAUSED");
    Button& resume = AddIconButton(window, "ResumeButton", "play", "RESUME", {0, 130}, {520, 140}, kGreen);
    Bind(resume, behaviour, &pupPause::OnResumeClick);
    Button& retry = AddIconButton(window, "RetryButton", "retry", "RETRY", {-190, -40}, {340, 120}, kBlue);
    Bind(retry, behaviour, &pupPause::OnRetryClick);
    Button& settings = AddIconButton(window, "SettingsButton", "settings", "SETTINGS", {190, -40}, {340, 120}, kBlue);
    Bind(settings, behaviour, &pupPause::OnSettingsClick);
    Button& garage = AddIconButton(window, "GarageButton", "home", "GARAGE", {0, -200}, {340, 120}, kGrey);
    Bind(garage, behaviour, &pupPause::OnMenuMenuClick);
}

}  // namespace

// Only stores the builders; no popup object is created until a template is used. The names are
// lookup keys, so a renamed entry must also be renamed wherever it is requested.
void RegisterResultPopups() {
    RegisterPopup("Complete", BuildComplete);
    RegisterPopup("Fail", BuildFail);
    // A builder receives nothing but the root, so a lambda supplies the free flag and one function
    // can serve two names.
    RegisterPopup("ReviveAds", [](GameObject& root) { BuildRevive(root, false); });
    // The kinds without an entry in the popup table: the free first revive, and the time-up fail
    // (which no rule of the game raises), shown as the fail popup.
    RegisterPopup("Revive", [](GameObject& root) { BuildRevive(root, true); });
    RegisterPopup("TimeUp", BuildFail);
    RegisterPopup("Pause", BuildPause);
}

}  // namespace content::popups
