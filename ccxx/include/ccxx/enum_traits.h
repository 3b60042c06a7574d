/*
 * Gives an enumeration a compile-time minimum, maximum and default through a specialisation of
 * EnumTraits that the macro below writes.
 */
#pragma once

namespace ccxx {

// Range and default of an enumeration; specialise with CCXX_ENUM_TRAITS.
template <typename E>
struct EnumTraits;

// isValid tests an int against the inclusive range: with MIN 0 and MAX 4, both 0 and 4 pass and 5
// fails.
#define CCXX_ENUM_TRAITS(E, MIN, MAX, DEF)                                    \
  template <>                                                                 \
  struct ccxx::EnumTraits<E> {                                                \
    static constexpr E min() { return static_cast<E>(MIN); }                  \
    static constexpr E max() { return static_cast<E>(MAX); }                  \
    static constexpr E defval() { return static_cast<E>(DEF); }               \
    static constexpr bool isValid(int v) { return v >= (MIN) && v <= (MAX); } \
  }

}  // namespace ccxx
