/*
 * Answers review requests one frame later, draws the rating dialog and passes store addresses to
 * an installed opener. A request travels through a short-lived helper object whose Update makes
 * the call. LaunchReviewFlow builds the dialog, and its buttons lead to Answer, which removes it
 * and reports the choice. The request counter, the opener and the last address are file-level
 * variables without a lock, so calls belong on one thread.
 */
#include "platform/ReviewService.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace platform {

namespace {

// Incremented before use, so the first request gets 1 and 0 remains the value of a ReviewInfo no
// request has filled. Requests that fail take a number too.
int nextRequest = 0;
UrlOpener::Opener installedOpener;
std::string lastOpened;

// A helper object that runs a call in the next frame, so the answer arrives as a service's would.
class NextFrameCall : public Behaviour {
public:
    std::function<void()> call;
    void Update() override {
        // The call is moved to a local before the object is destroyed, so the function being run
        // is not a member of an object on its way out. Clearing the member means a further Update
        // would do nothing.
        auto c = std::move(call);
        call = nullptr;
        Destroy(&gameObject());
        if (c) c();
    }
};

void CallNextFrame(std::function<void()> call) {
    GameObject::Create("ReviewAnswer")->AddComponent<NextFrameCall>()->call = std::move(call);
}

// Builds dark text that takes no pointer input, so it cannot get in the way of a button it lies
// on. The returned reference lets callers adjust the style, as DialogButton does for white bold
// text.
Text& Label(Transform& parent, const char* name, std::string text, int size, Vector2 pos, Vector2 box) {
    GameObject* go = CreateUIObject(name, &parent);
    go->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, box, pos);
    auto* t = go->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->color = Color{0.1f, 0.1f, 0.12f, 1.0f};
    t->raycastTarget = false;
    return *t;
}

Button& DialogButton(Transform& parent, const char* name, const char* label, Vector2 pos, Color color) {
    GameObject* go = CreateUIObject(name, &parent);
    go->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {260, 90}, pos);
    auto* image = go->AddComponent<Image>();
    image->color = color;
    image->cornerRadius = 20.0f;
    Text& t = Label(go->transform(), "Label", label, 40, {0, 0}, {260, 90});
    t.color = Color::white();
    t.bold = true;
    return *go->AddComponent<Button>();
}

}  // namespace

std::string_view ReviewErrorName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::PlayStoreNotFound:
            return "PlayStoreNotFound";
        case ReviewErrorCode::InvalidRequest:
            return "InvalidRequest";
    }
    // Reached only by a number cast to the enum that matches none of its names.
    return "Unknown";
}

void ReviewManager::RequestReviewFlow(std::function<void(ReviewErrorCode, ReviewInfo)> onDone) {
    // The code is read now, not when the answer arrives, so changing failRequestsWith afterwards
    // does not affect a request already made. The lambda captures copies and not the manager,
    // which may be gone by the next frame.
    const ReviewErrorCode code = failRequestsWith;
    const ReviewInfo info{++nextRequest};
    CallNextFrame([onDone = std::move(onDone), code, info] {
        if (onDone) onDone(code, info);
    });
}

void ReviewManager::LaunchReviewFlow(ReviewInfo, std::function<void(bool)> onDone) {
    ReviewDialog::Show(std::move(onDone));
}

void ReviewDialog::Awake() { Instance = this; }

void ReviewDialog::OnDestroy() {
    // Clears Instance only if it still points here. When a newer dialog has taken the place, the
    // end of the older one must not wipe it.
    if (Instance.get() == this) Instance.reset();
}

void ReviewDialog::Answer(bool rated) {
    // Taking the callback out first means a second answer, such as a quick double tap, finds
    // nothing to call. It runs last, from a local, so it may open another dialog.
    auto answer = std::move(onAnswer);
    onAnswer = nullptr;
    Destroy(&gameObject());
    if (answer) answer(rated);
}

// Later objects are created after earlier ones under the same parent: shade before box, then
// texts, stars and buttons inside the box. The callback is attached before the buttons get their
// handlers.
ReviewDialog& ReviewDialog::Show(std::function<void(bool)> onAnswer) {
    GameObject* root = CreateUIObject("ReviewDialog", nullptr);
    root->AddComponent<Canvas>()->sortingOrder = 90;
    GameObject* shade = CreateUIObject("Shade", &root->transform());
    shade->GetComponent<RectTransform>()->SetStretch();
    shade->AddComponent<Image>()->color = Color{0, 0, 0, 0.45f};
    GameObject* box = CreateUIObject("Box", &root->transform());
    box->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {760, 420});
    auto* face = box->AddComponent<Image>();
    face->color = Color{0.97f, 0.97f, 0.98f, 1.0f};
    face->cornerRadius = 28.0f;
    Label(box->transform(), "Title", "Enjoying Kestrova?", 52, {0, 130}, {700, 80}).bold = true;
    Label(box->transform(), "Body", "Tap RATE to leave a rating in the store.", 34, {0, 45}, {700, 60});
    for (int i = 0; i < 5; ++i) {
        GameObject* star = CreateUIObject("Star", &box->transform());
        // The five stars sit 70 apart around the centre: x is -140, -70, 0, 70 and 140.
        star->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {60, 60}, {-140.0f + 70.0f * static_cast<float>(i), -35});
        auto* img = star->AddComponent<Image>();
        img->sprite = "star";
        img->color = Color{1.0f, 0.78f, 0.1f, 1.0f};
        img->raycastTarget = false;
    }
    auto* dialog = root->AddComponent<ReviewDialog>();
    dialog->onAnswer = std::move(onAnswer);
    // The click handlers hold a Ref and test it before each use, so a click that comes after the
    // dialog has gone is dropped.
    Ref<ReviewDialog> self = dialog;
    DialogButton(box->transform(), "NotNowButton", "NOT NOW", {-160, -140}, Color{0.5f, 0.52f, 0.58f, 1.0f})
        .onClick.Add([self] {
            if (self) self->Answer(false);
        });
    DialogButton(box->transform(), "RateButton", "RATE", {160, -140}, Color{0.15f, 0.6f, 0.95f, 1.0f}).onClick.Add([self] {
        if (self) self->Answer(true);
    });
    return *dialog;
}

void UrlOpener::Install(Opener opener) { installedOpener = std::move(opener); }

bool UrlOpener::Open(const std::string& url) {
    // Recorded before anything can fail, so lastUrl() names the address even when no opener is
    // installed or the opener refuses it.
    lastOpened = url;
    if (!installedOpener) {
        Debug::Log("Store page (no URL handler in this run): " + url);
        return false;
    }
    if (!installedOpener(url)) {
        Debug::LogWarning("The store page could not be opened: " + url);
        return false;
    }
    Debug::Log("Store page opened: " + url);
    return true;
}

// The reference follows later calls to Open; copy the string to compare two addresses.
const std::string& UrlOpener::lastUrl() { return lastOpened; }

}  // namespace platform
