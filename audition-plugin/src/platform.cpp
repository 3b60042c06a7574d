#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cool_filter_interface.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sonorel::flt {

#ifdef _WIN32

namespace {
// The bytes GetLocaleInfoA may write for the code page number.
constexpr int LOCALE_TEXT_BYTES = 128;

// The first call measures the UTF-16 length, and the second fills a string of exactly that size.
std::wstring toWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}
}  // namespace

std::uint32_t Platform::getOemCodePage() {
  char text[LOCALE_TEXT_BYTES] = {0};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTCODEPAGE, text, LOCALE_TEXT_BYTES) == 0)
    return DEFAULT_OEM_CODE_PAGE;
  // Forces a terminating zero before strtoul parses the decimal text. "1252" gives 1252, and text
  // that does not start with a digit gives 0.
  text[LOCALE_TEXT_BYTES - 1] = '\0';
  return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

// The Windows entry point learns this from its reserved argument instead.
bool Platform::isHostUnloading() { return false; }

Platform::RenameResult Platform::renameWithoutReplacing(const std::string& from,
                                                        const std::string& to,
                                                        std::string& reason) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
  if (MoveFileExW(toWide(from).c_str(), toWide(to).c_str(), 0)) return RENAMED;
  DWORD error = GetLastError();
  // Either code counts as an existing target; any other error is reported with its number.
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return TARGET_EXISTS;
  reason = "system error " + std::to_string(static_cast<unsigned long>(error));
  return RENAME_FAILED;
}

#else

namespace {
// Looked up on every use: the loading process may offer the stand-in or not.
const FltPlatformStandIn* standIn() {
  // RTLD_DEFAULT searches every object in the process, the host program included.
  void* symbol = dlsym(RTLD_DEFAULT, FLT_PLATFORM_STAND_IN_NAME);
  if (symbol == nullptr) return nullptr;
  return reinterpret_cast<FltPlatformStandInFunction>(symbol)();
}
}  // namespace

std::uint32_t Platform::getOemCodePage() {
  const FltPlatformStandIn* system = standIn();
  if (system == nullptr || system->oemCodePage == 0) return DEFAULT_OEM_CODE_PAGE;
  return system->oemCodePage;
}

bool Platform::isHostUnloading() {
  const FltPlatformStandIn* system = standIn();
  return system != nullptr && system->unloading != 0;
}

Platform::RenameResult Platform::renameWithoutReplacing(const std::string& from,
                                                        const std::string& to,
                                                        std::string& reason) {
#if defined(RENAME_NOREPLACE)
  // RENAME_NOREPLACE makes the existence check and the rename one step.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return RENAMED;
  if (errno == EEXIST) return TARGET_EXISTS;
  // File systems without the flag: a hard link cannot replace a file either.
  if (errno != EINVAL && errno != ENOSYS) {
    reason = std::strerror(errno);
    return RENAME_FAILED;
  }
#endif
  // link fails with EEXIST when the target exists. On success the file has both names until unlink
  // removes the old one.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return RENAMED;
  }
  if (errno == EEXIST) return TARGET_EXISTS;
  reason = std::strerror(errno);
  return RENAME_FAILED;
}

#endif

}  // namespace sonorel::flt
