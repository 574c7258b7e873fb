// The first scene: the boot object, which loads the player record, the ad controller and the audio
// controller, all living on through every later scene, under the game's title.

#include "content/SaveNoticeCanvas.h"
#include "ads/AdsController.h"
#include "audio/AudioController.h"
#include "content/Scenes.h"
#include "core/BootObject.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/ATTHelper.h"
#include "services/Tracking.h"
#include "ui/pupLoading.h"

using namespace engine;

namespace content {

namespace {

Text& AddLabel(GameObject& canvas, const char* name, const char* text, int size, Vector2 anchor, Vector2 position,
               Color color) {
    GameObject* go = CreateUIObject(name, &canvas.transform());
    go->GetComponent<RectTransform>()->SetFixed(anchor, {1600, static_cast<float>(size) * 1.6f}, position);
    auto* label = go->AddComponent<Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->raycastTarget = false;
    return *label;
}

}  // namespace

void BuildSplashScene(Scene&) {
    RenderSettings::scenery = false;
    BuildBootObject();
    BuildSaveNotice();
    BuildAdsController();
    BuildAudioController();
    // The services come up with the first scene, once per launch.
    GameObject* services = GameObject::Create("Tracking");
    services->AddComponent<Tracking>();
    services->AddComponent<ATTHelper>();

    GameObject* camera = GameObject::Create("Main Camera");
    camera->set_tag("MainCamera");
    camera->AddComponent<Camera>()->backgroundColor = Color{0.08f, 0.1f, 0.16f, 1.0f};

    GameObject* canvas = CreateUIObject("SplashCanvas", nullptr);
    canvas->AddComponent<Canvas>();
    GameObject* backdrop = CreateUIObject("Backdrop", &canvas->transform());
    backdrop->GetComponent<RectTransform>()->SetStretch();
    auto* image = backdrop->AddComponent<Image>();
    image->color = Color{0.08f, 0.1f, 0.16f, 1.0f};
    image->raycastTarget = false;

    AddLabel(*canvas, "Title", "KESTROVA", 160, {0.5f, 0.5f}, {0, 80}, Color{1.0f, 0.6f, 0.1f}).bold = true;
    AddLabel(*canvas, "Subtitle", "stunt racing", 56, {0.5f, 0.5f}, {0, -60}, Color{0.85f, 0.9f, 1.0f});
    AddLabel(*canvas, "Loading", "Loading...", 40, {0.5f, 0.0f}, {0, 90}, Color{0.7f, 0.75f, 0.8f});
    // Three seconds on the title, then the garage.
    canvas->AddComponent<pupLoading>();
}

}  // namespace content
