#pragma once

#include "ccxx/export.h"
#include "ccxx/types.h"

namespace ccxx {

// Access rights of a file that open() creates (POSIX mode bits; Windows honours only whether the
// owner may write).
class CCXX_API Permissions {
 public:
  static constexpr uint32 USER_READ = 0400;
  static constexpr uint32 USER_WRITE = 0200;
  static constexpr uint32 USER_EXECUTE = 0100;
  static constexpr uint32 USER_READ_WRITE = USER_READ | USER_WRITE;
  static constexpr uint32 GROUP_READ = 0040;
  static constexpr uint32 GROUP_WRITE = 0020;
  static constexpr uint32 GROUP_READ_WRITE = GROUP_READ | GROUP_WRITE;
  static constexpr uint32 OTHERS_READ = 0004;
  static constexpr uint32 OTHERS_WRITE = 0002;
  static constexpr uint32 OTHERS_READ_WRITE = OTHERS_READ | OTHERS_WRITE;
  static constexpr uint32 ALL_READ_WRITE = USER_READ_WRITE | GROUP_READ_WRITE | OTHERS_READ_WRITE;
  static constexpr uint32 DEFAULT = USER_READ_WRITE | GROUP_READ | OTHERS_READ;

  Permissions(uint32 mask = DEFAULT) : mask_(mask) {}  // NOLINT(google-explicit-constructor)

  uint32 getMask() const { return mask_; }
  bool isUserWritable() const { return (mask_ & USER_WRITE) != 0; }

 private:
  uint32 mask_;
};

}  // namespace ccxx
