/*
 * A thin wrapper around std::vector whose two index operators compare against the length first; in
 * an empty array even index 0 throws. The exception derives from std::out_of_range, so handlers
 * for that type catch it too.
 */
#pragma once
// The host's checked array: indexing past the end throws instead of reading beyond the storage.
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace MaxSDK {

class ArrayIndexOutOfBounds : public std::out_of_range {
public:
    ArrayIndexOutOfBounds() : std::out_of_range("Argument index out of bounds, passed into a MaxSDK::Array::operator[]") {}
};

template <class T>
class Array {
public:
    Array() = default;
    Array(std::initializer_list<T> items) : items_(items) {}

    size_t length() const { return items_.size(); }
    bool isEmpty() const { return items_.empty(); }
    void append(T value) { items_.push_back(std::move(value)); }
    void removeAll() { items_.clear(); }

    // A negative int turns into a huge size_t and throws as well.
    T& operator[](size_t i) {
        if (i >= items_.size()) throw ArrayIndexOutOfBounds();
        return items_[i];
    }
    const T& operator[](size_t i) const {
        if (i >= items_.size()) throw ArrayIndexOutOfBounds();
        return items_[i];
    }

private:
    std::vector<T> items_;
};

}  // namespace MaxSDK
