#define LOG_SOURCE "async_io_task"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "async_io_task_impl.h"
#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "system_error.h"

#if defined(CCXX_HAVE_URING)
#include <liburing.h>
#endif

namespace ccxx {

namespace {

// Linux moves at most this many bytes in one read or write call.
constexpr size_t MAX_TRANSFER = 0x7ffff000;
#if defined(CCXX_HAVE_URING)
constexpr unsigned RING_ENTRIES = 256;
#endif

std::atomic<int> requested_mechanism{AsyncIOTask::MECHANISM_AUTO};

#if defined(CCXX_HAVE_URING)
// The process-wide ring, created at the first transfer that asks for it. It is never torn down:
// transfers may still be under way while static objects are destroyed.
class Ring {
 public:
  static Ring& instance() {
    static Ring* ring = new Ring();
    return *ring;
  }
  // The ring, or null when the kernel refused it (at set-up, or later at a submission).
  static Ring* get() {
    Ring& ring = instance();
    return ring.error_ == 0 && !ring.broken_.load() ? &ring : nullptr;
  }
  // The error with which the kernel refused the ring (0 when it accepted it).
  static int getInitError() { return instance().error_; }

  void submit(AsyncIOTask::Impl* task, int fd, bool is_read, void* buffer, unsigned count,
              int64 offset) {
    std::lock_guard<std::mutex> lock(mutex_);
    io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
    if (!sqe) {
      io_uring_submit(&ring_);
      sqe = io_uring_get_sqe(&ring_);
      if (!sqe) throw IOException("asynchronous I/O queue is full");
    }
    if (is_read)
      io_uring_prep_read(sqe, fd, buffer, count, static_cast<uint64>(offset));
    else
      io_uring_prep_write(sqe, fd, buffer, count, static_cast<uint64>(offset));
    io_uring_sqe_set_data(sqe, task);
    int rc = io_uring_submit(&ring_);
    if (rc < 0 && rc != -EBUSY && rc != -EAGAIN && rc != -EINTR) {
      // Refused for good: the entry is never submitted, and later transfers use POSIX AIO.
      broken_.store(true);
      error_ = -rc;
      Log::log(Log::WARNING, LOG_SOURCE, __LINE__,
               "io_uring refused a transfer (%s); asynchronous I/O falls back to POSIX AIO",
               systemErrorText(-rc).c_str());
      throw IOException("cannot start asynchronous transfer: " + systemErrorText(-rc));
    }
    // A transient refusal leaves the entry queued; it goes out with the next submission.
  }

  // Hands every available completion to its task, without blocking.
  void reap() {
    std::lock_guard<std::mutex> lock(mutex_);
    reapLocked();
  }

  // Blocks until the task's completion has arrived.
  void waitFor(AsyncIOTask::Impl* task) {
    std::lock_guard<std::mutex> lock(mutex_);
    reapLocked();
    while (!task->isDone()) {
      if (!broken_.load()) io_uring_submit(&ring_);
      io_uring_cqe* cqe = nullptr;
      int rc = io_uring_wait_cqe(&ring_, &cqe);
      if (rc == -EINTR) continue;
      if (rc < 0) {
        // The ring itself failed; nothing will complete this task any more.
        task->complete(rc);
        return;
      }
      reapLocked();
    }
  }

 private:
  Ring() { error_ = -io_uring_queue_init(RING_ENTRIES, &ring_, 0); }

  void reapLocked() {
    io_uring_cqe* cqe = nullptr;
    while (io_uring_peek_cqe(&ring_, &cqe) == 0 && cqe) {
      auto* task = static_cast<AsyncIOTask::Impl*>(io_uring_cqe_get_data(cqe));
      int64 res = cqe->res;
      io_uring_cqe_seen(&ring_, cqe);
      if (task) task->complete(res);
    }
  }

  std::mutex mutex_;
  io_uring ring_{};
  int error_ = 0;
  std::atomic<bool> broken_{false};
};
#endif

// Resolves MECHANISM_AUTO once: io_uring when the kernel accepts a ring, POSIX AIO otherwise.
AsyncIOTask::Mechanism resolveMechanism() {
  int requested = requested_mechanism.load();
  if (requested == AsyncIOTask::MECHANISM_POSIX_AIO ||
      requested == AsyncIOTask::MECHANISM_SYNCHRONOUS)
    return static_cast<AsyncIOTask::Mechanism>(requested);
#if defined(CCXX_HAVE_URING)
  static std::once_flag logged;
  if (Ring::get()) return AsyncIOTask::MECHANISM_IO_URING;
  std::call_once(logged, [] {
    Log::log(Log::INFO, LOG_SOURCE, __LINE__,
             "io_uring is not available (%s); asynchronous I/O uses POSIX AIO",
             systemErrorText(Ring::getInitError()).c_str());
  });
#endif
  return AsyncIOTask::MECHANISM_POSIX_AIO;
}

}  // namespace

// --- AsyncIOTask::Impl ------------------------------------------------------------------------

AsyncIOTask::Impl::~Impl() {
  if (state_.load() == PENDING) {
    if (mechanism_ == MECHANISM_POSIX_AIO) aio_cancel(cb_.aio_fildes, &cb_);
    try {
      wait();
    } catch (...) {
      // A destructor must not throw; the transfer is over either way.
    }
  }
}

void AsyncIOTask::Impl::start(int fd, bool is_read, void* buffer, size_t count, int64 offset) {
  if (state_.load() == PENDING && !poll())
    throw IOException("asynchronous transfer started on a busy task");
  if (offset < 0) throw IOException("negative file offset");
  count = std::min(count, MAX_TRANSFER);
  is_read_ = is_read;
  requested_ = count;
  result_ = 0;
  mechanism_ = resolveMechanism();
  state_.store(PENDING);
#if defined(CCXX_HAVE_URING)
  if (mechanism_ == MECHANISM_IO_URING) {
    try {
      Ring* ring = Ring::get();
      if (!ring) throw IOException("asynchronous I/O ring unavailable");
      ring->submit(this, fd, is_read, buffer, static_cast<unsigned>(count), offset);
    } catch (...) {
      state_.store(IDLE);
      throw;
    }
    return;
  }
#endif
  if (mechanism_ == MECHANISM_SYNCHRONOUS) {
    ssize_t n;
    do {
      n = is_read ? ::pread(fd, buffer, count, static_cast<off_t>(offset))
                  : ::pwrite(fd, buffer, count, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    complete(n < 0 ? -static_cast<int64>(errno) : static_cast<int64>(n));
    return;
  }
  cb_ = aiocb{};
  cb_.aio_fildes = fd;
  cb_.aio_buf = buffer;
  cb_.aio_nbytes = count;
  cb_.aio_offset = static_cast<off_t>(offset);
  cb_.aio_sigevent.sigev_notify = SIGEV_NONE;
  int rc = is_read ? aio_read(&cb_) : aio_write(&cb_);
  if (rc != 0) {
    int error = errno;
    state_.store(IDLE);
    throw IOException("cannot start asynchronous " + std::string(is_read ? "read" : "write") +
                      ": " + systemErrorText(error));
  }
}

bool AsyncIOTask::Impl::poll() {
  int state = state_.load(std::memory_order_acquire);
  if (state != PENDING) return true;
#if defined(CCXX_HAVE_URING)
  if (mechanism_ == MECHANISM_IO_URING) {
    // Transfers already in the ring complete there even after it was found broken.
    Ring::instance().reap();
    return isDone();
  }
#endif
  int error = aio_error(&cb_);
  if (error == EINPROGRESS) return false;
  ssize_t n = aio_return(&cb_);
  complete(error != 0 ? -static_cast<int64>(error) : static_cast<int64>(n));
  return true;
}

void AsyncIOTask::Impl::wait() {
  if (poll()) return;
#if defined(CCXX_HAVE_URING)
  if (mechanism_ == MECHANISM_IO_URING) {
    Ring::instance().waitFor(this);
    return;
  }
#endif
  while (!poll()) {
    const struct aiocb* list[1] = {&cb_};
    aio_suspend(list, 1, nullptr);
  }
}

size_t AsyncIOTask::Impl::result() {
  wait();
  if (state_.load() == IDLE) return 0;
  if (result_ < 0) {
    throw IOException("asynchronous " + std::string(is_read_ ? "read" : "write") +
                      " failed: " + systemErrorText(static_cast<int>(-result_)));
  }
  size_t n = static_cast<size_t>(result_);
  if (is_read_ && n == 0 && requested_ > 0) throw EOFException("end of file reached");
  if (!is_read_ && n < requested_)
    throw IOException("asynchronous write incomplete: " + std::to_string(n) + " of " +
                      std::to_string(requested_) + " bytes written");
  return n;
}

// --- AsyncIOTask ------------------------------------------------------------------------------

AsyncIOTask::AsyncIOTask() : impl_(new Impl()) {}
AsyncIOTask::~AsyncIOTask() = default;

bool AsyncIOTask::isCompleted() { return impl_->poll(); }
void AsyncIOTask::waitForCompletion() { impl_->wait(); }
size_t AsyncIOTask::getBytesTransferred() { return impl_->result(); }

void AsyncIOTask::setMechanism(Mechanism mechanism) { requested_mechanism.store(mechanism); }

AsyncIOTask::Mechanism AsyncIOTask::getMechanism() { return resolveMechanism(); }

}  // namespace ccxx
