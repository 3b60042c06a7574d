#pragma once

#include <memory>

#include "ccxx/export.h"
#include "ccxx/types.h"

namespace ccxx {

// The state of one asynchronous transfer started by Stream::read or Stream::write at an offset.
// It is polled: isCompleted() never blocks. A task is reused for one transfer after another; its
// destructor waits for a transfer still under way, so the buffer is never written after the task
// is gone.
class CCXX_API AsyncIOTask {
 public:
  // How transfers are carried out. On Linux, AUTO picks io_uring when the kernel accepts a ring at
  // the first transfer and POSIX AIO otherwise; SYNCHRONOUS does the transfer while starting it
  // (pread/pwrite). On Windows transfers are overlapped ReadFile/WriteFile calls (OVERLAPPED);
  // SYNCHRONOUS there waits for each one while starting it.
  enum Mechanism {
    MECHANISM_AUTO = 0,
    MECHANISM_IO_URING = 1,
    MECHANISM_POSIX_AIO = 2,
    MECHANISM_SYNCHRONOUS = 3,
    MECHANISM_OVERLAPPED = 4
  };

  AsyncIOTask();
  ~AsyncIOTask();
  AsyncIOTask(const AsyncIOTask&) = delete;
  AsyncIOTask& operator=(const AsyncIOTask&) = delete;

  // True when no transfer is under way (also before the first one).
  bool isCompleted();
  // True while a transfer has been started and not yet completed.
  bool isPending() { return !isCompleted(); }
  // Blocks until the current transfer is complete.
  void waitForCompletion();
  // Bytes moved by the completed transfer (waits for it first). A read that found the end of the
  // file throws EOFException; a failed transfer throws IOException with the system's reason.
  size_t getBytesTransferred();

  // Chooses the mechanism for transfers started from now on (tests use this to run both Linux
  // mechanisms); MECHANISM_AUTO restores the automatic choice. A mechanism the platform lacks
  // counts as MECHANISM_AUTO.
  static void setMechanism(Mechanism mechanism);
  // The mechanism new transfers use, after resolving MECHANISM_AUTO.
  static Mechanism getMechanism();

  class Impl;
  Impl& getImpl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ccxx
