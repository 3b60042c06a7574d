#pragma once

#include "ccxx/buffer.h"
#include "ccxx/types.h"
#include "sonorel/export.h"

namespace sonorel {

class AudioFormat;

// Push-in, pull-out encoder: interleaved signed 16-bit PCM (machine byte order) goes in,
// compressed bytes come out. Sizes and counts of the virtual operations are in bytes. A concrete
// encoder wraps one context of an outside codec library; it is created closed and destroyed
// through this base, its destructor closing it.
class SONOREL_API AudioEncoder {
 public:
  virtual ~AudioEncoder();

  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;
  // Each operation throws ccxx::IOException with the codec library's text when the codec fails.

  // Creates and configures the codec context for the target format.
  virtual void open(const AudioFormat& format) = 0;
  // Releases the codec context; harmless on a closed encoder.
  virtual void close() = 0;
  // Offers size bytes of PCM; stores the bytes taken through consumed. Takes nothing while the
  // encoder is working through what it already holds.
  virtual void in(const ccxx::uint8* data, ccxx::uint32 size, ccxx::uint32* consumed) = 0;
  // Marks the end of the input: the following out calls encode what is held, then the codec's
  // final frames.
  virtual void flush() = 0;
  // Writes at most size bytes of encoded data to dest and stores their number through produced.
  // True while more output is ready, false when the encoder has run dry and needs input.
  virtual bool out(ccxx::uint8* dest, ccxx::uint32 size, ccxx::uint32* produced) = 0;
  // Once all output was taken: bytes that replace the start of the stream, describing the whole
  // of it (a Layer III stream's first frame with its length, encoder delay and padding, so that
  // decoders trim exactly what the encoder added). Returns their number, 0 when there are none.
  virtual ccxx::uint32 getStreamHeader(ccxx::uint8* dest, ccxx::uint32 size) {
    (void)dest;
    (void)size;
    return 0;
  }

  // Offers the buffer's remaining samples and advances its position by the whole samples taken.
  void in(ccxx::Buffer<ccxx::int16>& buffer);
  // Encodes into the buffer's remaining bytes and advances its position by what was written. An
  // empty buffer yields false without calling the codec.
  bool out(ccxx::Buffer<ccxx::uint8>& buffer);

 protected:
  AudioEncoder() = default;

  bool isOpen() const { return handle_ != nullptr; }

  // The codec library's context; null while the encoder is closed.
  void* handle_ = nullptr;
};

}  // namespace sonorel
