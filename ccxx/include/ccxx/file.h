#pragma once

#include <memory>

#include "ccxx/export.h"
#include "ccxx/permissions.h"
#include "ccxx/stream.h"
#include "ccxx/string.h"

namespace ccxx {

// How open() treats an existing or missing file.
enum FileOpenMode {
  FO_CREATE = 0,              // create a new file; fails when it exists
  FO_OPEN = 1,                // open an existing file; fails when it is missing
  FO_OPEN_OR_CREATE = 2,      // open the file, creating it when missing
  FO_TRUNCATE = 3,            // open an existing file and empty it
  FO_CREATE_OR_TRUNCATE = 4,  // create the file or empty the existing one
};

// A file on disk as a Stream. Paths are 8-bit Strings (UTF-8 on Windows). The destructor closes
// the file and never throws.
class CCXX_API File : public Stream {
 public:
  explicit File(const String& path);
  ~File() override;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // IO_READ needs an existing file; IO_WRITE and IO_READ_WRITE follow openMode. Throws IOException
  // naming the path and the system's reason.
  void open(IOMode mode = IO_READ, FileOpenMode openMode = FO_OPEN,
            Permissions permissions = Permissions::DEFAULT);

  const String& getPath() const { return path_; }

  size_t read(uint8* dest, size_t count) override;
  size_t write(const uint8* src, size_t count) override;
  void read(uint8* dest, size_t count, int64 offset, AsyncIOTask& task) override;
  void write(const uint8* src, size_t count, int64 offset, AsyncIOTask& task) override;
#if !defined(_WIN32)
  // One positional read: the position is neither used nor moved.
  size_t readAt(uint8* dest, size_t count, int64 offset) override;
#endif
  using Stream::read;
  using Stream::write;

  int64 seek(int64 offset, SeekMode mode = SEEK_FROM_START) override;
  // Size of the open file, or of the file at the path when it is not open.
  int64 getSize() const override;
  // Cuts or extends the open file to size bytes. This and the transfers throw IOException naming
  // the path.
  void setSize(int64 size);

  void close(IOMode mode = IO_READ_WRITE) override;
  bool isOpen() const override;
  bool isReadable() const override { return isOpen() && readable_; }
  bool isWritable() const override { return isOpen() && writable_; }

  // Gives the open file these permissions, on the open handle itself (POSIX: fchmod; Windows:
  // only whether the owner may write). Throws IOException naming the path.
  void setPermissions(Permissions permissions);

  // Creates a new, empty file named prefix followed by six random letters and digits in the
  // folder (empty: the current folder), open for reading and writing. The file is created
  // exclusively and never through a symbolic link, so a name planted in a shared folder is never
  // followed or reused; it starts readable by its owner only and then gets the given permissions,
  // less the process's umask. Throws IOException when no name could be created.
  static std::unique_ptr<File> createTemporary(const String& folder, const String& prefix,
                                               Permissions permissions = Permissions::DEFAULT);

  // Renames (moves) a file, replacing an existing target. rename and remove throw IOException
  // naming the path and the system's reason; exists never throws.
  static void rename(const String& from, const String& to);
  static void remove(const String& path);
  static bool exists(const String& path);

  class Handle;

 private:
  String path_;
  std::unique_ptr<Handle> handle_;
  bool readable_ = false;
  bool writable_ = false;
};

}  // namespace ccxx
