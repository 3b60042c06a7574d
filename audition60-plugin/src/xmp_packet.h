#pragma once

#include <cstdint>
#include <string>

#include "scot_record.h"

namespace sonorel::amio {

// The bridge between a scot record and the host's XMP: the `_PMX` chunk
// built from a record, and a record filled from a packet.
class XmpPacket {
 public:
  static constexpr std::size_t CHUNK_HEADER_SIZE = 8;
  static constexpr int32_t DEFAULT_SAMPLE_RATE = 44100;
  static constexpr uint32_t RATE_WORD_UNIT = 100;
  static constexpr uint8_t COMPRESSION_WAVE = 10;

  // What filling a record needs to know about the file being written.
  struct FileFacts {
    int32_t sample_rate = 0;
    int64_t frames_to_write = 0;
    int32_t channels = 0;
    std::string file_cart;
  };

  // The whole chunk: "_PMX", the 32-bit text size, the packet. When the
  // record has no sample rate word, the file's rate (or 44100) is stored in it.
  static std::string build(ScotRecord& record, int32_t fileSampleRate);

  // Fills the record from the packet text (without a chunk header).
  static void fill(ScotRecord& record, const std::string& xmp, const FileFacts& facts);

  // The text after the first occurrence of `tag`, up to the next '<'.
  static std::string tagValue(const std::string& xmp, const std::string& tag);
};

}  // namespace sonorel::amio
