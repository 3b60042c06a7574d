#pragma once

// A multiplexer for tests: it records every notification, keeps the audio each read stream
// delivers, feeds each write stream from a byte vector, and runs passes until a condition holds.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "sonorel/mux/sonorel_muxer.h"

namespace test_support {

class RecordingMuxer : public sonorel::SonorelMuxer {
 public:
  struct Event {
    std::string kind;  // opened, error, buffer, end, closed, rejected
    ccxx::uint32 index;
    ccxx::int64 value;  // opened: data length; buffer: position; error: -
    ccxx::uint32 mark;  // opened: begin mark; buffer: bytes in the buffer
  };
  struct Stream {
    sonorel::AudioFormat format;
    sonorel::FileType type = sonorel::FILE_TYPE_UNKNOWN;
    std::vector<ccxx::uint8> data;  // read: delivered audio; write: the audio still to give
    size_t buffers = 0;
    std::vector<size_t> limits;  // write: the room each offered buffer had
    bool opened = false, ended = false, closed = false, rejected = false;
  };

  // Reading: each buffer is copied and released at once (unless holdBuffers). Writing: every
  // offered buffer is filled from the stream's data and released; the stream is closed when its
  // data is used up.
  bool hold_buffers = false;

  using sonorel::SonorelMuxer::closeFile;
  using sonorel::SonorelMuxer::releaseBuffer;
  using sonorel::SonorelMuxer::resumeFileStream;
  using sonorel::SonorelMuxer::setOffset;

  ccxx::uint32 write(const std::string& path, sonorel::FileType type,
                     const sonorel::AudioFormat& format, const std::vector<ccxx::uint8>& audio) {
    ccxx::uint32 index = writeFile(path.c_str(), type, format);
    streams_[index] = Stream();
    streams_[index].data = audio;
    writes_[index] = true;
    return index;
  }
  ccxx::uint32 read(const std::string& path, ccxx::uint32 startMs = 0, bool ignoreMark = false) {
    ccxx::uint32 index = readFile(path.c_str(), startMs, ignoreMark);
    streams_[index] = Stream();
    writes_.erase(index);
    return index;
  }

  // Passes until done() holds; false after the time limit.
  bool runUntil(const std::function<bool()>& done, int seconds = 20) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      mux();
      std::this_thread::yield();
    }
    return true;
  }
  // A number of passes, whatever happens.
  void passes(int n) {
    for (int i = 0; i < n; ++i) {
      mux();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  Stream& stream(ccxx::uint32 index) { return streams_[index]; }
  const std::vector<Event>& events() const { return events_; }
  size_t count(const std::string& kind, ccxx::uint32 index) const {
    size_t n = 0;
    for (const Event& e : events_) n += e.kind == kind && e.index == index;
    return n;
  }
  std::vector<std::string> errors;
  ccxx::ByteBuffer* last_buffer = nullptr;

 protected:
  void fileOpened(ccxx::uint32 index, sonorel::FileType type, const sonorel::AudioFormat& format,
                  ccxx::int64 dataLength, ccxx::uint32 beginMark) override {
    events_.push_back({"opened", index, dataLength, beginMark});
    Stream& s = streams_[index];
    s.opened = true;
    s.type = type;
    s.format = format;
  }
  void ioError(ccxx::uint32 index, const ccxx::IOException& e) override {
    events_.push_back({"error", index, 0, 0});
    errors.push_back(e.what());
  }
  void bufferReady(ccxx::uint32 index, ccxx::ByteBuffer* buffer, ccxx::int64& position) override {
    events_.push_back(
        {"buffer", index, position, static_cast<ccxx::uint32>(buffer->getRemaining())});
    last_buffer = buffer;
    Stream& s = streams_[index];
    ++s.buffers;
    if (s.closed || hold_buffers) return;
    if (isWriteStream(index)) {
      s.limits.push_back(buffer->getRemaining());
      size_t n = buffer->put(s.data.data(), s.data.size());
      s.data.erase(s.data.begin(), s.data.begin() + static_cast<std::ptrdiff_t>(n));
      if (s.data.empty())
        closeFile(index);
      else
        releaseBuffer(index);
    } else {
      s.data.insert(s.data.end(), buffer->getPointer(),
                    buffer->getPointer() + buffer->getRemaining());
      releaseBuffer(index);
    }
  }
  void endOfData(ccxx::uint32 index) override {
    events_.push_back({"end", index, 0, 0});
    streams_[index].ended = true;
  }
  void fileClosed(ccxx::uint32 index) override {
    events_.push_back({"closed", index, 0, 0});
    streams_[index].closed = true;
  }
  void fileRejected(ccxx::uint32 index) override {
    events_.push_back({"rejected", index, 0, 0});
    streams_[index].rejected = true;
  }

 private:
  bool isWriteStream(ccxx::uint32 index) const { return writes_.count(index) != 0; }
  std::vector<Event> events_;
  std::map<ccxx::uint32, Stream> streams_;
  std::map<ccxx::uint32, bool> writes_;
};

}  // namespace test_support
