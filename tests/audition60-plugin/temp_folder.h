/*
 * Gives each instance its own new directory under the system temp folder, named from the process
 * id and a counter shared by all instances, so parallel test processes and several folders in one
 * process do not share a name. The destructor removes it, ignoring errors, and copying is deleted
 * so only one owner removes it.
 */
#ifndef SONOREL_TESTS_AMIO_TEMP_FOLDER_H
#define SONOREL_TESTS_AMIO_TEMP_FOLDER_H

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

// A folder of its own for one test, removed afterwards.
class TempFolder {
public:
  TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("amio-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string path() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

#endif
