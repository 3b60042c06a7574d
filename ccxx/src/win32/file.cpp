/*
 * Wraps a Win32 handle opened with FILE_FLAG_OVERLAPPED for both blocking and asynchronous
 * transfers. Blocking read and write go through transferAt, which issues one transfer at the
 * position kept in Handle and waits for it, and then advance that position. The asynchronous
 * overloads pass an explicit offset to win32::startTransfer and leave the kept position alone.
 * seek changes only the kept position, while setSize moves the system's file pointer to mark the
 * end. close can drop reading and writing separately, and it releases the handle once neither
 * remains.
 */
#include "ccxx/file.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "ccxx/exception.h"
#include "win32_text.h"

namespace ccxx {

namespace win32 {
void startTransfer(AsyncIOTask& task, HANDLE handle, bool is_read, void* buffer, size_t count,
                   int64 offset);
}  // namespace win32

// The handle is opened for overlapped I/O, so that asynchronous transfers are real; the system
// keeps no file position for such a handle, so the synchronous calls keep their own.
class File::Handle {
 public:
  explicit Handle(HANDLE h) : handle(h) {}
  HANDLE handle;
  // Offset of the next blocking transfer; it starts at 0 on every open, even for a file that
  // already exists.
  int64 position = 0;
};

namespace {

[[noreturn]] void fail(const std::string& what, const String& path, DWORD error) {
  throw IOException(what + " \"" + path.str() + "\": " + win32::errorText(error));
}

// ReadFile and WriteFile take a DWORD count.
constexpr size_t MAX_CALL = 0x7ffff000;

// One synchronous transfer at a position on an overlapped handle: started, then waited for. Returns
// false with the error in *error when it fails; a read at the end moves 0 bytes and succeeds.
bool transferAt(HANDLE handle, bool is_read, void* buffer, DWORD count, int64 position, DWORD* done,
                DWORD* error) {
  OVERLAPPED ov{};
  // The 64-bit position is split across two fields; for example, 0x100000010 gives OffsetHigh 1
  // and Offset 0x10.
  ov.Offset = static_cast<DWORD>(static_cast<uint64>(position) & 0xFFFFFFFFu);
  ov.OffsetHigh = static_cast<DWORD>(static_cast<uint64>(position) >> 32);
  // A private event: a completion of another transfer on the handle must not end this wait.
  ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!ov.hEvent) {
    *error = GetLastError();
    return false;
  }
  *done = 0;
  BOOL ok = is_read ? ReadFile(handle, buffer, count, nullptr, &ov)
                    : WriteFile(handle, buffer, count, nullptr, &ov);
  // A transfer that finished at once still has its count collected through GetOverlappedResult.
  // Any other failure leaves ok false, with its code still in GetLastError.
  if (ok || GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(handle, &ov, done, TRUE);
  // The error is read before CloseHandle, which could overwrite it.
  DWORD last = ok ? 0 : GetLastError();
  CloseHandle(ov.hEvent);
  if (!ok && is_read && last == ERROR_HANDLE_EOF) {
    *done = 0;
    return true;
  }
  *error = last;
  return ok != FALSE;
}

}  // namespace

File::File(const String& path) : path_(path) {}

File::~File() {
  if (handle_) CloseHandle(handle_->handle);
}

// An invalid mode or open mode throws before any file is touched. The share flags let other opens
// read, write and delete the file meanwhile.
void File::open(IOMode mode, FileOpenMode openMode, Permissions permissions) {
  if (isOpen()) throw IOException("file \"" + path_.str() + "\" is already open");
  DWORD access = 0;
  switch (mode) {
    case IO_READ:
      access = GENERIC_READ;
      break;
    case IO_WRITE:
      access = GENERIC_WRITE;
      break;
    case IO_READ_WRITE:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      throw IOException("invalid I/O mode");
  }
  DWORD disposition = OPEN_EXISTING;
  switch (openMode) {
    case FO_CREATE:
      disposition = CREATE_NEW;
      break;
    case FO_OPEN:
      disposition = OPEN_EXISTING;
      break;
    case FO_OPEN_OR_CREATE:
      disposition = OPEN_ALWAYS;
      break;
    // A file opened for reading only is never emptied.
    case FO_TRUNCATE:
      disposition = mode == IO_READ ? OPEN_EXISTING : TRUNCATE_EXISTING;
      break;
    case FO_CREATE_OR_TRUNCATE:
      disposition = mode == IO_READ ? OPEN_ALWAYS : CREATE_ALWAYS;
      break;
    default:
      throw IOException("invalid file open mode");
  }
  // This attribute applies only when the call creates the file.
  DWORD attributes = permissions.isUserWritable() ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  HANDLE h = CreateFileW(win32::toWide(path_).c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition, attributes | FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail("cannot open file", path_, GetLastError());
  handle_.reset(new Handle(h));
  readable_ = mode != IO_WRITE;
  writable_ = mode != IO_READ;
}

bool File::isOpen() const { return handle_ != nullptr; }

// Makes a single call of at most MAX_CALL bytes, so it may return fewer than count. It returns 0
// at the end of the file.
size_t File::read(uint8* dest, size_t count) {
  if (!isReadable()) throw IOException("file \"" + path_.str() + "\" is not open for reading");
  DWORD n = 0, error = 0;
  if (!transferAt(handle_->handle, true, dest, static_cast<DWORD>(std::min(count, MAX_CALL)),
                  handle_->position, &n, &error))
    fail("cannot read file", path_, error);
  handle_->position += n;
  return n;
}

size_t File::write(const uint8* src, size_t count) {
  if (!isWritable()) throw IOException("file \"" + path_.str() + "\" is not open for writing");
  size_t done = 0;
  // Splits large writes; for example, a count of 0x80000000 takes one call of 0x7ffff000 bytes and
  // then one of 0x1000. A count of 0 returns 0 without a system call.
  while (done < count) {
    DWORD n = 0, error = 0;
    if (!transferAt(handle_->handle, false, const_cast<uint8*>(src + done),
                    static_cast<DWORD>(std::min(count - done, MAX_CALL)), handle_->position, &n,
                    &error))
      fail("cannot write file", path_, error);
    // Stops a call that moves nothing from looping forever.
    if (n == 0) throw IOException("cannot write file \"" + path_.str() + "\": no progress");
    handle_->position += n;
    done += n;
  }
  return done;
}

void File::read(uint8* dest, size_t count, int64 offset, AsyncIOTask& task) {
  if (!isReadable()) throw IOException("file \"" + path_.str() + "\" is not open for reading");
  // The offset is absolute and independent of the kept position. dest must stay valid until the
  // task completes.
  win32::startTransfer(task, handle_->handle, true, dest, count, offset);
}

void File::write(const uint8* src, size_t count, int64 offset, AsyncIOTask& task) {
  if (!isWritable()) throw IOException("file \"" + path_.str() + "\" is not open for writing");
  win32::startTransfer(task, handle_->handle, false, const_cast<uint8*>(src), count, offset);
}

// No system call is made, and a target past the end is allowed. For example, at position 100,
// SEEK_FROM_CURRENT with -150 gives -50 and fails; any mode other than current or end counts from
// 0.
int64 File::seek(int64 offset, SeekMode mode) {
  if (!isOpen()) throw IOException("file \"" + path_.str() + "\" is not open");
  int64 base = 0;
  if (mode == SEEK_FROM_CURRENT) {
    base = handle_->position;
  } else if (mode == SEEK_FROM_END) {
    base = getSize();
  }
  int64 target = base + offset;
  if (target < 0) fail("cannot seek in file", path_, ERROR_NEGATIVE_SEEK);
  handle_->position = target;
  return target;
}

int64 File::getSize() const {
  // An open file is measured through its handle, and a closed one through its path.
  if (handle_) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_->handle, &size))
      fail("cannot get the size of file", path_, GetLastError());
    return size.QuadPart;
  }
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(win32::toWide(path_).c_str(), GetFileExInfoStandard, &data))
    fail("cannot get the size of file", path_, GetLastError());
  return (static_cast<int64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Extends or cuts the file. The kept position is left unchanged, so it may end up past the new
// end.
void File::setSize(int64 size) {
  if (!isWritable()) throw IOException("file \"" + path_.str() + "\" is not open for writing");
  if (size < 0) throw IOException("negative file size");
  // Transfers on an overlapped handle ignore the system's file pointer, so it is free to mark the
  // end.
  LARGE_INTEGER target;
  target.QuadPart = size;
  if (!SetFilePointerEx(handle_->handle, target, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(handle_->handle))
    fail("cannot set the size of file", path_, GetLastError());
}

void File::setPermissions(Permissions permissions) {
  if (!isOpen()) throw IOException("file \"" + path_.str() + "\" is not open");
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle_->handle, FileBasicInfo, &info, sizeof info))
    fail("cannot set the permissions of file", path_, GetLastError());
  if (permissions.isUserWritable()) {
    info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  } else {
    info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  }
  // In FILE_BASIC_INFO an attribute value of 0 means leave unchanged, so clearing the only flag
  // must become FILE_ATTRIBUTE_NORMAL.
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(handle_->handle, FileBasicInfo, &info, sizeof info))
    fail("cannot set the permissions of file", path_, GetLastError());
}

void File::close(IOMode mode) {
  if (!handle_) return;
  if (mode == IO_READ || mode == IO_READ_WRITE) readable_ = false;
  if (mode == IO_WRITE || mode == IO_READ_WRITE) writable_ = false;
  // For example, a file opened IO_READ_WRITE and closed with IO_READ stays open for writing.
  if (readable_ || writable_) return;
  HANDLE h = handle_->handle;
  // The File counts as closed even if CloseHandle then fails.
  handle_.reset();
  if (!CloseHandle(h)) fail("cannot close file", path_, GetLastError());
}

void File::rename(const String& from, const String& to) {
  // Replaces an existing target, and allows a copy and delete when the move crosses volumes.
  if (!MoveFileExW(win32::toWide(from).c_str(), win32::toWide(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
    throw IOException("cannot rename file \"" + from.str() + "\" to \"" + to.str() +
                      "\": " + win32::errorText(GetLastError()));
}

void File::remove(const String& path) {
  if (!DeleteFileW(win32::toWide(path).c_str())) fail("cannot remove file", path, GetLastError());
}

bool File::exists(const String& path) {
  // Any path whose attributes can be read counts, directories included.
  return GetFileAttributesW(win32::toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace ccxx
