#pragma once

#include <cstdint>
#include <string>

namespace sonorel::flt {

// The system services the plug-in needs: the real Win32 calls in the Windows build; natively, the
// stand-in that the loading process (a host simulator) offers among its symbols, or defaults.
class Platform {
 public:
  // The code page assumed when the system tells none: the common Western European OEM page.
  static constexpr std::uint32_t DEFAULT_OEM_CODE_PAGE = 850;

  // The user's default OEM code page.
  static std::uint32_t getOemCodePage();
  // Natively: whether the host is unloading the plug-in by its own call (rather than ending the
  // process); what the system's reserved argument tells the Windows entry point.
  static bool isHostUnloading();

  enum RenameResult { RENAMED, TARGET_EXISTS, RENAME_FAILED };
  // Renames a file (paths in UTF-8) unless the target exists; an existing target is never
  // replaced, even when it appears between a check and the rename.
  static RenameResult renameWithoutReplacing(const std::string& from, const std::string& to,
                                             std::string& reason);
};

}  // namespace sonorel::flt
