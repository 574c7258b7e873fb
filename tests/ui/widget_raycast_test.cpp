// Which UI element a pointer hits: canvas order, draw order, raycast flags and canvas groups.

#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "widget_support.h"

using namespace engine;
using namespace widget_test;

namespace {

class WidgetRaycast : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = MakeCanvas("HUD");
        back = MakeImage("Back", canvas->transform(), {0.5f, 0.5f}, {400, 400});
        front = MakeImage("Front", canvas->transform(), {0.5f, 0.5f}, {200, 200});
    }
    GameObject* Hit(Vector2 p) { return EventSystem::RaycastTop(p); }
    static constexpr Vector2 kCentre{960, 540};
    static constexpr Vector2 kBackOnly{960 + 150, 540};

    testing_support::TestWorld world;
    Canvas* canvas = nullptr;
    Image* back = nullptr;
    Image* front = nullptr;
};

TEST_F(WidgetRaycast, LaterSiblingsAndChildrenAreOnTop) {
    EXPECT_EQ(Hit(kCentre), &front->gameObject());
    EXPECT_EQ(Hit(kBackOnly), &back->gameObject());
    EXPECT_EQ(Hit({10, 10}), nullptr);

    // A child of the back image still draws over it, but under the later sibling.
    Image* badge = MakeImage("Badge", back->transform(), {0.5f, 0.5f}, {400, 50});
    EXPECT_EQ(Hit(kBackOnly), &badge->gameObject());
    EXPECT_EQ(Hit(kCentre), &front->gameObject());

    // Moving the back image after its sibling brings it (and its child) to the top.
    back->transform().SetSiblingIndex(1);
    EXPECT_EQ(Hit(kCentre), &badge->gameObject());
    EXPECT_EQ(Hit({960, 540 + 150}), &back->gameObject());
}

TEST_F(WidgetRaycast, HigherSortingOrderWinsWhateverTheCreationOrder) {
    Canvas* popup = MakeCanvas("Popups", 5);
    Image* dim = MakeImage("Backdrop", popup->transform(), {0.5f, 0.5f}, {50, 50});
    EXPECT_EQ(Hit(kCentre), &dim->gameObject());
    popup->sortingOrder = -1;
    EXPECT_EQ(Hit(kCentre), &front->gameObject());

    // Equal orders: the canvas created later draws (and takes pointers) on top.
    popup->sortingOrder = 0;
    EXPECT_EQ(Hit(kCentre), &dim->gameObject());

    popup->set_enabled(false);
    EXPECT_EQ(Hit(kCentre), &front->gameObject());
}

TEST_F(WidgetRaycast, NestedCanvasWithItsOwnOrderLiftsItsBranch) {
    GameObject* nestedGo = CreateUIObject("Overlay", &back->transform());
    nestedGo->GetComponent<RectTransform>()->SetStretch();
    auto* nested = nestedGo->AddComponent<Canvas>();
    Image* overlay = MakeImage("Overlay image", nestedGo->transform(), {0.5f, 0.5f}, {100, 100});
    EXPECT_EQ(Hit(kCentre), &front->gameObject());
    nested->overrideSorting = true;
    nested->sortingOrder = 1;
    EXPECT_EQ(Hit(kCentre), &overlay->gameObject());
}

TEST_F(WidgetRaycast, IgnoresNonTargetsInactiveAndDisabledGraphics) {
    front->raycastTarget = false;
    EXPECT_EQ(Hit(kCentre), &back->gameObject());
    front->raycastTarget = true;
    front->gameObject().SetActive(false);
    EXPECT_EQ(Hit(kCentre), &back->gameObject());
    front->gameObject().SetActive(true);
    front->set_enabled(false);
    EXPECT_EQ(Hit(kCentre), &back->gameObject());
    front->set_enabled(true);

    // Text takes pointers like images do.
    GameObject* labelGo = CreateUIObject("Label", &canvas->transform());
    labelGo->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {20, 20});
    auto* label = labelGo->AddComponent<Text>();
    EXPECT_EQ(Hit(kCentre), labelGo);
    label->raycastTarget = false;
    EXPECT_EQ(Hit(kCentre), &front->gameObject());
}

TEST_F(WidgetRaycast, CanvasGroupsLetPointersThroughAWholeBranch) {
    Image* icon = MakeImage("Icon", front->transform(), {0.5f, 0.5f}, {50, 50});
    auto* group = front->gameObject().AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(Hit(kCentre), &back->gameObject());  // the front image and its icon pass it on

    // A group that ignores its parents starts afresh.
    auto* own = icon->gameObject().AddComponent<CanvasGroup>();
    own->ignoreParentGroups = true;
    EXPECT_EQ(Hit(kCentre), &icon->gameObject());

    // Fading does not change hit testing; a disabled group has no effect.
    own->ignoreParentGroups = false;
    group->alpha = 0.0f;
    group->set_enabled(false);
    EXPECT_EQ(Hit(kCentre), &icon->gameObject());
    group->set_enabled(true);
    EXPECT_FLOAT_EQ(icon->drawColor().a, 0.0f);
    group->alpha = 0.5f;
    own->alpha = 0.5f;
    EXPECT_FLOAT_EQ(icon->drawColor().a, 0.25f);
}

TEST_F(WidgetRaycast, PointerOverUiAnswersPerFinger) {
    auto* system = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::current.get(), system);
    InputWriter::State().touches = {PointerDriver::Finger(3, kCentre, TouchPhase::Stationary),
                                    PointerDriver::Finger(4, {5, 5}, TouchPhase::Moved)};
    EXPECT_TRUE(system->IsPointerOverUI(3));
    EXPECT_FALSE(system->IsPointerOverUI(4));
    EXPECT_FALSE(system->IsPointerOverUI(9));  // no such finger
    EXPECT_FALSE(system->IsPointerOverUI(PointerEventData::kMousePointerId));  // fingers are down
    EXPECT_TRUE(system->IsPointerOverGameObject());

    InputWriter::State().touches = {PointerDriver::Finger(4, {5, 5}, TouchPhase::Moved)};
    EXPECT_FALSE(system->IsPointerOverGameObject());
    InputWriter::State().touches.clear();
    InputWriter::State().mousePosition = kBackOnly;
    EXPECT_TRUE(system->IsPointerOverUI(PointerEventData::kMousePointerId));
    EXPECT_TRUE(system->IsPointerOverGameObject());
}

}  // namespace
