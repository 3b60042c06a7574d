#pragma once

#include <cstdint>
#include <string>

namespace sonorel::amio {

// A binary file descriptor of the runtime library with 64-bit positions.
// Every operation on a handle that is not open does nothing and reports
// failure, so a file that could not be opened is never touched.
class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool openRead(const std::string& path);
  // Creates or truncates, read-write, owner read and write permission.
  bool create(const std::string& path);
  void close();
  bool isOpen() const { return fd_ >= 0; }

  // New position, or -1.
  int64_t seekTo(int64_t position);
  int64_t tell();
  int64_t length();
  // Bytes transferred (fewer at the end of the file or on an error).
  int64_t read(void* buffer, int64_t count);
  int64_t write(const void* buffer, int64_t count);

 private:
  int fd_ = -1;
};

}  // namespace sonorel::amio
