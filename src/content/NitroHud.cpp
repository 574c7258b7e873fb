#include "content/NitroHud.h"

#include "driving/HUDButton.h"
#include "driving/NitroButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/HUDButtonScreen.h"

using namespace engine;

namespace content {

void AddNitroTank(HUDButton& button, HUDButtonScreen* hud) {
    GameObject& go = button.gameObject();
    // The gauge: a ring round the button filling clockwise from the top as the tank fills.
    GameObject* gauge = CreateUIObject("NitroGauge", &go.transform());
    gauge->GetComponent<RectTransform>()->SetStretch();
    auto* ring = gauge->AddComponent<Image>();
    ring->shape = ImageShape::Ellipse;
    ring->type = ImageType::Filled;
    ring->fillMethod = FillMethod::Radial360;
    ring->color = Color::white();
    ring->raycastTarget = false;
    gauge->transform().SetSiblingIndex(1);

    // A glowing disc over the button while the tank is full.
    GameObject* full = CreateUIObject("FullNitro", &go.transform());
    full->GetComponent<RectTransform>()->SetStretch();
    auto* glow = full->AddComponent<Image>();
    glow->shape = ImageShape::Ellipse;
    glow->color = Color{0.35f, 0.9f, 1.0f, 0.55f};
    glow->raycastTarget = false;
    full->transform().SetSiblingIndex(2);
    full->SetActive(false);

    auto* tank = go.AddComponent<NitroButton>();
    tank->btnNitro = go.GetComponent<Button>();
    tank->imgNormalNitro = ring;
    tank->fullNitro = full;
    if (hud) hud->nitro = tank;
}

}  // namespace content
