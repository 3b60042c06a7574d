#pragma once

#include <aio.h>

#include <atomic>

#include "ccxx/async_io_task.h"

namespace ccxx {

// One transfer through io_uring or POSIX AIO. The io_uring completion queue is shared by all
// tasks of the process; whoever polls first hands each completion to its task.
class AsyncIOTask::Impl {
 public:
  enum State { IDLE = 0, PENDING = 1, DONE = 2 };

  ~Impl();

  // Starts a transfer; throws IOException when it cannot be started.
  void start(int fd, bool is_read, void* buffer, size_t count, int64 offset);
  bool poll();
  void wait();
  size_t result();

  // Set by the io_uring reaper: the transfer's result (bytes, or -errno).
  void complete(int64 result) {
    result_ = result;
    state_.store(DONE, std::memory_order_release);
  }
  bool isDone() const { return state_.load(std::memory_order_acquire) == DONE; }

 private:
  std::atomic<int> state_{IDLE};
  Mechanism mechanism_ = MECHANISM_AUTO;
  bool is_read_ = false;
  size_t requested_ = 0;
  int64 result_ = 0;
  struct aiocb cb_ {};
};

}  // namespace ccxx
