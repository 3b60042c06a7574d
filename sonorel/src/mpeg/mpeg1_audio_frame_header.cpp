/*
 * Converts between the bit fields of an MPEG audio frame header and plain values. Version and
 * layer go through small lookup tables, bitrate through a table row chosen by version and layer,
 * and sample rate through a row chosen by version. Channel mode, mode extension and emphasis are
 * stored as they are. Setters ignore values outside 0 to 3. Version and layer must be set before
 * bitrate and sample rate, because those two look up their rows from them.
 */
#include "sonorel/mpeg/mpeg1_audio_frame_header.h"

namespace sonorel {

namespace {

constexpr int BITRATE_ROWS = 5;
constexpr int BITRATE_INDICES = 16;
// kbit/s per row and index; index 0 is free format and index 15 forbidden.
constexpr ccxx::uint32 BITRATES[BITRATE_ROWS][BITRATE_INDICES] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 Layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // MPEG-2/2.5 I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},  // MPEG-2/2.5 II, III
};

constexpr int SAMPLE_RATE_INDICES = 3;
// Hz per version (MPEG-1, MPEG-2, MPEG-2.5) and index.
constexpr ccxx::uint32 SAMPLE_RATES[3][SAMPLE_RATE_INDICES] = {
    {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
constexpr ccxx::uint32 NO_SAMPLE_RATE_INDEX = 3;

// The stored bits of each enumeration value, and back.
constexpr ccxx::uint32 VERSION_BITS[4] = {0x3, 0x2, 0x0, 0x1};
constexpr ccxx::uint32 LAYER_BITS[4] = {0x0, 0x3, 0x2, 0x1};

// Returns the position of bits in the table; for example, version bits 0x2 give value 1. Both
// tables hold every two-bit pattern, so 0 is returned for a miss only when bits lie outside 0 to
// 3.
int valueOfBits(const ccxx::uint32 (&table)[4], ccxx::uint32 bits) {
  for (int v = 0; v < 4; ++v)
    if (table[v] == bits) return v;
  return 0;
}

bool isTwoBitValue(int v) { return v >= 0 && v <= 3; }

}  // namespace

MPEG1AudioFrameHeader::Version MPEG1AudioFrameHeader::getVersion() const {
  return static_cast<Version>(valueOfBits(VERSION_BITS, getField(VERSION_SHIFT, TWO_BITS)));
}

void MPEG1AudioFrameHeader::setVersion(int version) {
  if (isTwoBitValue(version)) setField(VERSION_SHIFT, TWO_BITS, VERSION_BITS[version]);
}

MPEG1AudioFrameHeader::Layer MPEG1AudioFrameHeader::getLayer() const {
  return static_cast<Layer>(valueOfBits(LAYER_BITS, getField(LAYER_SHIFT, TWO_BITS)));
}

void MPEG1AudioFrameHeader::setLayer(int layer) {
  if (isTwoBitValue(layer)) setField(LAYER_SHIFT, TWO_BITS, LAYER_BITS[layer]);
}

int MPEG1AudioFrameHeader::findBitrateTableRow() const {
  Layer layer = getLayer();
  if (getVersion() == VERSION_MPEG1) {
    if (layer == LAYER_II) return 1;
    if (layer == LAYER_III) return 2;
    return 0;
  }
  return layer == LAYER_I ? 3 : 4;
}

ccxx::uint32 MPEG1AudioFrameHeader::getBitrate() const {
  // Gives kbit/s; for example, MPEG-1 Layer III with index 9 reads row 2 and gives 128.
  return BITRATES[findBitrateTableRow()][getBitrateIndex()];
}

// A rate absent from the row writes index 0, the free-format entry. A match takes the first index
// that holds the rate.
void MPEG1AudioFrameHeader::setBitrate(ccxx::uint32 kbps) {
  const ccxx::uint32* row = BITRATES[findBitrateTableRow()];
  ccxx::uint32 index = 0;
  for (int i = 0; i < BITRATE_INDICES; ++i) {
    if (row[i] == kbps) {
      index = static_cast<ccxx::uint32>(i);
      break;
    }
  }
  setBitrateIndex(index);
}

ccxx::uint32 MPEG1AudioFrameHeader::getSampleRate() const {
  Version version = getVersion();
  ccxx::uint32 index = getField(SAMPLE_RATE_SHIFT, TWO_BITS);
  // The version value indexes SAMPLE_RATES directly. Index 3 and the reserved version give 0; for
  // example, MPEG-2 with index 1 gives 24000.
  if (version == VERSION_RESERVED || index >= NO_SAMPLE_RATE_INDEX) return 0;
  return SAMPLE_RATES[version][index];
}

// A reserved version leaves the field unchanged. A rate not in the version's row writes index 3,
// so getSampleRate then returns 0.
void MPEG1AudioFrameHeader::setSampleRate(ccxx::uint32 hz) {
  Version version = getVersion();
  if (version == VERSION_RESERVED) return;
  ccxx::uint32 index = NO_SAMPLE_RATE_INDEX;
  for (int i = 0; i < SAMPLE_RATE_INDICES; ++i) {
    if (SAMPLE_RATES[version][i] == hz) {
      index = static_cast<ccxx::uint32>(i);
      break;
    }
  }
  setField(SAMPLE_RATE_SHIFT, TWO_BITS, index);
}

MPEG1AudioFrameHeader::ChannelMode MPEG1AudioFrameHeader::getChannelMode() const {
  return static_cast<ChannelMode>(getField(CHANNEL_MODE_SHIFT, TWO_BITS));
}

void MPEG1AudioFrameHeader::setChannelMode(int mode) {
  if (isTwoBitValue(mode)) setField(CHANNEL_MODE_SHIFT, TWO_BITS, static_cast<ccxx::uint32>(mode));
}

MPEG1AudioFrameHeader::IntensityStereoBands MPEG1AudioFrameHeader::getIntensityStereoBands() const {
  return static_cast<IntensityStereoBands>(getField(MODE_EXTENSION_SHIFT, TWO_BITS));
}

void MPEG1AudioFrameHeader::setIntensityStereoBands(int bands) {
  if (isTwoBitValue(bands))
    setField(MODE_EXTENSION_SHIFT, TWO_BITS, static_cast<ccxx::uint32>(bands));
}

MPEG1AudioFrameHeader::Emphasis MPEG1AudioFrameHeader::getEmphasis() const {
  return static_cast<Emphasis>(getField(EMPHASIS_SHIFT, TWO_BITS));
}

void MPEG1AudioFrameHeader::setEmphasis(int emphasis) {
  if (isTwoBitValue(emphasis))
    setField(EMPHASIS_SHIFT, TWO_BITS, static_cast<ccxx::uint32>(emphasis));
}

}  // namespace sonorel
