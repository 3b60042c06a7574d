#pragma once

#include "ccxx/buffer.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/foundation/sonorel_handler.h"

namespace sonorel {

// Handler of MPEG audio files (FILE_TYPE_MPEG1). An MPEG file has no header of its own to
// interpret or produce, so every operation answers without reading or writing anything.
class SONOREL_API MPEG1SonorelHandler : public SonorelHandler {
 public:
  MPEG1SonorelHandler();
  ~MPEG1SonorelHandler() override;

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
