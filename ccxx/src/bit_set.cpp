/*
 * A fixed-size set of flags packed into 64-bit words, where flag i lives in word i / WORD_BITS at
 * bit i % WORD_BITS. Single-flag access checks the index against size_ and throws
 * OutOfBoundsException. Whole-set operations work word by word, and the binary ones require equal
 * sizes. Any operation that may turn on bits past size_ in the last word calls trim, so that count
 * and comparisons see only real flags.
 */
#include "ccxx/bit_set.h"

#include "ccxx/exception.h"

namespace ccxx {

namespace {
constexpr size_t GROUP = 8;
}

// The division rounds up so a partial last word still gets room; size 0 gives no words.
BitSet::BitSet(size_t size) : size_(size), words_((size + WORD_BITS - 1) / WORD_BITS, 0) {}

void BitSet::check(size_t index) const {
  if (index >= size_)
    throw OutOfBoundsException("bit index " + std::to_string(index) + " beyond the set's size " +
                               std::to_string(size_));
}

// Keeps the unused bits of the last word clear, so that comparisons and counts see only flags.
void BitSet::trim() {
  size_t rest = size_ % WORD_BITS;
  // The mask keeps the low rest bits of the last word; for example, rest 6 keeps 0x3F.
  if (rest != 0) words_.back() &= (uint64(1) << rest) - 1;
}

void BitSet::requireSameSize(const BitSet& o) const {
  if (size_ != o.size_) throw InvalidArgumentException("bit sets of different sizes");
}

bool BitSet::isSet(size_t index) const {
  check(index);
  return (words_[index / WORD_BITS] >> (index % WORD_BITS)) & 1;
}

void BitSet::set(size_t index, bool value) {
  check(index);
  uint64 mask = uint64(1) << (index % WORD_BITS);
  if (value)
    words_[index / WORD_BITS] |= mask;
  else
    words_[index / WORD_BITS] &= ~mask;
}

void BitSet::setAll() {
  for (uint64& w : words_) w = ~uint64(0);
  trim();
}

void BitSet::clearAll() {
  for (uint64& w : words_) w = 0;
}

size_t BitSet::count() const {
  size_t n = 0;
  for (uint64 w : words_)
    for (; w; w &= w - 1) ++n;
  return n;
}

String BitSet::toString() const {
  std::string out;
  out.reserve(size_ + size_ / GROUP);
  for (size_t i = 0; i < size_; ++i) {
    // A space separates each group of 8 flags; 10 flags print as 00000000 00.
    if (i > 0 && i % GROUP == 0) out += ' ';
    out += isSet(i) ? '1' : '0';
  }
  return String(std::move(out));
}

BitSet BitSet::operator&(const BitSet& o) const {
  requireSameSize(o);
  BitSet r(*this);
  for (size_t i = 0; i < words_.size(); ++i) r.words_[i] &= o.words_[i];
  return r;
}

BitSet BitSet::operator|(const BitSet& o) const {
  requireSameSize(o);
  BitSet r(*this);
  for (size_t i = 0; i < words_.size(); ++i) r.words_[i] |= o.words_[i];
  return r;
}

BitSet BitSet::operator~() const {
  BitSet r(*this);
  // Inverting also turns on the unused bits of the last word, which trim then clears.
  for (uint64& w : r.words_) w = ~w;
  r.trim();
  return r;
}

}  // namespace ccxx
