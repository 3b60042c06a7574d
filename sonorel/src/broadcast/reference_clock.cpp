/*
 * Keeps the replacement clock in an atomic function pointer; now() calls it when one is set and
 * otherwise returns the system's current DateTime.
 */
#include "broadcast/reference_clock.h"

#include <atomic>

namespace sonorel {

namespace {
std::atomic<ReferenceClock::Source> source{nullptr};
}  // namespace

ccxx::DateTime ReferenceClock::now() {
  Source current = source.load();
  return current != nullptr ? current() : ccxx::DateTime::now();
}

void ReferenceClock::setSource(Source replacement) { source.store(replacement); }

}  // namespace sonorel
