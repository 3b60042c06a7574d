// MPEG1AudioFrameHeader: the bit rate and sample rate tables of every version and layer, decoding
// a real header word, composing one field by field, and the values the setters refuse.

#include <gtest/gtest.h>

#include <vector>

#include "sonorel/mpeg/mpeg1_audio_frame_header.h"

namespace sonorel {
namespace {

using H = MPEG1AudioFrameHeader;

// Only the 11 sync bits are set. All other fields read as zero: version bits 00 are MPEG-2.5,
// layer bits 00 are reserved, bitrate index 0 gives 0, and sample-rate index 0 of MPEG-2.5 gives
// 11025.
TEST(MPEG1AudioFrameHeader, DefaultIsSyncOnly) {
  H h;
  EXPECT_EQ(h.getHeaderValue(), 0xFFE00000u);
  EXPECT_EQ(static_cast<unsigned int>(h), 0xFFE00000u);
  EXPECT_EQ(h.getVersion(), H::VERSION_MPEG2_5);
  EXPECT_EQ(h.getLayer(), H::LAYER_RESERVED);
  EXPECT_EQ(h.getBitrate(), 0u);
  EXPECT_EQ(h.getSampleRate(), 11025u);
  // The constructor forces the sync bits and keeps the rest: 0x12345678 | 0xFFE00000 = 0xFFF45678.
  EXPECT_EQ(H(0x12345678).getHeaderValue(), 0xFFF45678u);
}

TEST(MPEG1AudioFrameHeader, DecodesARealHeader) {
  H h(0xFFFB9064);
  EXPECT_EQ(h.getVersion(), H::VERSION_MPEG1);
  EXPECT_EQ(h.getLayer(), H::LAYER_III);
  EXPECT_TRUE(h.isProtected());
  EXPECT_EQ(h.getBitrateIndex(), 9u);
  EXPECT_EQ(h.getBitrate(), 128u);
  EXPECT_EQ(h.getSampleRate(), 44100u);
  EXPECT_FALSE(h.isPadded());
  EXPECT_EQ(h.getChannelMode(), H::CHANNEL_MODE_JOINT_STEREO);
  EXPECT_EQ(h.getIntensityStereoBands(), H::BANDS_12_TO_31);
  EXPECT_TRUE(h.isMSStereo());
  EXPECT_FALSE(h.isIntensityStereo());
  EXPECT_FALSE(h.isCopyrighted());
  EXPECT_TRUE(h.isOriginalMedia());
  EXPECT_EQ(h.getEmphasis(), H::EMPHASIS_NONE);
}

struct BitrateRow {
  const char* name;
  int version;
  int layer;
  std::vector<unsigned> rates;  // indices 0 to 15
};

TEST(MPEG1AudioFrameHeader, BitrateTableOfEveryVersionAndLayer) {
  const std::vector<unsigned> l1 = {0,   32,  64,  96,  128, 160, 192, 224,
                                    256, 288, 320, 352, 384, 416, 448, 0};
  const std::vector<unsigned> l2 = {0,   32,  48,  56,  64,  80,  96,  112,
                                    128, 160, 192, 224, 256, 320, 384, 0};
  const std::vector<unsigned> l3 = {0,   32,  40,  48,  56,  64,  80,  96,
                                    112, 128, 160, 192, 224, 256, 320, 0};
  const std::vector<unsigned> v2l1 = {0,   32,  48,  56,  64,  80,  96,  112,
                                      128, 144, 160, 176, 192, 224, 256, 0};
  const std::vector<unsigned> v2l23 = {0,  8,  16, 24,  32,  40,  48,  56,
                                       64, 80, 96, 112, 128, 144, 160, 0};
  const BitrateRow rows[] = {
      {"MPEG-1 Layer I", H::VERSION_MPEG1, H::LAYER_I, l1},
      {"MPEG-1 reserved layer", H::VERSION_MPEG1, H::LAYER_RESERVED, l1},
      {"MPEG-1 Layer II", H::VERSION_MPEG1, H::LAYER_II, l2},
      {"MPEG-1 Layer III", H::VERSION_MPEG1, H::LAYER_III, l3},
      {"MPEG-2 Layer I", H::VERSION_MPEG2, H::LAYER_I, v2l1},
      {"MPEG-2.5 Layer I", H::VERSION_MPEG2_5, H::LAYER_I, v2l1},
      {"reserved version Layer I", H::VERSION_RESERVED, H::LAYER_I, v2l1},
      {"MPEG-2 Layer II", H::VERSION_MPEG2, H::LAYER_II, v2l23},
      {"MPEG-2 Layer III", H::VERSION_MPEG2, H::LAYER_III, v2l23},
      {"MPEG-2.5 Layer III", H::VERSION_MPEG2_5, H::LAYER_III, v2l23},
      {"MPEG-2 reserved layer", H::VERSION_MPEG2, H::LAYER_RESERVED, v2l23},
  };
  for (const BitrateRow& row : rows) {
    SCOPED_TRACE(row.name);
    H h;
    h.setVersion(row.version);
    h.setLayer(row.layer);
    EXPECT_EQ(h.getVersion(), row.version);
    EXPECT_EQ(h.getLayer(), row.layer);
    for (unsigned i = 0; i < 16; ++i) {
      h.setBitrateIndex(i);
      EXPECT_EQ(h.getBitrate(), row.rates[i]) << "index " << i;
    }
    // Composing by rate finds the first index with that rate.
    for (unsigned i = 1; i < 15; ++i) {
      h.setBitrate(row.rates[i]);
      EXPECT_EQ(h.getBitrateIndex(), i);
    }
  }
}

// The sample-rate index sits in bits 10 and 11 of the word, hence (value >> 10) & 3.
TEST(MPEG1AudioFrameHeader, SampleRateTableOfEveryVersion) {
  struct Row {
    int version;
    unsigned rates[4];
  };
  const Row rows[] = {{H::VERSION_MPEG1, {44100, 48000, 32000, 0}},
                      {H::VERSION_MPEG2, {22050, 24000, 16000, 0}},
                      {H::VERSION_MPEG2_5, {11025, 12000, 8000, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    for (unsigned index = 0; index < 3; ++index) {
      H h;
      h.setVersion(row.version);
      h.setSampleRate(row.rates[index]);
      EXPECT_EQ(h.getSampleRate(), row.rates[index]);
      EXPECT_EQ((h.getHeaderValue() >> 10) & 3u, index);
    }
    // 0xFFFFFC00 sets bits 10 and 11, giving index 3, which reads as 0 for every version.
    H h(0xFFFFFC00);  // sample rate index 3
    h.setVersion(row.version);
    EXPECT_EQ(h.getSampleRate(), 0u);
  }
  // With the reserved version, the rate reads 0 and setSampleRate leaves the word unchanged.
  H reserved;
  reserved.setVersion(H::VERSION_RESERVED);
  EXPECT_EQ(reserved.getSampleRate(), 0u);
  ccxx::uint32 before = reserved.getHeaderValue();
  reserved.setSampleRate(48000);
  EXPECT_EQ(reserved.getHeaderValue(), before);
}

TEST(MPEG1AudioFrameHeader, RatesOutsideTheTablesStoreTheNoneIndex) {
  H h;
  h.setVersion(H::VERSION_MPEG1);
  h.setLayer(H::LAYER_III);
  // Setting 128 first puts index 9 in the word, so reading 0 afterwards shows that 100 overwrote
  // it with index 0.
  h.setBitrate(128);
  h.setBitrate(100);
  EXPECT_EQ(h.getBitrateIndex(), 0u);
  EXPECT_EQ(h.getBitrate(), 0u);
  H v2;
  v2.setVersion(H::VERSION_MPEG2);
  v2.setSampleRate(44100);
  // 44100 is not an MPEG-2 rate, so index 3 is stored.
  EXPECT_EQ((v2.getHeaderValue() >> 10) & 3u, 3u);
  EXPECT_EQ(v2.getSampleRate(), 0u);
  h.setBitrateIndex(0x1F);  // low 4 bits only
  EXPECT_EQ(h.getBitrateIndex(), 0xFu);
}

// Setting these fields in this order rebuilds 0xFFFB9064, the header decoded above.
TEST(MPEG1AudioFrameHeader, ComposesTheWordOfARealHeader) {
  H h;
  h.setVersion(H::VERSION_MPEG1);
  h.setLayer(H::LAYER_III);
  h.setProtected(true);
  h.setBitrate(128);
  h.setSampleRate(44100);
  h.setChannelMode(H::CHANNEL_MODE_JOINT_STEREO);
  h.setMSStereo(true);
  h.setOriginalMedia(true);
  EXPECT_EQ(h.getHeaderValue(), 0xFFFB9064u);
  // Every flag and field can be turned back off.
  h.setPadded(true);
  h.setCopyrighted(true);
  h.setIntensityStereo(true);
  h.setEmphasis(H::EMPHASIS_CCITT_J17);
  EXPECT_EQ(h.getHeaderValue(), 0xFFFB927Fu);
  EXPECT_EQ(h.getIntensityStereoBands(), H::BANDS_16_TO_31);
  h.setPadded(false);
  h.setCopyrighted(false);
  h.setIntensityStereo(false);
  h.setEmphasis(H::EMPHASIS_NONE);
  h.setProtected(false);
  // Clearing the protection bit turns 0xFB into 0xFA, and every other field is back as it was.
  EXPECT_EQ(h.getHeaderValue(), 0xFFFA9064u);
  h.setIntensityStereoBands(H::BANDS_4_TO_31);
  h.setChannelMode(H::CHANNEL_MODE_SINGLE_CHANNEL);
  // 0xC4 = 1100 0100: channel mode 11 (single channel), mode extension 00 (bands 4 to 31),
  // original still set.
  EXPECT_EQ(h.getHeaderValue(), 0xFFFA90C4u);
}

// Each out-of-range value leaves the word exactly as it was.
TEST(MPEG1AudioFrameHeader, EnumeratedSettersIgnoreValuesOutsideTheirRange) {
  H h(0xFFFB9064);
  h.setLayer(7);
  h.setEmphasis(4);
  h.setVersion(-1);
  h.setChannelMode(9);
  h.setIntensityStereoBands(4);
  EXPECT_EQ(h.getHeaderValue(), 0xFFFB9064u);
}

}  // namespace
}  // namespace sonorel
