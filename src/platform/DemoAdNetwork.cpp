/*
 * Reads ad scripts from JSON settings and draws, with engine UI widgets, the ads that the scripted
 * base class times and decides on. OnShowStarted builds the overlay, each OnShowTick passes
 * through Refresh to move the countdown and bar, and OnShowEnded takes the overlay down. The
 * banner has no such hooks: RefreshBanner compares bannerVisible() with the strip that exists and
 * builds or removes it. Both widget trees are roots kept across scene loads, so this class has to
 * destroy them itself.
 */
#include "platform/DemoAdNetwork.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace platform {

// --- Settings ----------------------------------------------------------------------------------

void ReadAdScript(std::string_view settingsJson, std::string_view networkName, AdScript& script) {
    // With exceptions switched off, malformed text comes back as a discarded value instead of
    // throwing, and the check below catches it.
    nlohmann::json doc = nlohmann::json::parse(settingsJson, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Debug::LogError("Ad network settings are not a JSON object; the defaults apply");
        return;
    }
    auto networks = doc.find("networks");
    // A missing section or network entry is no error: the function returns quietly and the script
    // keeps what it held.
    if (networks == doc.end() || !networks->is_object()) return;
    auto entry = networks->find(std::string(networkName));
    if (entry == networks->end() || !entry->is_object()) return;
    const nlohmann::json& n = *entry;
    // Writes to `out` only after every check has passed. For example, an "interstitialSeconds" of
    // 0.2 is below its limit of 0.5, so it is logged and the earlier length stays.
    auto number = [&](const char* key, double& out, double lowest) {
        auto it = n.find(key);
        if (it == n.end()) return;
        // The type test has to come first, because get<double>() throws on a value that is not a
        // number.
        if (!it->is_number() || it->get<double>() < lowest || !std::isfinite(it->get<double>())) {
            Debug::LogError(fmt::format("Ad network settings of {}: '{}' must be a number of at least {}", networkName,
                                        key, lowest));
            return;
        }
        out = it->get<double>();
    };
    // Only values written as integers pass: 509 is accepted, while 509.0 parses as a
    // floating-point number and is logged and ignored.
    auto integer = [&](const char* key, int& out) {
        auto it = n.find(key);
        if (it == n.end()) return;
        if (!it->is_number_integer()) {
            Debug::LogError(fmt::format("Ad network settings of {}: '{}' must be a whole number", networkName, key));
            return;
        }
        out = it->get<int>();
    };
    if (auto it = n.find("fill"); it != n.end()) {
        // A value that is not a string becomes nullopt, so it ends in the same error as an unknown
        // word.
        std::optional<AdFill> fill = it->is_string() ? ParseAdFill(it->get<std::string>()) : std::nullopt;
        if (fill)
            script.fill = *fill;
        else
            Debug::LogError(fmt::format("Ad network settings of {}: 'fill' must be fill, nofill or fail", networkName));
    }
    number("loadDelay", script.loadDelay, 0.0);
    number("interstitialSeconds", script.interstitialSeconds, 0.5);
    number("rewardedSeconds", script.rewardedSeconds, 0.5);
    number("appOpenSeconds", script.appOpenSeconds, 0.5);
    number("revenue", script.revenue, 0.0);
    integer("noFillCode", script.noFillCode);
    integer("failCode", script.failCode);
    integer("showFailCode", script.showFailCode);
    if (auto it = n.find("failMessage"); it != n.end() && it->is_string()) script.failMessage = it->get<std::string>();
    if (auto it = n.find("showFails"); it != n.end() && it->is_boolean()) script.showFails = it->get<bool>();
}

// --- The overlay -------------------------------------------------------------------------------

namespace {

// Adds a label as a child of `parent`; `position` is its offset from `anchor`. Labels never take
// touches, so one lying on a button or panel does not keep the press from it.
Text& AddText(GameObject& parent, const char* name, std::string text, int size, Vector2 anchor, Vector2 position,
              Vector2 box, Color color, bool bold = false) {
    GameObject* go = CreateUIObject(name, &parent.transform());
    go->GetComponent<RectTransform>()->SetFixed(anchor, box, position);
    auto* label = go->AddComponent<Text>();
    label->text = std::move(text);
    label->fontSize = size;
    label->color = color;
    label->bold = bold;
    label->raycastTarget = false;
    return *label;
}

// The panel comes back without a size or position, so the caller must place it through
// rectTransform(). Callers also switch raycastTarget off on panels that should let touches
// through.
Image& AddPanel(GameObject& parent, const char* name, Color color, float radius) {
    GameObject* go = CreateUIObject(name, &parent.transform());
    auto* image = go->AddComponent<Image>();
    image->color = color;
    image->cornerRadius = radius;
    return *image;
}

std::string KindText(AdFormat format, std::string_view network) {
    switch (format) {
        case AdFormat::Rewarded: return fmt::format("Rewarded video by {} - watch to the end to earn the reward", network);
        case AdFormat::AppOpen: return fmt::format("Welcome back - an ad by {}", network);
        default: return fmt::format("An ad by {}", network);
    }
}

}  // namespace

// DontDestroyOnLoad keeps both roots through scene changes, so without this they would stay on
// screen after the network is gone. The alive token is released with the members, which disarms a
// close button that is still around.
DemoAdNetwork::~DemoAdNetwork() {
    if (GameObject* go = overlay_.get()) Destroy(go);
    if (GameObject* go = banner_.get()) Destroy(go);
}

void DemoAdNetwork::SetBannerVisible(bool visible) {
    // The base call comes first because RefreshBanner reads its result through bannerVisible().
    ScriptedAdNetwork::SetBannerVisible(visible);
    RefreshBanner();
}

void DemoAdNetwork::Update(double realSeconds) {
    ScriptedAdNetwork::Update(realSeconds);
    // Checking on every update also catches a change of bannerVisible() that did not come through
    // SetBannerVisible.
    RefreshBanner();
}

void DemoAdNetwork::RefreshBanner() {
    bool wanted = bannerVisible();
    // Returns when the strip already matches the wanted state, so the check on every update builds
    // nothing twice.
    if (wanted == static_cast<bool>(banner_)) return;
    if (!wanted) {
        if (GameObject* go = banner_.get()) Destroy(go);
        banner_.reset();
        return;
    }
    GameObject* root = CreateUIObject("AdBanner", nullptr);
    root->AddComponent<Canvas>()->sortingOrder = kBannerSortingOrder;
    DontDestroyOnLoad(root);
    // The standard banner's shape (728 x 90) at the bottom centre; it takes the touches on it.
    Image& strip = AddPanel(*root, "Strip", Color{0.95f, 0.96f, 0.98f, 0.96f}, 10.0f);
    strip.rectTransform().SetFixed({0.5f, 0.0f}, {728, 90}, {0, 49});
    AddText(strip.gameObject(), "Label", fmt::format("Advertisement - a banner by {}", name()), 30, {0.5f, 0.5f},
            {0, 0}, {700, 80}, Color{0.15f, 0.17f, 0.25f}, true);
    banner_ = root;
}

void DemoAdNetwork::OnShowStarted(AdFormat format) {
    // Clears an overlay left from an earlier show, so overlay_ never loses track of one that is
    // still on screen.
    if (GameObject* old = overlay_.get()) Destroy(old);
    GameObject* root = CreateUIObject("AdOverlay", nullptr);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    // The ad outlives a scene load that happens behind it.
    DontDestroyOnLoad(root);
    // Buttons need an event system; a scene without one (the splash) gets one for the ad.
    if (!EventSystem::current) root->AddComponent<EventSystem>();

    // The backdrop takes every touch, so nothing of the game below can be pressed.
    Image& backdrop = AddPanel(*root, "Backdrop", Color{0.03f, 0.04f, 0.07f, 0.97f}, 0.0f);
    backdrop.rectTransform().SetStretch();

    Image& card = AddPanel(*root, "Card", Color{0.13f, 0.16f, 0.25f, 1.0f}, 36.0f);
    card.rectTransform().SetFixed({0.5f, 0.5f}, {1240, 640});
    // Touches on the card fall through to the backdrop, which absorbs them.
    card.raycastTarget = false;
    GameObject& c = card.gameObject();
    AddText(c, "Title", "Advertisement", 110, {0.5f, 1.0f}, {0, -120}, {1200, 150}, Color{1.0f, 0.78f, 0.2f}, true);
    AddText(c, "Kind", KindText(format, name()), 38, {0.5f, 1.0f}, {0, -230}, {1200, 60}, Color{0.8f, 0.85f, 0.95f});
    Text& countdown = AddText(c, "Countdown", "", 64, {0.5f, 0.5f}, {0, -40}, {1200, 100}, Color::white(), true);
    // Kept so that Refresh can rewrite the label, which starts empty and gets its first text at
    // the end of this method.
    countdown_ = &countdown;

    Image& track = AddPanel(c, "ProgressTrack", Color{0.05f, 0.06f, 0.1f, 1.0f}, 14.0f);
    track.rectTransform().SetFixed({0.5f, 0.0f}, {1000, 28}, {0, 110});
    track.raycastTarget = false;
    Image& bar = AddPanel(track.gameObject(), "Progress", Color{1.0f, 0.62f, 0.1f, 1.0f}, 14.0f);
    bar.rectTransform().SetStretch();
    // The bar always spans the whole track; only its filled share changes, so progress needs no
    // resizing.
    bar.type = ImageType::Filled;
    bar.fillMethod = FillMethod::Horizontal;
    bar.set_fillAmount(0.0f);
    bar.raycastTarget = false;
    progress_ = &bar;

    // The close button sits in the screen's top-right corner, as phone ads have it.
    Image& close = AddPanel(*root, "Close", Color{0.92f, 0.94f, 0.98f, 1.0f}, 0.0f);
    close.shape = ImageShape::Ellipse;
    close.rectTransform().SetFixed({1.0f, 1.0f}, {130, 130}, {-100, -100});
    AddText(close.gameObject(), "Label", "X", 64, {0.5f, 0.5f}, {0, 0}, {130, 130}, Color{0.1f, 0.1f, 0.15f}, true);
    auto* button = close.gameObject().AddComponent<Button>();
    // A click that lands after this network was replaced finds its token gone and does nothing.
    std::weak_ptr<bool> alive = aliveToken_;
    // The callback holds `this` as a plain pointer, so it must lock the token before touching any
    // member.
    button->onClick.Add([this, alive] {
        if (auto token = alive.lock(); token && *token) CloseShowing();
    });

    overlay_ = root;
    // Forces the first Refresh to write the label. Without the reset, an ad closed at 5 s followed
    // by one starting at 5 s would match the old count and leave the new label empty.
    shownSeconds_ = -1;
    Refresh(format);
}

// Redraws from showRemaining() and showLength(), which must already describe the current ad. With
// 4 s left of 5 the bar is filled to 0.2; a length of zero shows a full bar instead of dividing by
// zero.
void DemoAdNetwork::Refresh(AdFormat format) {
    double left = showRemaining();
    double length = showLength();
    if (Image* bar = progress_.get()) bar->set_fillAmount(length > 0.0 ? static_cast<float>(1.0 - left / length) : 1.0f);
    // Rounds up, so 3.2 s left reads 4 and 0 appears only at the end. The tiny subtraction keeps a
    // rounding error such as 3.0000000001 from showing as 4.
    int seconds = static_cast<int>(std::ceil(left - 1e-9));
    // The bar moves on every call, but the text is rebuilt only when the whole second changes.
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    if (Text* t = countdown_.get())
        t->text = format == AdFormat::Rewarded ? fmt::format("Reward in {} s", seconds)
                                               : fmt::format("Closes in {} s", seconds);
}

void DemoAdNetwork::OnShowTick(AdFormat format) { Refresh(format); }

// The label and bar are descendants of the overlay and go with it, so all three references are
// cleared together; Refresh skips empty ones.
void DemoAdNetwork::OnShowEnded(AdFormat) {
    if (GameObject* go = overlay_.get()) Destroy(go);
    overlay_.reset();
    countdown_.reset();
    progress_.reset();
}

}  // namespace platform
