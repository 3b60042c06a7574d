/*
 * Wraps a C runtime file descriptor, with Windows wide-path calls and POSIX calls behind one
 * interface. A descriptor of −1 marks the handle as closed, and every method returns −1 or 0 in
 * that state. Reads and writes loop over parts of at most 2^30 bytes and return how many bytes
 * were actually moved, so a short count means end of file or an error.
 */
#include "file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#ifdef _WIN32
#include <io.h>

#include "text_codec.h"
#else
#include <unistd.h>
#endif

namespace sonorel::amio {

namespace {
// Each transfer stays well inside what the runtime's int-sized counts hold.
constexpr int64_t MAX_TRANSFER = 1 << 30;

#ifdef _WIN32
// On Windows the UTF-8 path becomes UTF-16 for the wide open call.
std::wstring toWide(const std::string& path) {
  std::u16string wide = TextCodec::toUtf16(path);
  return std::wstring(wide.begin(), wide.end());
}
#endif
}  // namespace

FileHandle::~FileHandle() { close(); }

bool FileHandle::openRead(const std::string& path) {
  // Any file already open on this handle is closed first.
  close();
#ifdef _WIN32
  fd_ = _wopen(toWide(path).c_str(), _O_RDONLY | _O_BINARY);
#else
  fd_ = ::open(path.c_str(), O_RDONLY);
#endif
  return fd_ >= 0;
}

bool FileHandle::create(const std::string& path) {
  close();
#ifdef _WIN32
  fd_ =
      _wopen(toWide(path).c_str(), _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  // An existing file is truncated. A new file gets owner read and write permission only.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
#endif
  return fd_ >= 0;
}

void FileHandle::close() {
  if (fd_ < 0) return;
#ifdef _WIN32
  _close(fd_);
#else
  ::close(fd_);
#endif
  // Resetting to −1 makes a second close do nothing.
  fd_ = -1;
}

// Returns the new position, or −1 for a closed handle, a negative position or a failed seek.
int64_t FileHandle::seekTo(int64_t position) {
  if (fd_ < 0 || position < 0) return -1;
#ifdef _WIN32
  return _lseeki64(fd_, position, SEEK_SET);
#else
  return static_cast<int64_t>(::lseek(fd_, static_cast<off_t>(position), SEEK_SET));
#endif
}

int64_t FileHandle::tell() {
  if (fd_ < 0) return -1;
#ifdef _WIN32
  return _lseeki64(fd_, 0, SEEK_CUR);
#else
  return static_cast<int64_t>(::lseek(fd_, 0, SEEK_CUR));
#endif
}

// Seeks to the end to measure the length, then returns to where it was.
int64_t FileHandle::length() {
  if (fd_ < 0) return -1;
  int64_t here = tell();
#ifdef _WIN32
  int64_t end = _lseeki64(fd_, 0, SEEK_END);
#else
  int64_t end = static_cast<int64_t>(::lseek(fd_, 0, SEEK_END));
#endif
  seekTo(here);
  return end;
}

int64_t FileHandle::read(void* buffer, int64_t count) {
  if (fd_ < 0 || count <= 0) return 0;
  int64_t done = 0;
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (done < count) {
    int64_t part = std::min(count - done, MAX_TRANSFER);
#ifdef _WIN32
    int got = _read(fd_, bytes + done, static_cast<unsigned>(part));
#else
    ssize_t got = ::read(fd_, bytes + done, static_cast<size_t>(part));
#endif
    // Zero means end of file and a negative value means an error; either way, the count so far is
    // returned.
    if (got <= 0) break;
    done += got;
  }
  return done;
}

int64_t FileHandle::write(const void* buffer, int64_t count) {
  if (fd_ < 0 || count <= 0) return 0;
  int64_t done = 0;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  while (done < count) {
    int64_t part = std::min(count - done, MAX_TRANSFER);
#ifdef _WIN32
    int put = _write(fd_, bytes + done, static_cast<unsigned>(part));
#else
    ssize_t put = ::write(fd_, bytes + done, static_cast<size_t>(part));
#endif
    // A failed or zero write stops the loop, so a short return means not everything was written.
    if (put <= 0) break;
    done += put;
  }
  return done;
}

}  // namespace sonorel::amio
