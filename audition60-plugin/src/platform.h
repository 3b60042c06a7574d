#pragma once

#include <cstdint>
#include <string>

namespace sonorel::amio {

// The few system calls of the plug-in: the real Win32 calls in the Windows
// build; natively, the desktop stand-in offered by the loading process (a
// host simulator), or no desktop at all.
class Platform {
 public:
  static constexpr uint32_t MESSAGE_BOX_OK = 0;  // MB_OK
  static constexpr int32_t BUTTON_OK = 1;        // IDOK

  // A top-level window with this title (any class), or 0 when none exists.
  static intptr_t findWindow(const char* title);
  // Sends WM_COPYDATA without a sender window; returns the window's answer.
  static intptr_t sendCopyData(intptr_t window, uintptr_t tag, uint32_t byteCount,
                               const void* data);
  // A modal message box with an OK button; returns the button chosen.
  static int32_t showMessageBox(const std::string& text, const std::string& caption);
  // Whether anything exists at the path (8-bit text, UTF-8).
  static bool fileExists(const std::string& path);
  // Whether the path names a regular file: not a folder, a device or a FIFO,
  // which could not be read whole or would block the reader.
  static bool isRegularFile(const std::string& path);
};

}  // namespace sonorel::amio
