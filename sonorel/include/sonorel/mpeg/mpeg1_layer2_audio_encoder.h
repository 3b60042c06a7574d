#pragma once

#include "sonorel/export.h"
#include "sonorel/mpeg/mpeg1_audio_encoder.h"

namespace sonorel {

// Encodes interleaved signed 16-bit PCM to MPEG-1 Layer II with TwoLAME, without padding slots.
class SONOREL_API MPEG1Layer2AudioEncoder : public MPEG1AudioEncoder {
 public:
  MPEG1Layer2AudioEncoder();
  ~MPEG1Layer2AudioEncoder() override;

  // Configures TwoLAME for the format's sample rate and channels at the bit rate of
  // selectBitrate(); throws IOException("twolame_init_params() failed") when TwoLAME refuses,
  // leaving the encoder as it was. Opening an open encoder starts a new stream with a new context.
  void open(const AudioFormat& format) override;
  void close() override;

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
