#pragma once

#include "ccxx/buffer.h"
#include "ccxx/types.h"
#include "sonorel/export.h"

namespace sonorel {

// Push-in, pull-out decoder: compressed bytes go in, interleaved signed 16-bit PCM (machine byte
// order) comes out. Sizes and counts of the virtual operations are in bytes. A concrete decoder
// wraps one context of an outside codec library; it is created closed and destroyed through this
// base, its destructor closing it.
class SONOREL_API AudioDecoder {
 public:
  virtual ~AudioDecoder();

  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;
  // Each operation throws ccxx::IOException with the codec library's text when the codec fails.

  // Creates the codec context; does nothing when it exists already.
  virtual void open() = 0;
  // Releases the codec context; harmless on a closed decoder.
  virtual void close() = 0;
  // Offers size bytes of compressed input; stores the bytes taken through consumed.
  virtual void in(const ccxx::uint8* data, ccxx::uint32 size, ccxx::uint32* consumed) = 0;
  // Writes at most size bytes of PCM to dest and stores their number through produced. True when
  // the decoder can go on without new input (or dest is full), false when it needs input first.
  virtual bool out(ccxx::uint8* dest, ccxx::uint32 size, ccxx::uint32* produced) = 0;
  // Repositions so that the next output begins at the given sample (per channel); returns the byte
  // offset of the compressed stream from which input must continue, negative when nothing moved.
  virtual ccxx::int64 seek(ccxx::uint32 sample) = 0;

  // Feeds the buffer's remaining bytes and advances its position by what the decoder took.
  void in(ccxx::Buffer<ccxx::uint8>& buffer);
  // Decodes into the buffer's remaining samples and advances its position by the whole samples
  // written. An empty buffer yields false without calling the codec.
  bool out(ccxx::Buffer<ccxx::int16>& buffer);

 protected:
  AudioDecoder() = default;

  bool isOpen() const { return handle_ != nullptr; }

  // The codec library's context; null while the decoder is closed.
  void* handle_ = nullptr;
};

}  // namespace sonorel
