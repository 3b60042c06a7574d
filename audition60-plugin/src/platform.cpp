/*
 * Implements Platform's system calls in two ways. On Windows it uses the wide-character Win32 API,
 * turning UTF-8 text and paths into UTF-16 with TextCodec. Elsewhere it looks up a desktop
 * function table exported by the loading process and calls its entries with the table's host
 * pointer. When the table or an entry is missing, it falls back to 0 or BUTTON_OK. File checks
 * there use stat.
 */
#include "platform.h"

#include "text_codec.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>

#include "amio_host_interface.h"
#endif

namespace sonorel::amio {

#ifdef _WIN32

namespace {
// Each UTF-16 unit is copied into a wchar_t, which is 16 bits on Windows, so surrogate pairs pass
// through unchanged.
std::wstring toWide(const std::string& text) {
  std::u16string wide = TextCodec::toUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}
}  // namespace

intptr_t Platform::findWindow(const char* title) {
  return reinterpret_cast<intptr_t>(FindWindowW(nullptr, toWide(title).c_str()));
}

intptr_t Platform::sendCopyData(intptr_t window, uintptr_t tag, uint32_t byteCount,
                                const void* data) {
  // SendMessageW waits until the window has processed the message, so the record and data on the
  // stack outlive their use.
  COPYDATASTRUCT record;
  record.dwData = tag;
  record.cbData = byteCount;
  record.lpData = const_cast<void*>(data);
  return static_cast<intptr_t>(SendMessageW(reinterpret_cast<HWND>(window), WM_COPYDATA, 0,
                                            reinterpret_cast<LPARAM>(&record)));
}

int32_t Platform::showMessageBox(const std::string& text, const std::string& caption) {
  return MessageBoxW(nullptr, toWide(text).c_str(), toWide(caption).c_str(), MB_OK);
}

bool Platform::fileExists(const std::string& path) {
  return GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A path that cannot be queried, a folder and a device all count as not a regular file.
bool Platform::isRegularFile(const std::string& path) {
  DWORD attributes = GetFileAttributesW(toWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

#else

namespace {
// The stand-in is looked up on every use: the process that loaded us may
// offer it or not, and it never changes behind a cached pointer.
const AmioDesktop* desktop() {
  // RTLD_DEFAULT searches the symbols already loaded in the process. A missing symbol means no
  // desktop, and every call then takes its fallback.
  void* symbol = dlsym(RTLD_DEFAULT, AMIO_DESKTOP_STAND_IN_NAME);
  if (symbol == nullptr) return nullptr;
  auto standIn = reinterpret_cast<AmioDesktopStandInFunction>(symbol);
  return standIn();
}
}  // namespace

intptr_t Platform::findWindow(const char* title) {
  const AmioDesktop* d = desktop();
  // A missing table and a missing entry both count as no window, so LogChannel drops the line.
  if (d == nullptr || d->findWindow == nullptr) return 0;
  return d->findWindow(d->host, title);
}

intptr_t Platform::sendCopyData(intptr_t window, uintptr_t tag, uint32_t byteCount,
                                const void* data) {
  const AmioDesktop* d = desktop();
  if (d == nullptr || d->sendCopyData == nullptr) return 0;
  return d->sendCopyData(d->host, window, tag, byteCount, data);
}

int32_t Platform::showMessageBox(const std::string& text, const std::string& caption) {
  const AmioDesktop* d = desktop();
  // Without a desktop nobody can answer; the box counts as confirmed.
  if (d == nullptr || d->messageBox == nullptr) return BUTTON_OK;
  return d->messageBox(d->host, text.c_str(), caption.c_str(), MESSAGE_BOX_OK);
}

// stat follows symbolic links, so a link to an existing file counts as present, and any stat
// failure reads as absent.
bool Platform::fileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool Platform::isRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

#endif

}  // namespace sonorel::amio
