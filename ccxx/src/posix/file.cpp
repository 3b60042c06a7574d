/*
 * Wraps a POSIX file descriptor for one path. open() turns the mode pair into open(2) flags, the
 * synchronous read and write calls retry on EINTR, and the asynchronous overloads pass the
 * descriptor to the task's Impl, which runs the transfer. The readable and writable flags are kept
 * apart from the descriptor so that close() can shut one direction at a time; the descriptor is
 * released only when both are off. Errors become an IOException carrying the path and the system's
 * error text.
 */
#include "ccxx/file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "async_io_task_impl.h"
#include "ccxx/exception.h"
#include "system_error.h"

namespace ccxx {

// Holds the raw descriptor; a File has a Handle only while it is open.
class File::Handle {
 public:
  explicit Handle(int fd) : fd(fd) {}
  int fd;
};

namespace {

// Builds "what \"path\": reason" and throws it; it never returns.
[[noreturn]] void fail(const std::string& what, const String& path, int error) {
  throw IOException(what + " \"" + path.str() + "\": " + systemErrorText(error));
}

}  // namespace

File::File(const String& path) : path_(path) {}

// Closes a descriptor that is still held, and the result of close is ignored.
File::~File() {
  if (handle_) ::close(handle_->fd);
}

void File::open(IOMode mode, FileOpenMode openMode, Permissions permissions) {
  // A second open throws rather than replacing the descriptor already held.
  if (isOpen()) throw IOException("file \"" + path_.str() + "\" is already open");
  // O_CLOEXEC keeps the descriptor from being inherited across exec.
  int flags = O_CLOEXEC;
  switch (mode) {
    case IO_READ:
      flags |= O_RDONLY;
      break;
    case IO_WRITE:
      flags |= O_WRONLY;
      break;
    case IO_READ_WRITE:
      flags |= O_RDWR;
      break;
    default:
      throw IOException("invalid I/O mode");
  }
  switch (openMode) {
    // A new file is never created through a symbolic link.
    case FO_CREATE:
      // O_EXCL makes creation fail if anything already exists at the path.
      flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
      break;
    case FO_OPEN:
      break;
    case FO_OPEN_OR_CREATE:
      flags |= O_CREAT;
      break;
    // A file opened for reading only is never emptied.
    case FO_TRUNCATE:
      flags |= mode == IO_READ ? 0 : O_TRUNC;
      break;
    case FO_CREATE_OR_TRUNCATE:
      flags |= O_CREAT | (mode == IO_READ ? 0 : O_TRUNC);
      break;
    default:
      throw IOException("invalid file open mode");
  }
  int fd;
  do {
    // The permissions matter only when O_CREAT makes a new file, and the process umask still
    // applies to them.
    fd = ::open(path_.c_str(), flags, static_cast<mode_t>(permissions.getMask()));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) fail("cannot open file", path_, errno);
  handle_.reset(new Handle(fd));
  // IO_READ_WRITE sets both flags, IO_READ only readable_ and IO_WRITE only writable_.
  readable_ = mode != IO_WRITE;
  writable_ = mode != IO_READ;
}

bool File::isOpen() const { return handle_ != nullptr; }

// Returns what a single read(2) gives, which may be fewer than count bytes, and 0 at end of file.
size_t File::read(uint8* dest, size_t count) {
  if (!isReadable()) throw IOException("file \"" + path_.str() + "\" is not open for reading");
  ssize_t n;
  do {
    n = ::read(handle_->fd, dest, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) fail("cannot read file", path_, errno);
  return static_cast<size_t>(n);
}

// pread leaves the descriptor's own position unchanged, so this can be mixed with read() and
// seek().
size_t File::readAt(uint8* dest, size_t count, int64 offset) {
  if (!isReadable()) throw IOException("file \"" + path_.str() + "\" is not open for reading");
  if (offset < 0) throw IOException("negative file offset");
  ssize_t n;
  do {
    n = ::pread(handle_->fd, dest, count, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  if (n < 0) fail("cannot read file", path_, errno);
  return static_cast<size_t>(n);
}

// Loops until every byte is out, each retry resuming after the bytes already written. A write that
// returns 0 throws instead of looping forever.
size_t File::write(const uint8* src, size_t count) {
  if (!isWritable()) throw IOException("file \"" + path_.str() + "\" is not open for writing");
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(handle_->fd, src + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("cannot write file", path_, errno);
    if (n == 0) throw IOException("cannot write file \"" + path_.str() + "\": no progress");
    done += static_cast<size_t>(n);
  }
  return done;
}

// Only starts the transfer and returns. dest must stay valid until the task reports completion,
// because the transfer fills it later.
void File::read(uint8* dest, size_t count, int64 offset, AsyncIOTask& task) {
  if (!isReadable()) throw IOException("file \"" + path_.str() + "\" is not open for reading");
  task.getImpl().start(handle_->fd, true, dest, count, offset);
}

void File::write(const uint8* src, size_t count, int64 offset, AsyncIOTask& task) {
  if (!isWritable()) throw IOException("file \"" + path_.str() + "\" is not open for writing");
  task.getImpl().start(handle_->fd, false, const_cast<uint8*>(src), count, offset);
}

int64 File::seek(int64 offset, SeekMode mode) {
  if (!isOpen()) throw IOException("file \"" + path_.str() + "\" is not open");
  // Any mode other than the two named here seeks from the start of the file.
  int whence = mode == SEEK_FROM_CURRENT ? SEEK_CUR : (mode == SEEK_FROM_END ? SEEK_END : SEEK_SET);
  off_t pos = ::lseek(handle_->fd, static_cast<off_t>(offset), whence);
  if (pos < 0) fail("cannot seek in file", path_, errno);
  return static_cast<int64>(pos);
}

int64 File::getSize() const {
  struct stat st {};
  // Uses fstat on the open descriptor, or stat on the path when the File is closed.
  int rc = handle_ ? ::fstat(handle_->fd, &st) : ::stat(path_.c_str(), &st);
  if (rc != 0) fail("cannot get the size of file", path_, errno);
  return static_cast<int64>(st.st_size);
}

void File::setSize(int64 size) {
  if (!isWritable()) throw IOException("file \"" + path_.str() + "\" is not open for writing");
  if (size < 0) throw IOException("negative file size");
  if (::ftruncate(handle_->fd, static_cast<off_t>(size)) != 0)
    fail("cannot set the size of file", path_, errno);
}

void File::setPermissions(Permissions permissions) {
  if (!isOpen()) throw IOException("file \"" + path_.str() + "\" is not open");
  // umask can only be read by setting it, so it is set to 0 and restored at once. The mask is then
  // removed from the requested bits: 0666 with umask 022 gives 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(handle_->fd, static_cast<mode_t>(permissions.getMask()) & ~mask) != 0)
    fail("cannot set the permissions of file", path_, errno);
}

// Closes one direction at a time. After opening with IO_READ_WRITE, close(IO_WRITE) still allows
// reading, and only a later close(IO_READ) releases the descriptor. On a closed File it does
// nothing.
void File::close(IOMode mode) {
  if (!handle_) return;
  if (mode == IO_READ || mode == IO_READ_WRITE) readable_ = false;
  if (mode == IO_WRITE || mode == IO_READ_WRITE) writable_ = false;
  if (readable_ || writable_) return;
  int fd = handle_->fd;
  // The handle is dropped before close(2), so the File counts as closed even when close reports an
  // error; EINTR is taken as closed.
  handle_.reset();
  if (::close(fd) != 0 && errno != EINTR) fail("cannot close file", path_, errno);
}

void File::rename(const String& from, const String& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0)
    throw IOException("cannot rename file \"" + from.str() + "\" to \"" + to.str() +
                      "\": " + systemErrorText(errno));
}

void File::remove(const String& path) {
  if (::unlink(path.c_str()) != 0) fail("cannot remove file", path, errno);
}

// Any stat failure, not only a missing path, gives false.
bool File::exists(const String& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace ccxx
