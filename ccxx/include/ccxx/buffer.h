#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "ccxx/exception.h"
#include "ccxx/export.h"
#include "ccxx/types.h"

namespace ccxx {

// A fixed-capacity array with a position and a limit: writers fill it up to the limit, flip() turns
// what was written into what can be read. Positions and limits count elements, not bytes.
template <typename T>
class CCXX_API Buffer {
 public:
  explicit Buffer(size_t capacity = 0) : data_(capacity, T()), limit_(capacity) {}

  size_t getCapacity() const { return data_.size(); }
  size_t getPosition() const { return position_; }
  size_t getLimit() const { return limit_; }
  size_t getRemaining() const { return limit_ - position_; }
  bool hasRemaining() const { return position_ < limit_; }
  // A position beyond the limit, a limit beyond the capacity, get() and put() at the limit and an
  // index beyond the capacity throw OutOfBoundsException.

  void setPosition(size_t position) {
    if (position > limit_) throw OutOfBoundsException("buffer position beyond limit");
    position_ = position;
  }
  void setLimit(size_t limit) {
    if (limit > data_.size()) throw OutOfBoundsException("buffer limit beyond capacity");
    limit_ = limit;
    if (position_ > limit_) position_ = limit_;
  }
  // Advances the position by n elements that were filled or consumed through getPointer().
  void bump(size_t n) { setPosition(position_ + n); }

  // Zeroes the data, position 0, limit = capacity.
  void clear() {
    std::fill(data_.begin(), data_.end(), T());
    position_ = 0;
    limit_ = data_.size();
  }
  // limit = position, position 0.
  void flip() {
    limit_ = position_;
    position_ = 0;
  }
  void rewind() { position_ = 0; }
  // Moves the remaining elements to the front; the position follows them, the limit is the
  // capacity.
  void compact() {
    size_t n = getRemaining();
    if (n && position_) std::memmove(data_.data(), data_.data() + position_, n * sizeof(T));
    position_ = n;
    limit_ = data_.size();
  }

  T* getBase() { return data_.data(); }
  const T* getBase() const { return data_.data(); }
  T* getPointer() { return data_.data() + position_; }
  const T* getPointer() const { return data_.data() + position_; }

  T get() {
    if (position_ >= limit_) throw OutOfBoundsException("buffer underflow");
    return data_[position_++];
  }
  void put(T value) {
    if (position_ >= limit_) throw OutOfBoundsException("buffer overflow");
    data_[position_++] = value;
  }
  // Copies up to n elements out; returns how many.
  size_t get(T* dest, size_t n) {
    n = std::min(n, getRemaining());
    if (n) std::memcpy(dest, getPointer(), n * sizeof(T));
    position_ += n;
    return n;
  }
  // Copies up to n elements in; returns how many.
  size_t put(const T* src, size_t n) {
    n = std::min(n, getRemaining());
    if (n) std::memcpy(getPointer(), src, n * sizeof(T));
    position_ += n;
    return n;
  }

  T& operator[](size_t index) {
    if (index >= data_.size()) throw OutOfBoundsException("buffer index out of bounds");
    return data_[index];
  }

 private:
  std::vector<T> data_;
  size_t position_ = 0;
  size_t limit_ = 0;
};

using ByteBuffer = Buffer<uint8>;
using CharBuffer = Buffer<char>;
using ShortBuffer = Buffer<int16>;

}  // namespace ccxx
