#include "temporary_output.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace sonorel {
namespace tool {

namespace {

// The temporary file being written, removed if the process is interrupted. A fixed array, since a
// signal handler may only touch what needs no allocation.
char g_temporary_path[4096];

void removeTemporaryOnSignal(int signal_number) {
  if (g_temporary_path[0] != '\0') unlink(g_temporary_path);
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

#if defined(_WIN32)
constexpr const char* PATH_SEPARATORS = "/\\";  // Windows takes either
#else
constexpr const char* PATH_SEPARATORS = "/";
#endif

}  // namespace

TemporaryFileGuard::TemporaryFileGuard(const std::string& path) : path_(path) {
  if (path.size() < sizeof g_temporary_path) {
    std::memcpy(g_temporary_path, path.c_str(), path.size() + 1);
    std::signal(SIGINT, removeTemporaryOnSignal);
    std::signal(SIGTERM, removeTemporaryOnSignal);
#ifdef SIGHUP  // Windows has no hang-up signal
    std::signal(SIGHUP, removeTemporaryOnSignal);
#endif
  }
}

TemporaryFileGuard::~TemporaryFileGuard() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
#ifdef SIGHUP
  std::signal(SIGHUP, SIG_DFL);
#endif
  g_temporary_path[0] = '\0';
  if (!committed_) unlink(path_.c_str());
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of(PATH_SEPARATORS);
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  size_t slash = path.find_last_of(PATH_SEPARATORS);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tool
}  // namespace sonorel
