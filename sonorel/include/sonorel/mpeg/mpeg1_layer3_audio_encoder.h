#pragma once

#include "sonorel/export.h"
#include "sonorel/mpeg/mpeg1_audio_encoder.h"

namespace sonorel {

// Encodes interleaved signed 16-bit PCM to MPEG-1 Layer III with LAME.
class SONOREL_API MPEG1Layer3AudioEncoder : public MPEG1AudioEncoder {
 public:
  // LAME's quality setting (0 best, 9 fastest).
  static constexpr int QUALITY = 2;

  MPEG1Layer3AudioEncoder();
  ~MPEG1Layer3AudioEncoder() override;

  // Configures LAME for the format's sample rate and channels at the bit rate of selectBitrate();
  // throws IOException("lame_init_params() failed") when LAME refuses, leaving the encoder as it
  // was. Opening an open encoder starts a new stream with a new context.
  void open(const AudioFormat& format) override;
  void close() override;
  // The Info frame that LAME leaves room for at the start of the stream.
  ccxx::uint32 getStreamHeader(ccxx::uint8* dest, ccxx::uint32 size) override;

 protected:
  int encodeSamples(const ccxx::int16* pcm, ccxx::uint32 samples, ccxx::uint8* dest,
                    ccxx::uint32 size) override;
  int encodeFinal(ccxx::uint8* dest, ccxx::uint32 size) override;
  const char* getFinalCallName() const override;
  ccxx::uint32 getEncodeBound(ccxx::uint32 samples) const override;
  ccxx::uint32 getFinalBound() const override;
  int queryChannels() const override;
};

}  // namespace sonorel
