#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

// An ordered list of the player record. Besides its elements it remembers the two numbers the stored
// form carries for a list: the capacity (the length of the backing array, which may exceed the count)
// and the modification counter. A loaded record writes both back unchanged; a list the game builds
// grows its capacity the way the stored form's list class does (0, 4, 8, 16, ...) and counts each
// change made through Add, Insert, RemoveAt and Clear.
template <class T>
class RecordList {
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    RecordList() = default;
    RecordList(std::initializer_list<T> items) {
        for (const T& item : items) push_back(item);
    }

    // The capacity a list of the stored form would have after growing from `capacity` to hold `count`
    // elements one Add at a time.
    static constexpr std::int32_t GrownCapacity(std::int64_t capacity, std::int64_t count) {
        if (capacity >= count) return static_cast<std::int32_t>(capacity);
        std::int64_t grown = capacity;
        while (grown < count) grown = grown == 0 ? 4 : grown * 2;
        return grown > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(grown);
    }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T& at(std::size_t i) { return items_.at(i); }
    const T& at(std::size_t i) const { return items_.at(i); }
    T& front() { return items_.front(); }
    const T& front() const { return items_.front(); }
    T& back() { return items_.back(); }
    const T& back() const { return items_.back(); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const std::vector<T>& items() const { return items_; }

    void push_back(T item) {
        Grow(items_.size() + 1);
        items_.push_back(std::move(item));
        ++version_;
    }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        Grow(items_.size() + 1);
        T& added = items_.emplace_back(std::forward<Args>(args)...);
        ++version_;
        return added;
    }
    iterator insert(const_iterator where, T item) {
        const auto at = where - items_.cbegin();
        Grow(items_.size() + 1);
        ++version_;
        return items_.insert(items_.cbegin() + at, std::move(item));
    }
    iterator erase(const_iterator where) {
        ++version_;
        return items_.erase(where);
    }
    // Clearing keeps the capacity, as the stored form's list does.
    void clear() {
        items_.clear();
        ++version_;
    }

    // Length of the backing array in the stored form: never below the count.
    std::int32_t capacity() const { return GrownCapacity(capacity_, static_cast<std::int64_t>(items_.size())); }
    std::int32_t version() const { return static_cast<std::int32_t>(version_); }

    // Used by the record reader: the capacity and counter found in a stored list.
    void SetStoredShape(std::int32_t capacity, std::int32_t version) {
        if (capacity < 0) throw std::invalid_argument("list capacity below zero");
        capacity_ = capacity;
        version_ = static_cast<std::uint32_t>(version);
    }
    void reserve(std::size_t count) { items_.reserve(count); }

    bool operator==(const RecordList& other) const {
        return items_ == other.items_ && capacity() == other.capacity() && version_ == other.version_;
    }

private:
    void Grow(std::size_t count) { capacity_ = GrownCapacity(capacity_, static_cast<std::int64_t>(count)); }

    std::vector<T> items_;
    std::int32_t capacity_ = 0;
    std::uint32_t version_ = 0;  // wraps like the stored form's 32-bit counter
};
