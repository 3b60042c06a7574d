#include <windows.h>

#include <algorithm>
#include <string>

#include "ccxx/async_io_task.h"
#include "ccxx/exception.h"
#include "win32_text.h"

namespace ccxx {

// On Windows a transfer is carried out while it is started (a positional ReadFile/WriteFile on a
// synchronous handle), so a task is always complete by the time the caller polls it.
class AsyncIOTask::Impl {
 public:
  void run(HANDLE handle, bool is_read, void* buffer, size_t count, int64 offset) {
    if (offset < 0) throw IOException("negative file offset");
    is_read_ = is_read;
    started_ = true;
    error_ = 0;
    // One call moves at most a DWORD's worth.
    DWORD n = static_cast<DWORD>(std::min<size_t>(count, 0x7ffff000));
    requested_ = n;
    // A positional transfer on a synchronous handle moves the file pointer: put it back.
    LARGE_INTEGER zero{}, saved{};
    SetFilePointerEx(handle, zero, &saved, FILE_CURRENT);
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(static_cast<uint64>(offset) & 0xFFFFFFFFu);
    ov.OffsetHigh = static_cast<DWORD>(static_cast<uint64>(offset) >> 32);
    DWORD done = 0;
    BOOL ok = is_read ? ReadFile(handle, buffer, n, &done, &ov)
                      : WriteFile(handle, buffer, n, &done, &ov);
    if (!ok) {
      DWORD error = GetLastError();
      // Reading at or past the end is an end of file, not a failure.
      if (!(is_read && error == ERROR_HANDLE_EOF)) error_ = error;
      done = 0;
    }
    SetFilePointerEx(handle, saved, nullptr, FILE_BEGIN);
    transferred_ = done;
  }

  size_t result() const {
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
  bool started_ = false;
  bool is_read_ = false;
  DWORD error_ = 0;
  size_t requested_ = 0;
  size_t transferred_ = 0;
};

AsyncIOTask::AsyncIOTask() : impl_(new Impl()) {}
AsyncIOTask::~AsyncIOTask() = default;

bool AsyncIOTask::isCompleted() { return true; }
void AsyncIOTask::waitForCompletion() {}
size_t AsyncIOTask::getBytesTransferred() { return impl_->result(); }

void AsyncIOTask::setMechanism(Mechanism) {}
AsyncIOTask::Mechanism AsyncIOTask::getMechanism() { return MECHANISM_SYNCHRONOUS; }

namespace win32 {
void startTransfer(AsyncIOTask& task, HANDLE handle, bool is_read, void* buffer, size_t count,
                   int64 offset) {
  task.getImpl().run(handle, is_read, buffer, count, offset);
}
}  // namespace win32

}  // namespace ccxx
