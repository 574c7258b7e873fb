// Press, release, click and drag sequences from fingers and the mouse.

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Slider.h"
#include "widget_support.h"

using namespace engine;
using namespace widget_test;

namespace {

using Log = std::vector<std::string>;
constexpr auto Began = TouchPhase::Began;
constexpr auto Moved = TouchPhase::Moved;
constexpr auto Still = TouchPhase::Stationary;
constexpr auto Ended = TouchPhase::Ended;

// Each test starts with an event system, one canvas and two images whose recorders write into the
// same log, so one comparison checks both which events came and their order across objects.
class WidgetPointer : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        canvas = MakeCanvas("HUD");
        // Two buttons side by side at the bottom-left, 200 x 200 each.
        a = MakeImage("A", canvas->transform(), {0, 0}, {200, 200}, {200, 200});
        // With 200-unit sides and centres at x 200 and 500, A spans x 100 to 300 and B spans 400
        // to 600, which leaves a 100-unit gap between them.
        b = MakeImage("B", canvas->transform(), {0, 0}, {200, 200}, {500, 200});
        a->gameObject().AddComponent<PointerRecorder>(log);
        b->gameObject().AddComponent<PointerRecorder>(log);
    }
    static Touch F(int id, Vector2 p, TouchPhase phase) { return PointerDriver::Finger(id, p, phase); }

    // The recorders keep a reference to this log, so it is declared first and destroyed last. The
    // driver comes after the world because it holds a reference to it, and its destructor clears
    // the input hook before the world goes.
    Log log;
    testing_support::TestWorld world;
    PointerDriver input{world};
    Canvas* canvas = nullptr;
    Image* a = nullptr;
    Image* b = nullptr;
    // These are the centres of A and B. An offset below 100 along an axis stays on the same image,
    // which the drag tests use to release over the object they pressed.
    static constexpr Vector2 kA{200, 200};
    static constexpr Vector2 kB{500, 200};
};

TEST_F(WidgetPointer, TapIsDownUpClick) {
    input.Frame({F(0, kA, Began)});
    EXPECT_EQ(log, (Log{"down:A"}));
    input.Frame({F(0, kA, Still)});
    input.Frame({F(0, kA, Ended)});
    EXPECT_EQ(log, (Log{"down:A", "up:A", "click:A"}));
    // The press ended in the frame before, so a frame without touches must not release or click a
    // second time.
    input.Frame({});
    EXPECT_EQ(log.size(), 3u);
}

// A click needs press and release to resolve to the same object. Here the release lands on B, so A
// gets its release and the end of its drag but no click, and B hears nothing.
TEST_F(WidgetPointer, ReleasingOverAnotherObjectIsNoClick) {
    input.Frame({F(0, kA, Began)});
    input.Frame({F(0, kB, Ended)});  // a jump, recorded as one move past the drag threshold
    EXPECT_EQ(log, (Log{"down:A", "begindrag:A", "drag:A", "up:A", "enddrag:A"}));
}

TEST_F(WidgetPointer, DragStartsOnlyPastTheThresholdAndReportsEveryMove) {
    input.Frame({F(0, kA, Began)});
    input.Frame({F(0, kA + Vector2{6, 0}, Moved)});  // under 10 pixels
    EXPECT_EQ(log, (Log{"down:A"}));
    // The threshold is measured from the press position, not from the last frame: this step is
    // only 6 pixels, but the total of 12 is past 10. The first drag event follows begindrag in the
    // same frame.
    input.Frame({F(0, kA + Vector2{12, 0}, Moved)});
    EXPECT_EQ(log, (Log{"down:A", "begindrag:A", "drag:A"}));
    auto* rec = a->gameObject().GetComponent<PointerRecorder>();
    // The delta covers the step since the previous frame, 12 - 6 = 6, while pressPosition stays
    // where the finger went down.
    EXPECT_EQ(rec->last.delta, (Vector2{6, 0}));
    EXPECT_EQ(rec->last.pressPosition, kA);
    input.Frame({F(0, kA + Vector2{12, 0}, Still)});  // no movement, no drag event
    input.Frame({F(0, kA + Vector2{12, 30}, Moved)});
    input.Frame({F(0, kA + Vector2{12, 30}, Ended)});
    // The drag handler is the pressed object, so the release over it still clicks.
    EXPECT_EQ(log, (Log{"down:A", "begindrag:A", "drag:A", "drag:A", "up:A", "click:A", "enddrag:A"}));
}

// Press and drag handlers are looked up separately. Once a drag starts on an object other than the
// pressed one, the press is given up, so the knob gets its release early and no click can follow.
TEST_F(WidgetPointer, DraggingAwayFromAPressOnlyObjectReleasesItAtOnce) {
    // The child takes presses only, so the drag belongs to its parent A.
    Image* knob = MakeImage("Knob", a->transform(), {0.5f, 0.5f}, {50, 50});
    knob->gameObject().AddComponent<PressOnly>(log);
    input.Frame({F(0, kA, Began)});
    EXPECT_EQ(log, (Log{"down:Knob"}));
    // Moving 40 up passes the threshold and leaves the knob, which reaches 25 from its centre, but
    // stays on A. The knob's release falls between A's begindrag and its first drag.
    input.Frame({F(0, kA + Vector2{0, 40}, Moved)});
    EXPECT_EQ(log, (Log{"down:Knob", "begindrag:A", "up:Knob", "drag:A"}));
    // The knob was already released, so the end of the touch brings only enddrag and no second up.
    input.Frame({F(0, kA + Vector2{0, 40}, Ended)});
    EXPECT_EQ(log, (Log{"down:Knob", "begindrag:A", "up:Knob", "drag:A", "enddrag:A"}));
}

// The icon covers the centre of B but has no handler, so press, release and click all go up to its
// parent. The last check confirms that the icon itself carries no recorder.
TEST_F(WidgetPointer, EventsClimbToTheNearestHandler) {
    Image* icon = MakeImage("Icon", b->transform(), {0.5f, 0.5f}, {40, 40});
    input.Frame({F(0, kB, Began)});
    input.Frame({F(0, kB, Ended)});
    EXPECT_EQ(log, (Log{"down:B", "up:B", "click:B"}));
    EXPECT_EQ(icon->gameObject().GetComponents<PointerRecorder>().size(), 0u);
}

TEST_F(WidgetPointer, EachFingerHasItsOwnPress) {
    input.Frame({F(0, kA, Began)});
    // Finger 0 has to be listed in each frame while it is held, because a touch missing from the
    // list counts as released.
    input.Frame({F(0, kA, Still), F(1, kB, Began)});
    input.Frame({F(0, kA, Still), F(1, kB, Ended)});
    EXPECT_EQ(log, (Log{"down:A", "down:B", "up:B", "click:B"}));
    auto* system = EventSystem::current.get();
    ASSERT_NE(system->GetPointer(0), nullptr);
    EXPECT_EQ(system->GetPointer(0)->pointerPress.get(), &a->gameObject());
    // A pointer's data is dropped once its finger ends, while finger 0 keeps its own press on A.
    EXPECT_EQ(system->GetPointer(1), nullptr);
    input.Frame({F(0, kA, Ended)});
    EXPECT_EQ(log.back(), "click:A");
}

// A finger that disappears from the touch list is treated like a normal release and still clicks.
// Only the Canceled phase suppresses the click, leaving just the up event.
TEST_F(WidgetPointer, AVanishedFingerIsReleasedAndACancelledOneDoesNotClick) {
    input.Frame({F(0, kA, Began), F(1, kB, Began)});
    input.Frame({F(1, kB, Still)});  // finger 0 gone without an end
    EXPECT_EQ(log, (Log{"down:A", "down:B", "up:A", "click:A"}));
    input.Frame({F(1, kB, TouchPhase::Canceled)});
    EXPECT_EQ(log, (Log{"down:A", "down:B", "up:A", "click:A", "up:B"}));
}

TEST_F(WidgetPointer, TheMouseIsPointerMinusOneWhileNoFingerIsDown) {
    input.Mouse(kB, true);
    input.Mouse(kB, true);
    input.Mouse(kB, false);
    EXPECT_EQ(log, (Log{"down:B", "up:B", "click:B"}));
    EXPECT_EQ(b->gameObject().GetComponent<PointerRecorder>()->last.pointerId, -1);

    // A finger arriving lets go of a held mouse press without a click.
    log.clear();
    input.Mouse(kA, true);
    // Frame replaces only the touches and keeps the rest of the input state, so the mouse button
    // is still held here. The release of A comes from the finger's arrival alone.
    input.Frame({F(2, kB, Began)});
    EXPECT_EQ(log, (Log{"down:A", "up:A", "down:B"}));
}

TEST_F(WidgetPointer, ButtonClicksOnlyWhenInteractableAndTintsWhileHeld) {
    auto* button = b->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    input.Frame({F(0, kB, Began)});
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(b->tint, button->pressedColor);
    input.Frame({F(0, kB, Ended)});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(b->tint, button->normalColor);

    button->interactable = false;
    input.Frame({F(0, kB, Began)});
    input.Frame({F(0, kB, Ended)});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->tint, button->disabledColor);

    // A canvas group above can lock it too.
    button->interactable = true;
    // The button's own flag is true again, so only the group on the canvas can make IsInteractable
    // false and hold the click count at 1.
    canvas->gameObject().AddComponent<CanvasGroup>()->interactable = false;
    EXPECT_FALSE(button->IsInteractable());
    input.Frame({F(0, kB, Began)});
    input.Frame({F(0, kB, Ended)});
    EXPECT_EQ(clicks, 1);
}

// The handler deactivates the button's object while its click is still being delivered. The event
// system must still finish the release and drop the pointer.
TEST_F(WidgetPointer, ClickHandlerThatHidesItselfDoesNotBreakTheSequence) {
    auto* button = b->gameObject().AddComponent<Button>();
    button->onClick.Add([&] { b->gameObject().SetActive(false); });
    input.Frame({F(0, kB, Began)});
    input.Frame({F(0, kB, Ended)});
    EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_EQ(EventSystem::current->GetPointer(0), nullptr);
}

TEST_F(WidgetPointer, EventTriggerCallsListenersByKind) {
    auto* trigger = a->gameObject().AddComponent<EventTrigger>();
    Log calls;
    trigger->AddListener(EventTriggerType::PointerDown, [&](PointerEventData& e) {
        // Marking the press as used does not hold back the later drag and end events of the same
        // pointer.
        e.Use();
        calls.push_back("down");
    });
    // The returned id is what RemoveListener takes. Removing the drag listener between two moves
    // means only the first is recorded, while the EndDrag listener still fires.
    int dragId = trigger->AddListener(EventTriggerType::Drag, [&](PointerEventData&) { calls.push_back("drag"); });
    trigger->AddListener(EventTriggerType::EndDrag, [&](PointerEventData&) { calls.push_back("end"); });
    input.Frame({F(0, kA, Began)});
    input.Frame({F(0, kA + Vector2{20, 0}, Moved)});
    trigger->RemoveListener(dragId);
    input.Frame({F(0, kA + Vector2{40, 0}, Moved)});
    input.Frame({F(0, kA + Vector2{40, 0}, Ended)});
    EXPECT_EQ(calls, (Log{"down", "drag", "end"}));
}

TEST_F(WidgetPointer, SliderFollowsThePointerAndReportsChanges) {
    Image* track = MakeImage("Volume", canvas->transform(), {0, 1}, {400, 40}, {400, -100});
    auto* slider = track->gameObject().AddComponent<Slider>();
    std::vector<float> heard;
    slider->onValueChanged.Add([&](float v) { heard.push_back(v); });
    // The track hangs from the top-left anchor with its centre at (400, 1080 - 100) and is 400
    // wide, so it runs from x 200 to 600. A press at 500 gives 300 / 400 = 0.75, and x 900 is
    // clamped to 1.
    const float y = 1080 - 100;
    input.Frame({F(0, {200 + 300, y}, Began)});  // three quarters along
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    input.Frame({F(0, {900, y}, Moved)});  // past the end
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    input.Frame({F(0, {900, y}, Ended)});
    // The press and the move each changed the value once; the release at the same spot adds no
    // report.
    ASSERT_EQ(heard.size(), 2u);

    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    // With whole numbers, 3.4 becomes 3 and is the third report. SetValueWithoutNotify still
    // clamps, turning 20 into 10, but leaves the count at 3.
    slider->set_value(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3.0f);
    slider->set_value(3.2f);  // rounds to the same value: nobody is told
    EXPECT_EQ(heard.size(), 3u);
    slider->SetValueWithoutNotify(20);
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(WidgetPointer, SwitchingTheSystemOffForgetsHeldPointersWithoutEvents) {
    input.Frame({F(0, kA, Began)});
    // The pointer is fetched before switching off, because disabling the system also clears
    // EventSystem::current.
    EventSystem* system = EventSystem::current.get();
    system->set_enabled(false);
    EXPECT_EQ(EventSystem::current.get(), nullptr);
    EXPECT_EQ(system->GetPointer(0), nullptr);
    system->set_enabled(true);
    // Held pointers were forgotten without an up event, and only a Began phase opens a press. The
    // same finger therefore produces nothing more, and the log keeps its single down.
    input.Frame({F(0, kA, Still)});
    input.Frame({F(0, kA, Ended)});  // a finger from before belongs to no press
    EXPECT_EQ(log, (Log{"down:A"}));
}

}  // namespace
