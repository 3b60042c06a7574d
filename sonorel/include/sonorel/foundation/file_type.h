#pragma once

#include "ccxx/enum_traits.h"
#include "ccxx/types.h"

namespace sonorel {

// Kind of an audio file as the handler factory knows it. FILE_TYPE_UNKNOWN asks the factory to
// find the kind by looking at the file's first bytes.
enum FileType : ccxx::int32 {
  FILE_TYPE_UNKNOWN = 0,
  FILE_TYPE_RIFF = 1,
  FILE_TYPE_MPEG1 = 2,
  FILE_TYPE_DAF = 3,
  FILE_TYPE_WMA = 4
};

}  // namespace sonorel

CCXX_ENUM_TRAITS(sonorel::FileType, 0, 4, 0);
