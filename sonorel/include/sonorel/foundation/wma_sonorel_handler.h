#pragma once

#include "sonorel/export.h"
#include "sonorel/foundation/sonorel_handler.h"

namespace sonorel {

// Handler of WMA files (FILE_TYPE_WMA). A placeholder: it reads and writes nothing, so the
// multiplexer gets no format or audio position from it and writes no header with it.
class SONOREL_API WMASonorelHandler : public SonorelHandler {
 public:
  WMASonorelHandler();
  ~WMASonorelHandler() override;

  // Return 0 and leave every out-value untouched.
  ccxx::int64 decodeFileInitial(ccxx::ByteBuffer* buffer, AudioFormat* format,
                                ccxx::int64* audioStart, ccxx::int64* dataLength,
                                ccxx::uint32* beginMark) override;
  ccxx::int64 decodeFileFinal(ccxx::ByteBuffer* buffer) override;
  // Return false without touching the buffer or the offset.
  bool encodeFileInitial(ccxx::ByteBuffer* buffer, const AudioFormat* format,
                         ccxx::int64* offset) override;
  bool encodeFileFinal(ccxx::ByteBuffer* buffer, ccxx::int64* offset) override;
};

}  // namespace sonorel
