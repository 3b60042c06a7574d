#pragma once

#include "ccxx/buffer.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/foundation/sonorel_handler.h"

namespace sonorel {

// The handler of WAVE files for the multiplexer. Reading, it finds the format, where the audio
// data begins, its length and the audio start mark of a "scot" chunk in the first bytes of a
// file. Writing, it produces the whole header of a new file in one go ("RIFF", "fmt ", "fact",
// "scot", "cart" and the "data" header, lengths 0) and, once the audio is written, the three
// length updates one call at a time. It lives in the whole-file layer because the header it
// writes holds the broadcast chunks.
class SONOREL_API RIFFSonorelHandler : public SonorelHandler {
 public:
  // The RIFF header and form type that every WAVE file begins with.
  static constexpr ccxx::uint32 RIFF_HEADER_LENGTH = 12;
  // A "data" length that streaming writers leave in place: the audio runs to the end of the file.
  static constexpr ccxx::uint32 DATA_LENGTH_OPEN_ENDED = 0xFFFFFFFFu;

  RIFFSonorelHandler();
  ~RIFFSonorelHandler() override;

  // Walks the chunks from the buffer's position (the file's first byte) up to the "data" header,
  // stepping over the pad byte after a chunk of odd length, and leaves the buffer's position at
  // the first audio byte. Returns 0 with the out-values set; 0 at once on a later call; -1 (after
  // logging the reason) when the buffer ends inside a chunk that must be read or a chunk cannot
  // be decoded. When a chunk to be skipped reaches beyond the buffer, returns the file offset of
  // the chunk after it: the caller reads on from there and calls again with those bytes. A "data"
  // length of 0xFFFFFFFF is reported as 0 (unknown: the audio runs to the end of the file).
  ccxx::int64 decodeFileInitial(ccxx::ByteBuffer* buffer, AudioFormat* format,
                                ccxx::int64* audioStart, ccxx::int64* dataLength,
                                ccxx::uint32* beginMark) override;
  // Does nothing; returns 0.
  ccxx::int64 decodeFileFinal(ccxx::ByteBuffer* buffer) override;
  // Places the whole header in the buffer and returns false; true on every later call. The
  // "fmt " chunk carries the average byte rate and block align that peers need. A buffer that
  // cannot hold the whole header, or a format that a "fmt " chunk cannot describe, throws
  // IOException and leaves the buffer's position as it was: nothing of a partial header is ever
  // handed out, and a later call fails the same way.
  bool encodeFileInitial(ccxx::ByteBuffer* buffer, const AudioFormat* format,
                         ccxx::int64* offset) override;
  // Called first with offset = the end of the written audio. Places the "data" length, then the
  // "fact" sample count, then the "RIFF" length (4 bytes each, one per call, returning false and
  // setting offset to where they belong); then returns true.
  bool encodeFileFinal(ccxx::ByteBuffer* buffer, ccxx::int64* offset) override;

 private:
  ccxx::int64 walkChunks(ccxx::ByteBuffer& buffer, AudioFormat* format, ccxx::int64* audioStart,
                         ccxx::int64* dataLength, ccxx::uint32* beginMark);

  ccxx::uint32 riff_length_ = 0;
  ccxx::int64 riff_body_offset_ = 0;
  ccxx::int64 data_header_offset_ = 0;
  ccxx::int64 fact_offset_ = 0;
  ccxx::uint32 data_length_ = 0;
  AudioFormat format_;
  bool initial_pending_ = true;
  bool data_length_updated_ = false;
  bool fact_updated_ = false;
  bool riff_length_updated_ = false;
  // Reading across several buffers: the file offset of the buffer's first byte, and whether the
  // "RIFF" header still lies ahead.
  ccxx::int64 buffer_file_offset_ = 0;
  bool riff_header_pending_ = true;
};

}  // namespace sonorel
