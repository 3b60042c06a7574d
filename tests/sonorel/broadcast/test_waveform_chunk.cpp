/*
 * Tests how WaveformChunk turns its fixed 16-byte header into bytes and back, using the writeBody
 * and readBody helpers from the chunk test support. It checks the default bytes, a round trip of
 * every header field, and that the stored size field and the reserved byte are ignored on read. It
 * also checks that a short header throws without changing the chunk, and covers copying and dump
 * formatting. The overview values that follow the header are never parsed here.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "sonorel/broadcast/waveform_chunk.h"
#include "sonorel/riff/chunk_test_support.h"

using namespace chunk_test;
using sonorel::WaveformChunk;

TEST(WaveformChunk, DefaultHeaderBytes) {
  WaveformChunk chunk;
  // Default layout: version 1 (2 bytes), channels 0 plus a zero reserved byte, samples per value 0
  // (4 bytes), left and right max 0 (2 bytes each), then a header size of 16 (4 bytes), which
  // makes 2+2+4+2+2+4 = 16 bytes.
  EXPECT_EQ(writeBody(chunk), (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x10, 0x00, 0x00, 0x00}));
  EXPECT_EQ(chunk.getLength(), 0u);
  EXPECT_EQ(WaveformChunk(4096).getLength(), 4096u);
}

TEST(WaveformChunk, HeaderRoundTripLeavesTheOverviewValuesUnread) {
  WaveformChunk original;
  original.setVersion(3);
  original.setChannels(2);
  original.setSamplesPerValue(0x00012345);
  original.setLeftMax(-2);
  original.setRightMax(32767);
  Bytes header = writeBody(original);
  EXPECT_EQ(header,
            concat({le16(3), {2, 0}, le32(0x00012345), le16(0xFFFE), le16(0x7FFF), le32(16)}));

  Bytes body = concat({header, {9, 9, 9, 9}});
  WaveformChunk back(static_cast<ccxx::uint32>(body.size()));
  // The body is 20 bytes, and 4 matches the four trailing bytes past the 16-byte header.
  EXPECT_EQ(readBody(back, body), 4);  // the values after the header are streamed separately
  EXPECT_EQ(back.getVersion(), 3);
  EXPECT_EQ(back.getChannels(), 2);
  EXPECT_EQ(back.getSamplesPerValue(), 0x00012345u);
  EXPECT_EQ(back.getLeftMax(), -2);
  EXPECT_EQ(back.getRightMax(), 32767);
}

TEST(WaveformChunk, HeaderSizeFieldAndReservedByteAreNotTrusted) {
  Bytes with16 = concat({le16(1), {1, 0}, le32(256), le16(100), le16(200), le32(16)});
  // This differs from with16 only in the reserved byte (0x7F) and the size field (0xFFFFFFFF), yet
  // both chunks write back the same bytes as with16.
  Bytes other = concat({le16(1), {1, 0x7F}, le32(256), le16(100), le16(200), le32(0xFFFFFFFF)});
  WaveformChunk a;
  WaveformChunk b;
  readBody(a, with16);
  readBody(b, other);
  EXPECT_EQ(writeBody(a), with16);
  EXPECT_EQ(writeBody(b), with16);
}

TEST(WaveformChunk, ShortHeaderFailsAndLeavesTheChunkAsItWas) {
  WaveformChunk chunk;
  chunk.setSamplesPerValue(512);
  // Six bytes is less than the 16-byte header, so reading throws, and version 1 and
  // samples-per-value 512 survive unchanged.
  EXPECT_THROW(readBody(chunk, Bytes{2, 0, 1, 0, 0xFF, 0xFF}), ccxx::IOException);
  EXPECT_EQ(chunk.getVersion(), 1);
  EXPECT_EQ(chunk.getSamplesPerValue(), 512u);
}

TEST(WaveformChunk, CopyAndDump) {
  WaveformChunk chunk(100);
  chunk.setChannels(2);
  chunk.setSamplesPerValue(1024);
  chunk.setLeftMax(-32768);
  chunk.setRightMax(12000);
  WaveformChunk copy(chunk);
  copy.setChannels(1);
  EXPECT_EQ(chunk.getChannels(), 2);
  EXPECT_EQ(copy.getLength(), 100u);

  std::ostringstream os;
  // An indent level of 1 gives a two-space prefix, and each label is padded so the values line up
  // in one column.
  chunk.dump(os, 1);
  EXPECT_EQ(os.str(),
            "  Version:            1\n"
            "  Channels:           2\n"
            "  Samples per Value:  1024\n"
            "  Left Max:           -32768\n"
            "  Right Max:          12000\n");
}
