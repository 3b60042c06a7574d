#pragma once

#include "ccxx/buffer.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_decoder.h"

namespace sonorel {

// Decodes MPEG audio (Layers I, II and III) to interleaved signed 16-bit PCM with mpg123 in feed
// mode: the caller pushes raw file bytes in and pulls PCM out. Every mpg123 failure is an
// IOException carrying mpg123's own error text. mpg123 prints nothing: it looks for the next
// frame through any amount of corrupt bytes, and callers that want to know where data was
// skipped decode frame by frame (decodeFrame) and compare the frames' offsets.
class SONOREL_API MPEG1AudioDecoder : public AudioDecoder {
 public:
  // One decoded frame: where it stands in the bytes fed so far, its size (header included), the
  // format of its samples and the samples themselves.
  struct Frame {
    ccxx::int64 offset = 0;
    ccxx::uint32 size = 0;
    ccxx::uint32 sample_rate = 0;
    ccxx::uint16 channels = 0;
    ccxx::uint8 layer = 0;
    // Interleaved 16-bit values, owned by the decoder and valid until its next call.
    const ccxx::int16* pcm = nullptr;
    size_t values = 0;
  };

  // mpg123's code for signed 16-bit output.
  static constexpr int MPG123_ENCODING_SIGNED_16 = 0xD0;

  MPEG1AudioDecoder();
  ~MPEG1AudioDecoder() override;

  void open() override;
  void close() override;
  void in(const ccxx::uint8* data, ccxx::uint32 size, ccxx::uint32* consumed) override;
  bool out(ccxx::uint8* dest, ccxx::uint32 size, ccxx::uint32* produced) override;
  ccxx::int64 seek(ccxx::uint32 sample) override;
  using AudioDecoder::in;
  using AudioDecoder::out;

  // Decodes the next whole frame of what was fed; false when more input is needed first. Not to be
  // mixed with out() on one stream.
  bool decodeFrame(Frame& frame);

  // Hands mpg123 a copy of the buffer's remaining bytes (its position does not move) and tells
  // whether the stream's format is now known; false means more bytes must be scanned.
  bool scan(ccxx::Buffer<ccxx::uint8>& buffer);

  // Format of the current stream, as of the last format change.
  ccxx::uint32 getSampleRate() const { return sample_rate_; }
  ccxx::uint16 getChannels() const { return channels_; }
  ccxx::uint8 getLayer() const { return layer_; }
  bool isPCM16() const { return pcm16_; }

 private:
  void captureFormat();
  // Throws the text mpg123 gives for the handle's last error.
  [[noreturn]] void throwError() const;
  // Refuses to call into mpg123 without a handle, with mpg123's text for a missing handle.
  void requireOpen() const;

  ccxx::uint32 sample_rate_ = 0;
  ccxx::uint16 channels_ = 0;
  ccxx::uint8 layer_ = 0;
  bool pcm16_ = false;
};

}  // namespace sonorel
