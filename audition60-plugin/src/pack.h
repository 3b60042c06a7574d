#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "file_handle.h"
#include "scot_record.h"

namespace sonorel::amio {

// One file context: a file being read (Open to Close) or written
// (WriteStart to WriteFinish). The host holds it as the plug-in's handle.
class Pack {
 public:
  static constexpr int64_t RIFF_HEADER_SIZE = 12;
  static constexpr std::size_t CHUNK_HEADER_SIZE = 8;
  static constexpr std::size_t FILE_CART_SIZE = 4;

  Pack();
  ~Pack();
  Pack(const Pack&) = delete;
  Pack& operator=(const Pack&) = delete;

  // Keeps the path and derives the sidecar path and the file cart from it.
  void setPath(const std::string& path);
  const std::string& getPath() const { return path_; }
  // Empty when the path's base name has no extension.
  const std::string& getSidecarPath() const { return sidecar_path_; }
  const std::string& getFileCart() const { return file_cart_; }
  uint16_t getId() const { return id_; }

  // The chunk walk: reset, then step from chunk to chunk. Each step starts
  // after the previous chunk's body and its pad byte. The walk ends at the
  // end of the file, at a header whose type is not four printable characters
  // (zero bytes after a chunk whose size wrapped, say) and, past the RIFF
  // chunk's declared end, at any chunk the plug-in does not use.
  void resetWalk();
  // False when the walk has ended; else the chunk's type and size, with the
  // file at the start of the chunk's body.
  bool stepWalk(std::string& type, int64_t& size);
  // Reads the body of the chunk last reached, cut to what the file holds,
  // into the chunk buffer (followed by a zero byte), and returns to its start.
  const std::vector<uint8_t>& readChunkBody();

  static uint16_t getContextCounter() { return context_counter_; }

 private:
  friend class AmioReader;
  friend class AmioWriter;

  ScotRecord scot_;
  FileHandle file_;
  int64_t walk_size_ = 0;
  int64_t next_chunk_ = 0;
  int64_t riff_end_ = 0;
  int64_t data_size_ = 0;
  int64_t data_offset_ = 0;
  int64_t write_data_offset_ = 0;
  std::string path_;
  std::string sidecar_path_;
  std::vector<uint8_t> chunk_buffer_;
  std::vector<uint8_t> sample_buffer_;
  std::string xmp_buffer_;
  std::string built_xmp_;
  bool first_write_pending_ = false;
  std::string file_cart_;
  uint16_t id_ = 0;
  int32_t sample_type_ = 0;
  int32_t channels_ = 0;
  int32_t sample_rate_ = 0;
  int32_t bits_per_sample_ = 0;
  int64_t frames_ = 0;
  int64_t frames_to_write_ = 0;
  int32_t host_chunk_count_ = 0;
  std::vector<std::pair<std::string, uint32_t>> host_chunks_;

  static uint16_t context_counter_;
};

}  // namespace sonorel::amio
