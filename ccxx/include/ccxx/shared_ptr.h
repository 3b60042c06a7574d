#pragma once

#include <memory>
#include <utility>

#include "ccxx/export.h"

namespace ccxx {

// Reference-counted pointer that may be null; the count is atomic.
template <typename T>
class CCXX_API SharedPtr : public std::shared_ptr<T> {
 public:
  SharedPtr() noexcept = default;
  SharedPtr(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)
  // Takes ownership of ptr: it is deleted with the last SharedPtr that refers to it.
  explicit SharedPtr(T* ptr) : std::shared_ptr<T>(ptr) {}
  SharedPtr(std::shared_ptr<T> other) noexcept  // NOLINT(google-explicit-constructor)
      : std::shared_ptr<T>(std::move(other)) {}
  template <typename U>
  SharedPtr(const SharedPtr<U>& other) noexcept  // NOLINT(google-explicit-constructor)
      : std::shared_ptr<T>(other) {}

  bool isNull() const noexcept { return this->get() == nullptr; }
  long getRefCount() const noexcept { return this->use_count(); }
};

template <typename T, typename... Args>
SharedPtr<T> makeShared(Args&&... args) {
  return SharedPtr<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

template <typename T, typename U>
SharedPtr<T> dynamicPointerCast(const SharedPtr<U>& p) noexcept {
  return SharedPtr<T>(std::dynamic_pointer_cast<T>(static_cast<const std::shared_ptr<U>&>(p)));
}

template <typename T, typename U>
SharedPtr<T> staticPointerCast(const SharedPtr<U>& p) noexcept {
  return SharedPtr<T>(std::static_pointer_cast<T>(static_cast<const std::shared_ptr<U>&>(p)));
}

}  // namespace ccxx
