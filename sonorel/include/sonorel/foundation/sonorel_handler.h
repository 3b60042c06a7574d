#pragma once

#include "ccxx/buffer.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/foundation/file_type.h"

namespace sonorel {

// Interprets and produces the bytes around the audio of one file, for a caller (the multiplexer)
// that moves the file's bytes itself. Every operation works on the caller's buffer from its
// position and advances the position. A handler serves one file and belongs to whoever obtained
// it from the SonorelHandlerFactory.
class SONOREL_API SonorelHandler {
 public:
  virtual ~SonorelHandler();
  SonorelHandler(const SonorelHandler&) = delete;
  SonorelHandler& operator=(const SonorelHandler&) = delete;

  // From the first bytes of a file: its format, the file offset of the first audio byte, the
  // audio length in bytes (0: unknown) and the audio begin mark in milliseconds. Returns 0 when
  // the header was understood (or was already handled), a negative value for failure, or a
  // positive file offset from which the caller reads on and calls again. Out-values the file
  // does not supply are left untouched.
  virtual ccxx::int64 decodeFileInitial(ccxx::ByteBuffer* buffer, AudioFormat* format,
                                        ccxx::int64* audioStart, ccxx::int64* dataLength,
                                        ccxx::uint32* beginMark) = 0;
  // Interprets the end of a file; returns 0 when done.
  virtual ccxx::int64 decodeFileFinal(ccxx::ByteBuffer* buffer) = 0;
  // Places header bytes of a new file in the buffer and sets offset to where they belong;
  // returns false when bytes were placed (the caller writes them and calls again), true when the
  // header is complete.
  virtual bool encodeFileInitial(ccxx::ByteBuffer* buffer, const AudioFormat* format,
                                 ccxx::int64* offset) = 0;
  // Called with offset = the end of the written audio; places one update of the header in the
  // buffer and sets offset to where it belongs. Returns false when bytes were placed (the caller
  // writes them and calls again), true when every update is done.
  virtual bool encodeFileFinal(ccxx::ByteBuffer* buffer, ccxx::int64* offset) = 0;

  FileType getFileType() const { return file_type_; }

 protected:
  explicit SonorelHandler(FileType fileType);

 private:
  FileType file_type_;
};

}  // namespace sonorel
