#pragma once

#include <string>

namespace sonorel {
namespace tool {

// Removes the temporary file a conversion writes, and restores the default signal handling, when
// the conversion ends, however it ends: normally (unless committed), by an exception, or by
// SIGINT, SIGTERM or SIGHUP. One guard at a time.
class TemporaryFileGuard {
 public:
  explicit TemporaryFileGuard(const std::string& path);
  ~TemporaryFileGuard();
  TemporaryFileGuard(const TemporaryFileGuard&) = delete;
  TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
  // The file was renamed into place: it stays.
  void commit() { committed_ = true; }

 private:
  std::string path_;
  bool committed_ = false;
};

// The folder of a path ("" for a bare name) and its last component.
std::string folderOf(const std::string& path);
std::string baseNameOf(const std::string& path);

}  // namespace tool
}  // namespace sonorel
