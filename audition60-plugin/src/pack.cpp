#include "pack.h"

#include <algorithm>

#include "log_channel.h"

namespace sonorel::amio {

namespace {
constexpr const char* SIDECAR_EXTENSION = ".xmp";
constexpr std::size_t SHORT_PATH_LIMIT = 8;  // shorter sidecar paths carry no cart
constexpr std::size_t CART_AFTER_TILDE = 5;  // a cart after '~' starts this far on
const std::string NO_CART(Pack::FILE_CART_SIZE, ' ');
constexpr std::size_t CHUNK_TYPE_SIZE = 4;
constexpr int64_t RIFF_SIZE_OFFSET = 4;
constexpr int64_t RIFF_PREAMBLE = 8;
// The chunks a writer cut short may leave beyond an unfinished RIFF size.
constexpr const char* CHUNKS_USED[] = {"fmt ", "data", "scot", "_PMX"};

uint32_t littleEndian32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
         (uint32_t{bytes[3]} << 24);
}

bool isChunkType(const unsigned char* bytes) {
  for (std::size_t i = 0; i < CHUNK_TYPE_SIZE; ++i) {
    if (bytes[i] < 0x20 || bytes[i] > 0x7E) return false;
  }
  return true;
}

bool isChunkUsed(const std::string& type) {
  for (const char* used : CHUNKS_USED) {
    if (type == used) return true;
  }
  return false;
}
}  // namespace

uint16_t Pack::context_counter_ = 0;

Pack::Pack() {
  id_ = ++context_counter_;
  LogChannel::log("Pack %d Created", id_);
}

Pack::~Pack() {
  file_.close();
  LogChannel::log("Pack %d Dismantled", id_);
}

void Pack::setPath(const std::string& path) {
  path_ = path;
  sidecar_path_.clear();
  file_cart_ = NO_CART;
  std::size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) slash = path.find_last_of('/');
  std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < baseStart) return;

  // The extension is replaced whatever its length, never written past the end.
  sidecar_path_ = path.substr(0, dot) + SIDECAR_EXTENSION;
  std::size_t tilde = path.find_last_of('~');
  if (tilde != std::string::npos && tilde >= baseStart) {
    std::size_t cartStart = tilde + CART_AFTER_TILDE;
    if (cartStart + FILE_CART_SIZE <= sidecar_path_.size())
      file_cart_ = sidecar_path_.substr(cartStart, FILE_CART_SIZE);
  } else if (sidecar_path_.size() >= SHORT_PATH_LIMIT && dot - baseStart >= FILE_CART_SIZE) {
    file_cart_ = path.substr(dot - FILE_CART_SIZE, FILE_CART_SIZE);
  }
}

void Pack::resetWalk() {
  walk_size_ = RIFF_HEADER_SIZE;
  next_chunk_ = RIFF_HEADER_SIZE;
  riff_end_ = RIFF_HEADER_SIZE;
  unsigned char size[4];
  if (file_.seekTo(RIFF_SIZE_OFFSET) >= 0 &&
      file_.read(size, sizeof size) == static_cast<int64_t>(sizeof size)) {
    riff_end_ = RIFF_PREAMBLE + int64_t{littleEndian32(size)};
  }
  file_.seekTo(0);
}

bool Pack::stepWalk(std::string& type, int64_t& size) {
  if (!file_.isOpen()) return false;
  int64_t length = file_.length();
  // Compared against what remains of the file, so no sum can wrap.
  if (length < 0 || next_chunk_ > length ||
      length - next_chunk_ < static_cast<int64_t>(CHUNK_HEADER_SIZE)) {
    return false;
  }
  if (file_.seekTo(next_chunk_) < 0) return false;
  unsigned char header[CHUNK_HEADER_SIZE];
  if (file_.read(header, CHUNK_HEADER_SIZE) != static_cast<int64_t>(CHUNK_HEADER_SIZE))
    return false;
  if (!isChunkType(header)) {
    LogChannel::log("Walk ends at %lld: no chunk there", static_cast<long long>(next_chunk_));
    return false;
  }
  std::string found(reinterpret_cast<const char*>(header), CHUNK_TYPE_SIZE);
  // Beyond the RIFF chunk lies what others appended (tags, say), unless a
  // writer stopped before it could complete the RIFF size.
  if (next_chunk_ >= riff_end_ && !isChunkUsed(found)) {
    LogChannel::log("Walk ends at %lld: past the RIFF chunk", static_cast<long long>(next_chunk_));
    return false;
  }
  type = found;
  walk_size_ = littleEndian32(header + CHUNK_TYPE_SIZE);
  size = walk_size_;
  int64_t body = next_chunk_ + static_cast<int64_t>(CHUNK_HEADER_SIZE);
  // An odd-sized chunk is followed by a pad byte that belongs to it.
  next_chunk_ = body + walk_size_ + (walk_size_ & 1);
  if (type == "data") data_offset_ = body;
  return true;
}

const std::vector<uint8_t>& Pack::readChunkBody() {
  chunk_buffer_.assign(1, 0);
  if (!file_.isOpen()) return chunk_buffer_;
  int64_t start = file_.tell();
  int64_t length = file_.length();
  if (start < 0 || length < 0) return chunk_buffer_;
  // A size field larger than the rest of the file is never allocated or read.
  int64_t available = std::max<int64_t>(0, std::min(walk_size_, length - start));
  chunk_buffer_.assign(static_cast<std::size_t>(available) + 1, 0);
  int64_t got = file_.read(chunk_buffer_.data(), available);
  chunk_buffer_.resize(static_cast<std::size_t>(got) + 1);
  chunk_buffer_[static_cast<std::size_t>(got)] = 0;
  file_.seekTo(start);
  return chunk_buffer_;
}

}  // namespace sonorel::amio
