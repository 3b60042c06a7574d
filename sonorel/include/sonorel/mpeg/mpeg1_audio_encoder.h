#pragma once

#include <vector>

#include "ccxx/buffer.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_encoder.h"

namespace sonorel {

class AudioFormat;

// What the Layer II and Layer III encoders share: PCM offered through in() collects in a 32 KiB
// buffer; out() encodes it in one library call and hands the result out in whatever portions the
// caller's output area allows, so that a small area never makes the codec run out of room. The
// subclasses supply only the library calls.
class SONOREL_API MPEG1AudioEncoder : public AudioEncoder {
 public:
  // Capacity of the PCM buffer in bytes.
  static constexpr ccxx::uint32 PCM_BUFFER_SIZE = 0x8000;

  ~MPEG1AudioEncoder() override;

  void in(const ccxx::uint8* data, ccxx::uint32 size, ccxx::uint32* consumed) override;
  void flush() override;
  bool out(ccxx::uint8* dest, ccxx::uint32 size, ccxx::uint32* produced) override;
  using AudioEncoder::in;
  using AudioEncoder::out;

  // Bit rate in kbit/s the encoders ask their library for: the format's encoded bitrate when it
  // has one, otherwise its decoded bit rate (both divided by 1000, remainder dropped).
  static ccxx::uint32 selectBitrate(const AudioFormat& format);

 protected:
  MPEG1AudioEncoder();

  // Encodes `samples` samples per channel of interleaved PCM into dest (size bytes of room);
  // returns the bytes written or the library's negative error code.
  virtual int encodeSamples(const ccxx::int16* pcm, ccxx::uint32 samples, ccxx::uint8* dest,
                            ccxx::uint32 size) = 0;
  // Emits the library's final frames; returns the bytes written or a negative error code.
  virtual int encodeFinal(ccxx::uint8* dest, ccxx::uint32 size) = 0;
  // Name of the library call behind encodeFinal, for its failure message.
  virtual const char* getFinalCallName() const = 0;
  // Output room the library needs, in the worst case, to encode `samples` samples per channel,
  // and to emit its final frames.
  virtual ccxx::uint32 getEncodeBound(ccxx::uint32 samples) const = 0;
  virtual ccxx::uint32 getFinalBound() const = 0;
  // Channel count the library context was configured with.
  virtual int queryChannels() const = 0;

  // Starts a fresh stream after the subclass has replaced its library context: empties the PCM
  // buffer and the staged output and sizes the staging area for the new channel count.
  void resetStream();

 private:
  // Runs one library call into dest when it has room for the worst case, or into the staging
  // area otherwise; returns the bytes written to dest.
  ccxx::uint32 encodeNext(bool final_frames, ccxx::uint32 samples, ccxx::uint32 frame_bytes,
                          ccxx::uint8* dest, ccxx::uint32 size);
  void requireOpen() const;

  // PCM accepted and not yet encoded; filled by in(), flipped and drained by out().
  ccxx::Buffer<ccxx::uint8> pcm_buffer_;
  // Set while out() is working through the flipped PCM buffer; in() takes nothing meanwhile.
  bool draining_ = false;
  // Set by flush(): the library's final frames are still to be emitted.
  bool flush_requested_ = false;
  // Encoded bytes that did not fit the caller's area, handed out from staged_begin_.
  std::vector<ccxx::uint8> staging_;
  size_t staged_begin_ = 0;
  size_t staged_end_ = 0;
};

}  // namespace sonorel
