#pragma once

#include <vector>

#include "ccxx/export.h"
#include "ccxx/string.h"
#include "ccxx/types.h"

namespace ccxx {

// A fixed number of flags, all clear at first. An index at or beyond the size throws
// OutOfBoundsException.
class CCXX_API BitSet {
 public:
  explicit BitSet(size_t size = 0);

  size_t getSize() const { return size_; }
  bool isSet(size_t index) const;
  bool operator[](size_t index) const { return isSet(index); }
  void set(size_t index, bool value = true);
  void clear(size_t index) { set(index, false); }
  void flip(size_t index) { set(index, !isSet(index)); }
  void setAll();
  void clearAll();
  // Number of set flags.
  size_t count() const;
  bool isAnySet() const { return count() > 0; }
  bool isAllSet() const { return count() == size_; }

  // One character per flag, flag 0 first: '1' set, '0' clear; groups of 8 separated by a space
  // ("10000000 00000001 ...").
  String toString() const;

  BitSet operator&(const BitSet& o) const;
  BitSet operator|(const BitSet& o) const;
  BitSet operator~() const;
  bool operator==(const BitSet& o) const { return size_ == o.size_ && words_ == o.words_; }
  bool operator!=(const BitSet& o) const { return !(*this == o); }

 private:
  static constexpr size_t WORD_BITS = 64;
  void check(size_t index) const;
  void trim();
  void requireSameSize(const BitSet& o) const;

  size_t size_;
  std::vector<uint64> words_;
};

}  // namespace ccxx
