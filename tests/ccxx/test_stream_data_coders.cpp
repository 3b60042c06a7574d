/*
 * Runs the data reader and writer cases twice through a typed test, once over a ByteBuffer and
 * once over a file stream. It then checks what is particular to the stream coders: starting at the
 * stream's current position, spanning their internal buffers, and sharing the stream with direct
 * seeks and with each other. Each backend hands out a writer and then a reader over the same
 * storage, so reader() must come after writing and flushing. The cases cover endianness and string
 * settings, nested contexts with limits, patching a length after its body, and refusing lengths
 * larger than the data.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "ccxx/byte_buffer_data_reader.h"
#include "ccxx/byte_buffer_data_writer.h"
#include "ccxx/file.h"
#include "ccxx/stream_data_reader.h"
#include "ccxx/stream_data_writer.h"
#include "support/temp_folder.h"

using namespace ccxx;
using test_support::TempFolder;

namespace {

// The same coder cases run over a byte buffer and over a file stream.
struct BufferBackend {
  // reader() flips the buffer before reading so the reader sees what the writer put in; call it
  // once, after writer().
  ByteBuffer buffer{1 << 20};
  std::unique_ptr<DataWriter> writer() { return std::make_unique<ByteBufferDataWriter>(buffer); }
  std::unique_ptr<DataReader> reader() {
    buffer.flip();
    return std::make_unique<ByteBufferDataReader>(buffer);
  }
};

// The File is owned here so it outlives both coders made over it. writer() truncates it and
// reader() rewinds to byte 0.
struct StreamBackend {
  TempFolder dir;
  std::unique_ptr<File> file;
  std::unique_ptr<DataWriter> writer() {
    file = std::make_unique<File>(String(dir.file("coder.bin")));
    file->open(IO_READ_WRITE, FO_CREATE_OR_TRUNCATE);
    return std::make_unique<StreamDataWriter>(*file);
  }
  std::unique_ptr<DataReader> reader() {
    file->seek(0);
    return std::make_unique<StreamDataReader>(*file);
  }
};

template <typename B>
class DataCodersOver : public ::testing::Test {
 protected:
  B backend_;
};

using Backends = ::testing::Types<BufferBackend, StreamBackend>;
TYPED_TEST_SUITE(DataCodersOver, Backends);

}  // namespace

TYPED_TEST(DataCodersOver, RoundTripOfEveryKindWithContexts) {
  {
    auto w = this->backend_.writer();
    *w << SetEndianness(ENDIAN_LITTLE) << uint8(1) << int16(-2) << uint32(0xDEADBEEF)
       << int64(-5000000000LL);
    *w << SetEndianness(ENDIAN_BIG) << uint16(0xABCD);
    *w << SetLength(8) << SetStringPadding(true) << String("cart") << SetStringPadding(false)
       << String("scot") << SetLength(0) << String("var");
    // A chunk whose length is patched after its body is written.
    *w << SetEndianness(ENDIAN_LITTLE) << String("LEN");
    // Remember where the placeholder length goes, then write the body in a pushed context whose
    // offsets start at 0. Its 8 sample bytes, aligned to 16, make body 16, which is patched in and
    // later read back as len.
    int64 length_at = w->getOffset();
    *w << uint32(0);
    w->pushContext();
    int16 samples[] = {1, -1, 32767, -32768};
    w->write(samples, 4);
    *w << Align(16);
    int64 body = w->getOffset();
    w->popContext();
    // After popContext the offsets are the outer ones again. end is kept so writing resumes after
    // the chunk once the length is patched.
    int64 end = w->getOffset();
    w->setOffset(length_at);
    *w << uint32(static_cast<uint32>(body));
    w->setOffset(end);
    *w << uint8(0x7F);
    // Flush so the stream backend's bytes are in the file before the reader is made.
    w->flush();
  }
  auto r = this->backend_.reader();
  uint8 a, tail;
  int16 b;
  uint32 c, len;
  int64 d;
  uint16 e;
  String s1, s2, s3, tag;
  *r >> SetEndianness(ENDIAN_LITTLE) >> a >> b >> c >> d >> SetEndianness(ENDIAN_BIG) >> e;
  *r >> SetLength(8) >> SetStringPadding(true) >> s1 >> SetStringPadding(false) >> s2 >>
      SetLength(0) >> s3;
  *r >> SetEndianness(ENDIAN_LITTLE) >> tag >> len;
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(c, 0xDEADBEEFu);
  EXPECT_EQ(d, -5000000000LL);
  EXPECT_EQ(e, 0xABCD);
  EXPECT_EQ(s1, "cart");
  EXPECT_EQ(s2, "scot");
  EXPECT_EQ(s3, "var");
  EXPECT_EQ(tag, "LEN");
  EXPECT_EQ(len, 16u);
  r->pushContext();
  *r >> SetLimit(len);
  int16 samples[4];
  r->read(samples, 4);
  EXPECT_EQ(samples[2], 32767);
  EXPECT_EQ(samples[3], -32768);
  EXPECT_EQ(r->getRemaining(), 8);
  EXPECT_THROW(r->skip(9), IOException);
  r->skip(8);
  EXPECT_THROW(*r >> b, IOException);  // beyond the context's limit
  r->popContext();
  *r >> tail;
  EXPECT_EQ(tail, 0x7F);
  EXPECT_EQ(r->getRemaining(), 0);
  EXPECT_THROW(*r >> tail, EOFException);
  // Seeking back and forth.
  r->setOffset(1);
  *r >> b;
  EXPECT_EQ(b, -2);
  // An offset past the data is refused.
  EXPECT_THROW(r->setOffset(r->getCumulativeOffset() + 1000), IOException);
}

// 0xFFFFFFF0 claims about 4 GiB while only 2 bytes follow. The blob and string reads must fail
// with EOFException before consuming anything, leaving the offset just after the length field.
TYPED_TEST(DataCodersOver, LengthFieldsNeverAllocateBeyondTheData) {
  {
    auto w = this->backend_.writer();
    *w << uint32(0xFFFFFFF0) << uint8(1) << uint8(2);
    w->flush();
  }
  auto r = this->backend_.reader();
  uint32 claimed;
  *r >> claimed;
  Blob blob;
  String text;
  EXPECT_THROW(*r >> SetLength(claimed) >> blob, EOFException);
  EXPECT_THROW(*r >> SetLength(claimed) >> text, EOFException);
  EXPECT_EQ(r->getOffset(), 4);  // nothing consumed by the failed reads
}

// N is three buffers plus 123 bytes, and a 10-byte header is written directly first, so the
// coders' offset 0 is file byte 10. Value i sits at offset 2i. Offset 0 is then patched to 0xBEEF
// after going back more than a buffer, and one 0xAA byte follows, giving N/2*2+1 bytes.
TEST(StreamDataCoders, ReaderStartsAtTheStreamPositionAndSpansBuffers) {
  TempFolder dir;
  String path(dir.file("big.bin"));
  const size_t N = StreamDataReader::BUFFER_SIZE * 3 + 123;
  {
    File f(path);
    f.open(IO_WRITE, FO_CREATE);
    uint8 header[10] = {};
    f.write(header, sizeof(header));
    StreamDataWriter w(f);
    w << SetEndianness(ENDIAN_LITTLE);
    for (size_t i = 0; i < N / 2; ++i) w << static_cast<uint16>(i);
    // Going back over more than a buffer to patch and then returning.
    int64 end = w.getOffset();
    w.setOffset(0);
    w << uint16(0xBEEF);
    w.setOffset(end);
    w << uint8(0xAA);
  }
  File f(path);
  f.open(IO_READ, FO_OPEN);
  f.seek(10);
  StreamDataReader r(f);
  EXPECT_EQ(r.getRemaining(), static_cast<int64>(N / 2 * 2 + 1));
  r >> SetEndianness(ENDIAN_LITTLE);
  uint16 first;
  r >> first;
  EXPECT_EQ(first, 0xBEEF);
  // Element reads, then a bulk read spanning buffer refills, then reading backwards.
  std::vector<uint16> bulk(N / 2 - 1);
  r.read(bulk.data(), bulk.size());
  for (size_t i = 0; i < bulk.size(); ++i) ASSERT_EQ(bulk[i], static_cast<uint16>(i + 1)) << i;
  uint8 last;
  r >> last;
  EXPECT_EQ(last, 0xAA);
  // Backward and forward jumps: an even offset off holds value off/2, e.g. offset 2000 holds 1000.
  for (int64 off : {int64(2000), int64(2), int64(StreamDataReader::BUFFER_SIZE * 2 + 4)}) {
    r.setOffset(off);
    uint16 v;
    r >> v;
    EXPECT_EQ(v, static_cast<uint16>(off / 2)) << off;
  }
  // reset returns to the reader's starting point, offset 0.
  r.reset();
  EXPECT_EQ(r.getCumulativeOffset(), 0);
}

// One file, with a reader and a writer over it and direct File calls in between: each coder keeps
// its own offset.
TEST(StreamDataCoders, OthersMayUseTheStreamBetweenReadsAndWrites) {
  TempFolder dir;
  String path(dir.file("shared.bin"));
  File f(path);
  f.open(IO_READ_WRITE, FO_CREATE);
  StreamDataReader r(f);
  StreamDataWriter w(f);
  r >> SetEndianness(ENDIAN_LITTLE);
  w << SetEndianness(ENDIAN_LITTLE);
  EXPECT_EQ(r.getRemaining(), 0);
  // On a stream open for writing the reader sees what the writer flushed, as it grows.
  w << uint32(1) << uint32(2);
  w.flush();
  uint32 v;
  r >> v;
  EXPECT_EQ(v, 1u);
  // 8 bytes were flushed and 4 read.
  EXPECT_EQ(r.getRemaining(), 4);
  w.setOffset(4);
  w << uint32(20) << uint32(3);
  w.flush();
  r >> v;
  EXPECT_EQ(v, 20u);  // rewritten after the first read: no stale buffer
  // Moving the stream directly does not confuse either coder.
  f.seek(0);
  uint8 raw[4];
  f.readFully(raw, 4);
  r >> v;
  EXPECT_EQ(v, 3u);
  f.seek(1);
  w << uint32(4);
  w.flush();
  // The writer put 20 and 3 at offsets 4 to 11 and continues at its own offset 12, not at stream
  // position 1, so the file grows to 16 bytes.
  EXPECT_EQ(f.getSize(), 16);

  // A read-only stream is buffered, and still survives others moving it between refills.
  File ro(path);
  ro.open(IO_READ, FO_OPEN);
  StreamDataReader rr(ro);
  rr >> SetEndianness(ENDIAN_LITTLE);
  // The read-only reader's offset 12 holds the 4 written last; seeking ro directly does not change
  // what it reads.
  rr.setOffset(12);
  ro.seek(0);
  rr >> v;
  EXPECT_EQ(v, 4u);
}
