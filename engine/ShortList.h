// A list of a few elements kept in its owner: up to N elements live in the owner itself, a longer
// list wholly on the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
namespace detail {

template <class T, size_t N>
class ShortList {
  public:
    void push_back(T v) {
        if (count_ < N) {
            inline_[count_++] = std::move(v);
            return;
        }
        if (count_ == N) {
            heap_ = std::make_unique<std::vector<T>>();
            heap_->reserve(2 * N);
            for (T& x : inline_) heap_->push_back(std::exchange(x, T()));
        }
        heap_->push_back(std::move(v));
        ++count_;
    }
    // Keeps the first n elements (n at most the size).
    void truncate(size_t n) {
        if (n >= count_) return;
        if (count_ > N) {
            if (n <= N) {
                for (size_t i = 0; i < n; ++i) inline_[i] = std::move((*heap_)[i]);
                heap_.reset();
            } else {
                heap_->resize(n);
            }
        } else {
            for (size_t i = n; i < count_; ++i) inline_[i] = T();
        }
        count_ = static_cast<uint32_t>(n);
    }
    // Moves every element out, leaving the list empty.
    std::vector<T> takeAll() {
        std::vector<T> all;
        if (count_ > N) {
            all = std::move(*heap_);
            heap_.reset();
        } else {
            all.reserve(count_);
            for (size_t i = 0; i < count_; ++i) all.push_back(std::exchange(inline_[i], T()));
        }
        count_ = 0;
        return all;
    }
    T* begin() { return count_ > N ? heap_->data() : inline_; }
    T* end() { return begin() + count_; }
    const T* begin() const { return count_ > N ? heap_->data() : inline_; }
    const T* end() const { return begin() + count_; }
    T& operator[](size_t i) { return begin()[i]; }
    const T& operator[](size_t i) const { return begin()[i]; }
    T& front() { return *begin(); }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

  private:
    uint32_t count_ = 0;
    T inline_[N];
    std::unique_ptr<std::vector<T>> heap_;
};

}  // namespace detail
}  // namespace engine
