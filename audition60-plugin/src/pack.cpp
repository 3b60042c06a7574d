#include "pack.h"

#include <algorithm>

#include "log_channel.h"

namespace sonorel::amio {

namespace {
constexpr const char* SIDECAR_EXTENSION = ".xmp";
constexpr std::size_t SHORT_PATH_LIMIT = 8;     // shorter sidecar paths carry no cart
constexpr std::size_t CART_AFTER_TILDE = 5;     // a cart after '~' starts this far on
const std::string NO_CART(Pack::FILE_CART_SIZE, ' ');

uint32_t littleEndian32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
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
    if (cartStart + FILE_CART_SIZE <= sidecar_path_.size()) file_cart_ = sidecar_path_.substr(cartStart, FILE_CART_SIZE);
  } else if (sidecar_path_.size() >= SHORT_PATH_LIMIT && dot - baseStart >= FILE_CART_SIZE) {
    file_cart_ = path.substr(dot - FILE_CART_SIZE, FILE_CART_SIZE);
  }
}

void Pack::resetWalk() {
  file_.seekTo(0);
  walk_size_ = RIFF_HEADER_SIZE;
}

bool Pack::stepWalk(std::string& type, int64_t& size) {
  if (!file_.isOpen()) return false;
  int64_t here = file_.tell();
  if (here < 0 || file_.seekTo(here + walk_size_) < 0) return false;
  unsigned char header[CHUNK_HEADER_SIZE];
  if (file_.read(header, CHUNK_HEADER_SIZE) != static_cast<int64_t>(CHUNK_HEADER_SIZE)) return false;
  type.assign(reinterpret_cast<const char*>(header), 4);
  walk_size_ = littleEndian32(header + 4);
  size = walk_size_;
  if (type == "data") data_offset_ = file_.tell();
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
