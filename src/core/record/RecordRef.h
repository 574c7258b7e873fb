#pragma once

#include <optional>
#include <utility>

// What a look-up in the player record hands back: the element inside the record itself, so that a
// change through it is a change to the record, or, when the record has no such element, a detached
// default that belongs to this handle alone.
template <class T>
class RecordRef {
public:
    static RecordRef InRecord(T& element) { return RecordRef(&element); }
    static RecordRef Detached(T value) { return RecordRef(std::move(value)); }

    RecordRef(const RecordRef& other) : element_(other.element_), detached_(other.detached_) {}
    RecordRef& operator=(const RecordRef& other) {
        element_ = other.element_;
        detached_ = other.detached_;
        return *this;
    }

    bool IsInRecord() const { return element_ != nullptr; }
    T& get() { return element_ ? *element_ : *detached_; }
    const T& get() const { return element_ ? *element_ : *detached_; }
    T& operator*() { return get(); }
    const T& operator*() const { return get(); }
    T* operator->() { return &get(); }
    const T* operator->() const { return &get(); }

private:
    explicit RecordRef(T* element) : element_(element) {}
    explicit RecordRef(T value) : detached_(std::move(value)) {}

    T* element_ = nullptr;
    std::optional<T> detached_;
};
