#pragma once

// A temporary folder per test, for the tests of every part (also built for Windows).

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace test_support {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. Its name holds the prefix, the process id and a counter, and a name already taken
// is never reused, so tests running at the same time (several test programs, two build trees)
// never share a folder. Throws std::filesystem::filesystem_error when no folder can be made.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "sonorel_test") {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    do {
      path_ = base / (prefix + "_" + std::to_string(processId()) + "_" + std::to_string(counter++));
    } while (!std::filesystem::create_directory(path_));
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder.
  std::string path() const { return path_.string(); }
  const std::filesystem::path& fsPath() const { return path_; }
  // A file (or folder) of this name in the folder; nothing is created.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  static long processId() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(::getpid());
#endif
  }

  std::filesystem::path path_;
};

}  // namespace test_support
