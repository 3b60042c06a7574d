#pragma once

#include <mutex>

#include "ccxx/export.h"

namespace ccxx {

// A lock that the thread holding it may take again (calls from within a locked region may lock
// once more). Lock it for a scope with CriticalSection::Lock.
class CCXX_API CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  bool tryLock() { return mutex_.try_lock(); }

  // Holds the critical section from construction to the end of the scope.
  class Lock {
   public:
    explicit Lock(CriticalSection& cs) : cs_(cs) { cs_.lock(); }
    ~Lock() { cs_.unlock(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    CriticalSection& cs_;
  };

 private:
  std::recursive_mutex mutex_;
};

}  // namespace ccxx
