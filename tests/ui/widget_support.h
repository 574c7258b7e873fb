#pragma once
// Builders and pointer drivers shared by the UI widget tests.

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "support/TestWorld.h"

namespace widget_test {

using namespace engine;

inline Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject* go = CreateUIObject(name, nullptr);
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    return canvas;
}

// A fixed-size image centred on `position` from the anchor, in canvas units.
inline Image* MakeImage(const std::string& name, Transform& parent, Vector2 anchor, Vector2 size, Vector2 position = {}) {
    GameObject* go = CreateUIObject(name, &parent);
    go->GetComponent<RectTransform>()->SetFixed(anchor, size, position);
    return go->AddComponent<Image>();
}

// Writes the input of the next frame the way a back end does: after the frame loop has taken
// the previous state as the base for "pressed this frame".
class PointerDriver {
public:
    explicit PointerDriver(testing_support::TestWorld& world) : world_(world) {}
    ~PointerDriver() { Engine::inputHook = nullptr; }

    void Frame(std::vector<Touch> touches) {
        InputState next = InputWriter::State();
        next.touches = std::move(touches);
        Run(next);
    }
    void Mouse(Vector2 position, bool held) {
        InputState next = InputWriter::State();
        next.touches.clear();
        next.mousePosition = position;
        next.mouseHeld[0] = held;
        Run(next);
    }
    static Touch Finger(int id, Vector2 position, TouchPhase phase) {
        Touch t;
        t.fingerId = id;
        t.position = position;
        t.phase = phase;
        return t;
    }

private:
    void Run(InputState next) {
        Engine::inputHook = [next] { InputWriter::State() = next; };
        world_.Frame();
        Engine::inputHook = nullptr;
    }
    testing_support::TestWorld& world_;
};

// Writes every pointer event it receives into a shared log as "<event>:<object>".
class PointerRecorder : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
public:
    explicit PointerRecorder(std::vector<std::string>& log) : log_(log) {}
    void OnPointerDown(PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Note("begindrag", e); }
    void OnDrag(PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Note("enddrag", e); }
    PointerEventData last;

private:
    void Note(const char* what, PointerEventData& e) {
        log_.push_back(std::string(what) + ":" + name());
        last = e;
    }
    std::vector<std::string>& log_;
};

// Only takes presses and releases, so drags go elsewhere.
class PressOnly : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    explicit PressOnly(std::vector<std::string>& log) : log_(log) {}
    void OnPointerDown(PointerEventData&) override { log_.push_back("down:" + name()); }
    void OnPointerUp(PointerEventData&) override { log_.push_back("up:" + name()); }

private:
    std::vector<std::string>& log_;
};

}  // namespace widget_test
