/*
 * Checks the binary reader and writer over a ByteBuffer, which take values and setting objects
 * through << and >>. A setting such as byte order, fixed length, padding or limit stays in force
 * for later values until it is changed. pushContext starts offsets counting from the current
 * position and allows a limit no larger than the enclosing one; popContext returns to the outer
 * offsets. Running out of buffer throws EOFException, while crossing a context limit throws
 * IOException.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ccxx/byte_buffer_data_reader.h"
#include "ccxx/byte_buffer_data_writer.h"

using namespace ccxx;

namespace {

// Sizing the buffer to the bytes exactly and flipping it means a reader over it sees those bytes
// and nothing else.
ByteBuffer bufferOf(std::initializer_list<uint8> bytes) {
  ByteBuffer b(bytes.size());
  for (uint8 v : bytes) b.put(v);
  b.flip();
  return b;
}

// Flipping turns what was written into the readable range, so this both returns the written bytes
// and readies the buffer for a reader.
std::vector<uint8> written(ByteBuffer& b) {
  b.flip();
  return std::vector<uint8>(b.getBase(), b.getBase() + b.getLimit());
}

}  // namespace

TEST(DataCoders, IntegersInBothByteOrders) {
  ByteBuffer buf(64);
  ByteBufferDataWriter w(buf);
  // Little-endian 0x1234 is 34 12, and int64 -2 is FE followed by seven FF. The big-endian values
  // after it give 12 34 and four FF for -1.
  w << SetEndianness(ENDIAN_LITTLE) << uint16(0x1234) << uint32(0xA1B2C3D4) << int64(-2);
  w << SetEndianness(ENDIAN_BIG) << uint16(0x1234) << int32(-1);
  EXPECT_EQ(written(buf),
            (std::vector<uint8>{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xFE, 0xFF, 0xFF, 0xFF,
                                0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF}));
  ByteBufferDataReader r(buf);
  uint16 a, d;
  uint32 b;
  int64 c;
  int32 e;
  r >> SetEndianness(ENDIAN_LITTLE) >> a >> b >> c >> SetEndianness(ENDIAN_BIG) >> d >> e;
  EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(b, 0xA1B2C3D4u);
  EXPECT_EQ(c, -2);
  EXPECT_EQ(d, 0x1234);
  EXPECT_EQ(e, -1);
  EXPECT_EQ(r.getRemaining(), 0);
  EXPECT_THROW(r >> a, EOFException);
}

TEST(DataCoders, FixedLengthStringsWithAndWithoutPadding) {
  ByteBuffer buf(64);
  ByteBufferDataWriter w(buf);
  // With padding, "ab" is filled out to six bytes with spaces, and the long text is cut to its
  // first six bytes, "too lo".
  w << SetLength(6) << SetStringPadding(true) << String("ab") << String("too long text");
  // Without padding the gap is zero bytes, and a null String takes six zeros.
  w << SetStringPadding(false) << String("xy") << String();
  EXPECT_EQ(written(buf),
            (std::vector<uint8>{'a', 'b', ' ', ' ', ' ', ' ', 't', 'o', 'o', ' ', 'l', 'o',
                                'x', 'y', 0,   0,   0,   0,   0,   0,   0,   0,   0,   0}));
  ByteBufferDataReader r(buf);
  String s1, s2, s3, s4;
  r >> SetLength(6) >> SetStringPadding(true) >> s1 >> s2 >> SetStringPadding(false) >> s3 >> s4;
  EXPECT_EQ(s1, "ab");
  EXPECT_EQ(s2, "too lo");
  EXPECT_EQ(s3, "xy");
  // The six zeros of the null string read back as an empty string, not a null one.
  EXPECT_FALSE(s4.isNull());
  EXPECT_TRUE(s4.isEmpty());
}

TEST(DataCoders, VariableStringsAndBlobs) {
  ByteBuffer buf(32);
  ByteBufferDataWriter w(buf);
  uint8 raw[3] = {1, 2, 3};
  w << String("key") << String("value") << Blob(raw, 3);
  // Called only for its flip, so the reader starts at the first written byte.
  written(buf);
  ByteBufferDataReader r(buf);
  String k, v;
  Blob rest;
  r >> k >> v >> rest;  // a variable-length blob takes what is left
  EXPECT_EQ(k, "key");
  EXPECT_EQ(v, "value");
  EXPECT_EQ(rest, Blob(raw, 3));
}

TEST(DataCoders, ContextLimitsNestAndBound) {
  ByteBuffer buf = bufferOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  ByteBufferDataReader r(buf);
  uint8 b;
  // Reading one byte first makes the context below start at buffer offset 1, which shows in
  // getCumulativeOffset.
  r >> b;
  r.pushContext();
  EXPECT_EQ(r.getOffset(), 0);
  EXPECT_EQ(r.getCumulativeOffset(), 1);
  EXPECT_EQ(r.getRemaining(), 9);  // ends where the enclosing context ends
  r >> SetLimit(4);
  EXPECT_EQ(r.getRemaining(), 4);
  r.pushContext();
  // The inner context has only four bytes left, so asking for five fails. The limit stays unset
  // (0), which leaves the outer bound in force.
  EXPECT_THROW(r >> SetLimit(5), IOException);  // beyond the enclosing context
  EXPECT_EQ(r.getLimit(), 0);
  EXPECT_EQ(r.getRemaining(), 4);
  r >> SetLimit(2);
  uint32 big;
  // Four bytes do not fit within a limit of two, and that is a limit error, not an end of file.
  EXPECT_THROW(r >> SetEndianness(ENDIAN_LITTLE) >> big, IOException);  // past the limit
  r.skip(2);
  EXPECT_EQ(r.getRemaining(), 0);
  r.popContext();
  // Back in the outer context, the two bytes consumed inside count: offset 2 of its 4 bytes, with
  // 2 remaining.
  EXPECT_EQ(r.getOffset(), 2);
  EXPECT_EQ(r.getRemaining(), 2);
  r.popContext();
  // The byte read before the first push plus those two gives 3.
  EXPECT_EQ(r.getOffset(), 3);
  EXPECT_EQ(r.getContextDepth(), 0u);
  EXPECT_THROW(r.popContext(), IOException);
}

TEST(DataCoders, LengthFieldsNeverAllocateBeyondTheContext) {
  ByteBuffer buf = bufferOf({'a', 'b', 'c', 'd'});
  ByteBufferDataReader r(buf);
  String s;
  Blob b;
  // A length of half the size_t range is checked against the four bytes present before anything is
  // taken.
  EXPECT_THROW(r >> SetLength(std::numeric_limits<size_t>::max() / 2) >> s, EOFException);
  r.pushContext();
  r >> SetLimit(2);
  EXPECT_THROW(r >> SetLength(std::numeric_limits<size_t>::max() / 2) >> b, IOException);
  // Neither failed read moved the position.
  EXPECT_EQ(r.getOffset(), 0);  // nothing consumed
}

TEST(DataCoders, SkipAlignAndSetOffsetOnTheWriter) {
  ByteBuffer buf(32);
  ByteBufferDataWriter w(buf);
  w << uint8(7);
  w.pushContext();
  // Inside the context, the 1 ends at offset 1, Align(4) moves to 4, Skip(2) moves to 6, and the 9
  // ends at 7. With the 7 written before the context, that makes 8 buffer bytes.
  w << uint8(1) << Align(4) << Skip(2) << uint8(9);
  EXPECT_EQ(w.getOffset(), 7);
  // Offset 1 of the context is buffer byte 2, so the patch lands right after the 1.
  w.setOffset(1);  // go back, patch, return
  w << uint8(0xEE);
  // Returning to 7 matters because written() flips at the current position; staying at 2 would cut
  // the output to three bytes.
  w.setOffset(7);
  w.popContext();
  EXPECT_EQ(written(buf), (std::vector<uint8>{7, 1, 0xEE, 0, 0, 0, 0, 9}));
  ByteBuffer small(2);
  ByteBufferDataWriter ws(small);
  ws.pushContext();
  // A two-byte value does not fit under a limit of one.
  ws << SetLimit(1);
  EXPECT_THROW(ws << uint16(1), IOException);
}

TEST(DataCoders, ArraysInEitherOrder) {
  ByteBuffer buf(16);
  ByteBufferDataWriter w(buf);
  int16 samples[3] = {1, -2, 0x1234};
  w << SetEndianness(ENDIAN_BIG);
  // Writing an array applies the current byte order to each element: 1, -2 and 0x1234 become 00
  // 01, FF FE and 12 34.
  w.write(samples, 3);
  EXPECT_EQ(written(buf), (std::vector<uint8>{0, 1, 0xFF, 0xFE, 0x12, 0x34}));
  ByteBufferDataReader r(buf);
  int16 back[3];
  r >> SetEndianness(ENDIAN_BIG);
  r.read(back, 3);
  EXPECT_EQ(back[1], -2);
  EXPECT_EQ(back[2], 0x1234);
}
