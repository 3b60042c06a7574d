#pragma once

#include <atomic>

#include "ccxx/export.h"
#include "ccxx/types.h"

namespace ccxx {

// A counter that several threads may change at once.
class CCXX_API AtomicCounter {
 public:
  explicit AtomicCounter(int32 value = 0) : value_(value) {}
  AtomicCounter(const AtomicCounter&) = delete;
  AtomicCounter& operator=(const AtomicCounter&) = delete;

  int32 get() const { return value_.load(); }
  void set(int32 value) { value_.store(value); }
  // Each returns the value after the change.
  int32 increment() { return ++value_; }
  int32 decrement() { return --value_; }
  int32 add(int32 delta) { return value_ += delta; }
  // Sets value when the counter equals expected; true when it did.
  bool testAndSet(int32 expected, int32 value) {
    return value_.compare_exchange_strong(expected, value);
  }

  int32 operator++() { return increment(); }
  int32 operator--() { return decrement(); }
  int32 operator++(int) { return value_++; }
  int32 operator--(int) { return value_--; }
  operator int32() const { return get(); }  // NOLINT(google-explicit-constructor)

 private:
  std::atomic<int32> value_;
};

}  // namespace ccxx
