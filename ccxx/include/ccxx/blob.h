/*
 * Keeps a run of bytes in its own std::vector, so copying a Blob copies the bytes and equality
 * compares length and contents. Pointers from getData() can become invalid after setLength(),
 * clear() or append().
 */
#pragma once

#include <vector>

#include "ccxx/export.h"
#include "ccxx/types.h"

namespace ccxx {

// An owned run of bytes.
class CCXX_API Blob {
 public:
  Blob() = default;
  // Copies length bytes starting at data; later changes to the source do not reach the blob.
  Blob(const void* data, size_t length)
      : bytes_(static_cast<const uint8*>(data), static_cast<const uint8*>(data) + length) {}
  explicit Blob(size_t length) : bytes_(length, 0) {}

  size_t getLength() const { return bytes_.size(); }
  bool isEmpty() const { return bytes_.empty(); }
  const uint8* getData() const { return bytes_.data(); }
  uint8* getData() { return bytes_.data(); }
  // Growing fills the new tail with zero bytes; shrinking drops bytes from the end.
  void setLength(size_t length) { bytes_.resize(length, 0); }
  void clear() { bytes_.clear(); }
  void append(const void* data, size_t length) {
    bytes_.insert(bytes_.end(), static_cast<const uint8*>(data),
                  static_cast<const uint8*>(data) + length);
  }
  // Throws std::out_of_range for an index at or beyond the length.
  uint8 operator[](size_t i) const { return bytes_.at(i); }
  const std::vector<uint8>& bytes() const { return bytes_; }

  bool operator==(const Blob& o) const { return bytes_ == o.bytes_; }
  bool operator!=(const Blob& o) const { return bytes_ != o.bytes_; }

 private:
  std::vector<uint8> bytes_;
};

}  // namespace ccxx
