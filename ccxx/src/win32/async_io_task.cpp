#include "ccxx/async_io_task.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "ccxx/exception.h"
#include "win32_text.h"

namespace ccxx {

namespace {
std::atomic<int> requested_mechanism{AsyncIOTask::MECHANISM_AUTO};
}  // namespace

// A transfer is an overlapped ReadFile/WriteFile on a handle opened with FILE_FLAG_OVERLAPPED.
// Each task owns its OVERLAPPED and a manual-reset event, so that many transfers can be in flight
// on one handle and each completion is told apart from the others.
class AsyncIOTask::Impl {
 public:
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  ~Impl() {
    // The system writes into the buffer and the OVERLAPPED until the transfer ends.
    if (pending_) complete(true);
    if (event_) CloseHandle(event_);
  }

  void start(HANDLE handle, bool is_read, void* buffer, size_t count, int64 offset) {
    if (offset < 0) throw IOException("negative file offset");
    if (pending_) complete(true);
    if (!event_) {
      event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      if (!event_) {
        throw IOException("cannot create an event for asynchronous I/O: " +
                          win32::errorText(GetLastError()));
      }
    }
    ResetEvent(event_);
    handle_ = handle;
    is_read_ = is_read;
    started_ = true;
    error_ = 0;
    transferred_ = 0;
    // One call moves at most a DWORD's worth.
    requested_ = static_cast<DWORD>(std::min<size_t>(count, 0x7ffff000));
    overlapped_ = OVERLAPPED{};
    overlapped_.Offset = static_cast<DWORD>(static_cast<uint64>(offset) & 0xFFFFFFFFu);
    overlapped_.OffsetHigh = static_cast<DWORD>(static_cast<uint64>(offset) >> 32);
    overlapped_.hEvent = event_;
    BOOL ok = is_read ? ReadFile(handle, buffer, requested_, nullptr, &overlapped_)
                      : WriteFile(handle, buffer, requested_, nullptr, &overlapped_);
    if (!ok) {
      DWORD error = GetLastError();
      if (error != ERROR_IO_PENDING) {
        record(error);
        return;
      }
    }
    // Even a transfer the system finished at once reports its count through the OVERLAPPED.
    pending_ = true;
    if (requested_mechanism.load() == MECHANISM_SYNCHRONOUS) complete(true);
  }

  bool poll() {
    if (!pending_) return true;
    if (!HasOverlappedIoCompleted(&overlapped_)) return false;
    complete(false);
    return !pending_;
  }

  void wait() {
    if (pending_) complete(true);
  }

  size_t result() {
    wait();
    if (!started_) return 0;
    if (error_ != 0) {
      throw IOException("asynchronous " + std::string(is_read_ ? "read" : "write") +
                        " failed: " + win32::errorText(error_));
    }
    if (is_read_ && transferred_ == 0 && requested_ > 0) throw EOFException("end of file reached");
    if (!is_read_ && transferred_ < requested_)
      throw IOException("asynchronous write incomplete: " + std::to_string(transferred_) + " of " +
                        std::to_string(requested_) + " bytes written");
    return transferred_;
  }

 private:
  // Collects the outcome of the transfer; without wait, a transfer still under way stays pending.
  void complete(bool wait) {
    DWORD done = 0;
    if (GetOverlappedResult(handle_, &overlapped_, &done, wait ? TRUE : FALSE)) {
      pending_ = false;
      transferred_ = done;
      return;
    }
    DWORD error = GetLastError();
    if (!wait && error == ERROR_IO_INCOMPLETE) return;
    pending_ = false;
    record(error);
  }

  void record(DWORD error) {
    transferred_ = 0;
    // Reading at or past the end is an end of file, not a failure.
    if (!(is_read_ && error == ERROR_HANDLE_EOF)) error_ = error;
  }

  HANDLE handle_ = nullptr;
  HANDLE event_ = nullptr;
  OVERLAPPED overlapped_{};
  bool started_ = false;
  bool pending_ = false;
  bool is_read_ = false;
  DWORD error_ = 0;
  DWORD requested_ = 0;
  size_t transferred_ = 0;
};

AsyncIOTask::AsyncIOTask() : impl_(new Impl()) {}
AsyncIOTask::~AsyncIOTask() = default;

bool AsyncIOTask::isCompleted() { return impl_->poll(); }
void AsyncIOTask::waitForCompletion() { impl_->wait(); }
size_t AsyncIOTask::getBytesTransferred() { return impl_->result(); }

void AsyncIOTask::setMechanism(Mechanism mechanism) { requested_mechanism.store(mechanism); }
AsyncIOTask::Mechanism AsyncIOTask::getMechanism() {
  return requested_mechanism.load() == MECHANISM_SYNCHRONOUS ? MECHANISM_SYNCHRONOUS
                                                             : MECHANISM_OVERLAPPED;
}

namespace win32 {
void startTransfer(AsyncIOTask& task, HANDLE handle, bool is_read, void* buffer, size_t count,
                   int64 offset) {
  task.getImpl().start(handle, is_read, buffer, count, offset);
}
}  // namespace win32

}  // namespace ccxx
