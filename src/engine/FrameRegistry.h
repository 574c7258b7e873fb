#pragma once
// The components a scene calls every frame, one list per kind of frame hook (not yet started,
// FixedUpdate, Update, LateUpdate). A component is listed only while it is live (awake, enabled,
// on an active object) and only for the hooks its class overrides, so static scenery costs
// nothing per frame however much of it a level holds.
//
// Lists keep the order the frame loop has always used: objects in the order they joined the
// scene, an object's components in the order they were added. A walk sees components that
// join behind its current place (as a scan of the scene would) and skips those that leave;
// removal leaves a hole that is swept when no walk is running, so a whole level leaving costs
// one pass, not a search per component.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

// Which of the per-frame hooks a component class overrides.
enum FrameHook : uint8_t {
    kHookStart = 1,
    kHookFixedUpdate = 2,
    kHookUpdate = 4,
    kHookLateUpdate = 8,
    kAllFrameHooks = kHookStart | kHookFixedUpdate | kHookUpdate | kHookLateUpdate,
};

// Which of the contact hooks a component class overrides.
enum ContactHook : uint8_t {
    kHearsTriggerEnter = 1,
    kHearsTriggerStay = 2,
    kHearsTriggerExit = 4,
    kHearsCollisionEnter = 8,
    kAllContactHooks = kHearsTriggerEnter | kHearsTriggerStay | kHearsTriggerExit | kHearsCollisionEnter,
};

class FrameRegistry {
public:
    struct Key {
        uint64_t object = 0;     // the object's place in its scene
        uint64_t component = 0;  // the component's place among all components ever added
        bool operator<(const Key& o) const { return object != o.object ? object < o.object : component < o.component; }
        bool operator==(const Key&) const = default;
    };

    void Add(Component& c, Key key) {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Entry& e, const Key& k) { return e.key < k; });
        if (it != entries_.end() && it->key == key) {
            if (!it->component) --holes_;
            it->component = &c;
            return;
        }
        if (it != entries_.end()) ++shifts_;  // an insert before the end moves a walk's place
        entries_.insert(it, Entry{key, &c});
    }

    void Remove(Key key) {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Entry& e, const Key& k) { return e.key < k; });
        if (it == entries_.end() || !(it->key == key) || !it->component) return;
        it->component = nullptr;
        ++holes_;
        Sweep();
    }

    // Calls fn(component) in order for every listed component of an object that joined the
    // scene at or before `lastObject`.
    template <class Fn>
    void Walk(uint64_t lastObject, Fn&& fn) {
        ++walking_;
        uint64_t seen = shifts_;
        size_t i = 0;
        Key last{};
        bool any = false;
        while (i < entries_.size()) {
            if (shifts_ != seen) {
                // Something was inserted: find our place again by key.
                seen = shifts_;
                i = any ? static_cast<size_t>(std::upper_bound(entries_.begin(), entries_.end(), last,
                                                               [](const Key& k, const Entry& e) { return k < e.key; }) -
                                              entries_.begin())
                        : 0;
                continue;
            }
            Entry e = entries_[i];
            ++i;
            if (!e.component || e.key.object > lastObject) continue;
            last = e.key;
            any = true;
            fn(*e.component);
        }
        --walking_;
        Sweep();
    }

    size_t size() const { return entries_.size() - holes_; }
    bool empty() const { return size() == 0; }
    void Clear() {
        entries_.clear();
        holes_ = 0;
    }

private:
    struct Entry {
        Key key;
        Component* component;
    };
    void Sweep() {
        // Holes go in one pass once they are a good share of the list.
        if (walking_ || holes_ == 0 || holes_ * 4 < entries_.size()) return;
        std::erase_if(entries_, [](const Entry& e) { return e.component == nullptr; });
        holes_ = 0;
        ++shifts_;
    }

    std::vector<Entry> entries_;
    size_t holes_ = 0;
    int walking_ = 0;
    uint64_t shifts_ = 0;
};

}  // namespace engine
