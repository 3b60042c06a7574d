/*
 * Checks the generic RIFF chunk classes on in-memory byte buffers rather than files. Table-driven
 * cases build a chunk, write it with writeFully, writeHeader or the body helpers, and compare the
 * bytes and the resulting length. Other tests read bodies back and check the decoded fields, the
 * log lines, the dumps and copy behaviour. Global operator new and delete are replaced so that
 * every heap allocation in the process passes through allocate, which records the largest size
 * asked for. A test resets that record just before a read and inspects it afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <sstream>

#include "chunk_test_support.h"
#include "sonorel/broadcast/waveform_chunk.h"
#include "sonorel/riff/data_chunk.h"
#include "sonorel/riff/fact_chunk.h"
#include "sonorel/riff/format_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/riff/riff_chunk.h"

using namespace chunk_test;
using namespace sonorel;

// The largest single allocation made anywhere in the process, so that a test can prove that a
// length field was not trusted with memory.
namespace {
// Holds the largest size seen so far; it only grows until a test stores 0 into it, as the
// oversized-length test does just before its read.
std::atomic<size_t> largest_allocation{0};

void* allocate(size_t size) {
  size_t seen = largest_allocation.load();
  // On failure compare_exchange_weak reloads seen with the current record, so the loop ends once
  // the record is at least size, even while other threads allocate.
  while (size > seen && !largest_allocation.compare_exchange_weak(seen, size)) {
  }
  // A zero-byte request is turned into one byte because malloc(0) may return null, which here
  // would be thrown as bad_alloc.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

// Scalar and array forms both go through allocate. Every delete form calls free to match the
// malloc in allocate, and the sized forms ignore the size.
void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

// Blob equality against getData is how these tests compare chunk contents.
ccxx::Blob blobOf(const Bytes& bytes) { return ccxx::Blob(bytes.data(), bytes.size()); }

// Renders a chunk's dump into a string so the exact spacing and indentation can be compared.
std::string dumpOf(const Chunk& chunk, unsigned indent) {
  std::ostringstream os;
  chunk.dump(os, indent);
  return os.str();
}

// make builds a fresh chunk for each row, so the length that writeFully updates cannot carry over
// from one case to the next.
struct LayoutCase {
  const char* name;
  std::function<std::unique_ptr<Chunk>()> make;
  Bytes expected;       // header and body as writeFully emits them
  ccxx::uint32 length;  // the chunk's length afterwards
};

}  // namespace

TEST(GenericChunks, WriteFullyLayouts) {
  // The rows show the length recomputed from the body. A ListChunk built with 100 and a FactChunk
  // built with 0 both come out as 4. A DataChunk built with 3 writes length 0 and no body. An
  // opaque chunk with no data writes as many zero bytes as its length.
  const std::vector<LayoutCase> cases = {
      {"RIFF with default form type", [] { return std::make_unique<RIFFChunk>(); },
       concat({bytesOf("RIFF"), le32(4), bytesOf("WAVE")}), 4},
      {"LIST with default list type", [] { return std::make_unique<ListChunk>(); },
       concat({bytesOf("LIST"), le32(4), bytesOf("INFO")}), 4},
      {"LIST with another list type",
       [] {
         auto c = std::make_unique<ListChunk>(100);
         c->setListType("adtl");
         return c;
       },
       concat({bytesOf("LIST"), le32(4), bytesOf("adtl")}), 4},
      {"fact constructed with length 0",
       [] {
         auto c = std::make_unique<FactChunk>(0);
         c->setSampleCount(0x01020304);
         return c;
       },
       concat({bytesOf("fact"), le32(4), le32(0x01020304)}), 4},
      {"data moves no body bytes", [] { return std::make_unique<DataChunk>(3); },
       concat({bytesOf("data"), le32(0)}), 0},
      // The pad byte after an odd body is the file writer's, outside the chunk's length.
      {"odd opaque chunk keeps its real length",
       [] {
         auto c = std::make_unique<OpaqueChunk>("junk", 0);
         c->setData(blobOf({1, 2, 3, 4, 5}));
         return c;
       },
       concat({bytesOf("junk"), le32(5), {1, 2, 3, 4, 5}}), 5},
      {"even opaque chunk has no pad byte",
       [] {
         auto c = std::make_unique<OpaqueChunk>("junk", 0);
         c->setData(blobOf({9, 8}));
         return c;
       },
       concat({bytesOf("junk"), le32(2), {9, 8}}), 2},
      {"opaque chunk without data writes zero bytes for its length",
       [] { return std::make_unique<OpaqueChunk>("junk", 3); },
       concat({bytesOf("junk"), le32(3), {0, 0, 0}}), 3},
      {"wfm header", [] { return std::make_unique<WaveformChunk>(); },
       concat({bytesOf("wfm "), le32(16), {1, 0, 0, 0}, le32(0), le16(0), le16(0), le32(16)}), 16},
  };
  // The length is checked after writing because writeFully is what updates it; SCOPED_TRACE tags
  // any failure with the row's name.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Chunk> chunk = c.make();
    EXPECT_EQ(writeFull(*chunk), c.expected);
    EXPECT_EQ(chunk->getLength(), c.length);
  }
}

TEST(GenericChunks, WriteHeaderWritesCurrentLengthAndReturnsLengthOffset) {
  // The two bytes written first put the chunk header at offset 2, so the length field starts at 2
  // + 4 = 6, which is what writeHeader returns.
  ccxx::ByteBuffer buffer(64);
  ccxx::ByteBufferDataWriter writer(buffer);
  writer << ccxx::SetEndianness(ccxx::ENDIAN_BIG) << ccxx::uint16(0xABCD);
  // A fixed string length and padding chosen by the caller must not leak into the type code.
  writer << ccxx::SetLength(10) << ccxx::SetStringPadding(true);
  DataChunk chunk(0x11223344);
  EXPECT_EQ(chunk.writeHeader(writer), 6);
  // The writer was set to big-endian, yet the length 0x11223344 comes out little-endian, and it is
  // the length the chunk holds rather than one taken from a body.
  EXPECT_EQ(written(buffer), concat({{0xAB, 0xCD}, bytesOf("data"), le32(0x11223344)}));
  // The caller's SetLength(10) and string padding are in force again after writeHeader.
  EXPECT_EQ(writer.getLength(), 10u);
  EXPECT_TRUE(writer.getStringPadding());
}

TEST(GenericChunks, WriteFullyPatchesLengthInsideAnOuterContext) {
  ccxx::ByteBuffer buffer(64);
  ccxx::ByteBufferDataWriter writer(buffer);
  writer << ccxx::uint32(0);
  // The 4-byte prefix lies outside the pushed context. getOffset then reports 12, the fact chunk's
  // 8-byte header plus its 4-byte body, so offsets count from the context start, while the patched
  // length 4 still lands at absolute bytes 8 to 11.
  writer.pushContext();
  FactChunk fact(1000);
  fact.setSampleCount(7);
  fact.writeFully(writer);
  EXPECT_EQ(writer.getOffset(), 12);
  writer.popContext();
  EXPECT_EQ(written(buffer), concat({le32(0), bytesOf("fact"), le32(4), le32(7)}));
  EXPECT_EQ(fact.getLength(), 4u);
}

TEST(GenericChunks, KindsOfChunk) {
  struct KindCase {
    const char* name;
    std::shared_ptr<Chunk> chunk;
    const char* type;
    bool binary;
    bool container;
  };
  // Among these cases only data and wfm report binary data, and only RIFF and LIST report being
  // containers; fact, fmt and opaque chunks are neither.
  const std::vector<KindCase> cases = {
      {"RIFF", std::make_shared<RIFFChunk>(), "RIFF", false, true},
      {"LIST", std::make_shared<ListChunk>(), "LIST", false, true},
      {"data", std::make_shared<DataChunk>(), "data", true, false},
      {"wfm", std::make_shared<WaveformChunk>(), "wfm ", true, false},
      {"fact", std::make_shared<FactChunk>(), "fact", false, false},
      {"fmt", std::make_shared<FormatChunk>(), "fmt ", false, false},
      {"opaque", std::make_shared<OpaqueChunk>("abcd", 0), "abcd", false, false},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.chunk->getType(), c.type);
    EXPECT_EQ(c.chunk->hasBinaryData(), c.binary);
    EXPECT_EQ(c.chunk->isContainer(), c.container);
  }
}

TEST(GenericChunks, BodiesWithoutFieldsMoveNoBytes) {
  Bytes body = {1, 2, 3, 4};
  DataChunk data(4);
  // As readBody is used here, its result counts the body bytes left unread: a DataChunk consumes
  // none of its 4, and writing its body yields nothing.
  EXPECT_EQ(readBody(data, body), 4);
  EXPECT_TRUE(writeBody(data).empty());
}

TEST(GenericChunks, RoundTripsThroughByteBuffers) {
  {
    // Each block writes one chunk's body and reads it into a fresh chunk of the same kind, built
    // with the body's length; a result of 0 means every byte was consumed.
    RIFFChunk riff(0);
    riff.setRIFFType("AVI ");
    RIFFChunk back(4);
    EXPECT_EQ(readBody(back, writeBody(riff)), 0);
    EXPECT_EQ(back.getRIFFType(), "AVI ");
  }
  {
    ListChunk list(0);
    list.setListType("adtl");
    ListChunk back(4);
    EXPECT_EQ(readBody(back, writeBody(list)), 0);
    EXPECT_EQ(back.getListType(), "adtl");
  }
  {
    FactChunk fact(4);
    fact.setSampleCount(0xFEDCBA98);
    FactChunk back(4);
    EXPECT_EQ(readBody(back, writeBody(fact)), 0);
    EXPECT_EQ(back.getSampleCount(), 0xFEDCBA98u);
  }
  {
    OpaqueChunk opaque("zzzz", 0);
    opaque.setData(blobOf({10, 20, 30}));
    Bytes body = writeBody(opaque);
    EXPECT_EQ(body, (Bytes{10, 20, 30}));
    OpaqueChunk back("zzzz", 3);
    EXPECT_EQ(readBody(back, body), 0);
    EXPECT_EQ(back.getData(), opaque.getData());
    // The reread chunk keeps the length 3 it was built with, matching the data it now holds.
    EXPECT_EQ(back.getLength(), 3u);
  }
}

TEST(GenericChunks, TypeCodeWithTrailingBlankSurvivesPaddedContext) {
  // A reader context that drops trailing blanks must not strip "fmt " to "fmt".
  RIFFChunk riff;
  riff.setRIFFType("ab  ");
  ccxx::ByteBuffer buffer(4);
  buffer.put(reinterpret_cast<const ccxx::uint8*>("ab  "), 4);
  buffer.flip();
  ccxx::ByteBufferDataReader reader(buffer);
  // Padding on and a fixed length of 2 would cut the type to "ab" if they were applied; the read
  // must still take four bytes and leave both settings as the caller set them.
  reader >> ccxx::SetStringPadding(true) >> ccxx::SetLength(2);
  RIFFChunk back;
  back.read(reader);
  EXPECT_EQ(back.getRIFFType(), "ab  ");
  EXPECT_EQ(reader.getLength(), 2u);
  EXPECT_TRUE(reader.getStringPadding());
}

TEST(GenericChunks, ReadersLogWhatTheyDecoded) {
  LogCapture log;
  RIFFChunk riff(4);
  readBody(riff, bytesOf("WAVE"));
  ListChunk list(4);
  readBody(list, bytesOf("INFO"));
  OpaqueChunk opaque("junk", 5);
  // Six bytes are offered to a chunk of length 5, and the log line reports the 5 that the length
  // asked for.
  readBody(opaque, Bytes{1, 2, 3, 4, 5, 0});
  EXPECT_TRUE(log.has(1, "riff_chunk", "RIFF type: WAVE"));
  EXPECT_TRUE(log.has(1, "list_chunk", "LIST type: INFO"));
  EXPECT_TRUE(log.has(1, "opaque_chunk", "OpaqueChunk::read(); blob read - 5 bytes"));
}

TEST(OpaqueChunk, LengthBeyondTheDataReadsOnlyWhatIsThere) {
  // A length field of almost 4 GB inside 100 bytes: nothing of that size is ever allocated, the
  // bytes that are there are kept, and the chunk's length says what it really holds.
  Bytes body(100);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<ccxx::uint8>(i);
  ccxx::ByteBuffer buffer(body.size());
  buffer.put(body.data(), body.size());
  buffer.flip();
  ccxx::ByteBufferDataReader reader(buffer);
  // 0xFFFFFFF0 is 4294967280, the number the warning prints, while the buffer holds only 100
  // bytes.
  OpaqueChunk chunk("huge", 0xFFFFFFF0u);
  LogCapture log;
  // Reset just before the read, so the check against 1 MiB shows that the claimed length never
  // reached the allocator.
  largest_allocation = 0;
  chunk.read(reader);
  EXPECT_LT(largest_allocation.load(), size_t{1} << 20);
  EXPECT_EQ(chunk.getData(), blobOf(body));
  // The length shrinks from the claimed value to the 100 bytes actually kept, and the reader is
  // left drained.
  EXPECT_EQ(chunk.getLength(), 100u);
  EXPECT_EQ(reader.getRemaining(), 0);
  EXPECT_TRUE(log.has(4, "opaque_chunk",
                      "chunk 'huge' claims 4294967280 bytes but only 100 were there; kept what "
                      "was read"));
  // Written again, the chunk is consistent with what it holds.
  EXPECT_EQ(writeFull(chunk), concat({bytesOf("huge"), le32(100), body}));
}

TEST(OpaqueChunk, OddChunkWithoutPadByteAtTheEndStillReads) {
  OpaqueChunk chunk("tail", 5);
  // Five bytes with no trailing pad byte are still all consumed, and the result is 0.
  EXPECT_EQ(readBody(chunk, Bytes{1, 2, 3, 4, 5}), 0);
  EXPECT_EQ(chunk.getData(), blobOf({1, 2, 3, 4, 5}));
  EXPECT_EQ(chunk.getLength(), 5u);
}

TEST(OpaqueChunk, SetDataSetsTheLength) {
  // setData replaces the constructed length 17 with the blob's size, both for an empty blob (0,
  // with an empty body) and for three bytes.
  OpaqueChunk chunk("abcd", 17);
  chunk.setData(ccxx::Blob());
  EXPECT_EQ(chunk.getLength(), 0u);
  EXPECT_TRUE(writeBody(chunk).empty());
  chunk.setData(blobOf({1, 2, 3}));
  EXPECT_EQ(chunk.getLength(), 3u);
}

TEST(GenericChunks, CopiesAreIndependentValues) {
  OpaqueChunk opaque("abcd", 0);
  opaque.setData(blobOf({1, 2}));
  // Copy construction and assignment both duplicate data, type and length. Changing the copy
  // leaves the original unchanged, and assignment also takes over the source's type code.
  OpaqueChunk opaque_copy(opaque);
  opaque_copy.setData(blobOf({3, 4, 5}));
  EXPECT_EQ(opaque.getData(), blobOf({1, 2}));
  EXPECT_EQ(opaque.getLength(), 2u);
  EXPECT_EQ(opaque_copy.getType(), "abcd");
  OpaqueChunk assigned("wxyz", 0);
  assigned = opaque;
  EXPECT_EQ(assigned.getType(), "abcd");
  EXPECT_EQ(assigned.getData(), opaque.getData());

  FactChunk fact(4);
  fact.setSampleCount(5);
  FactChunk fact_copy = fact;
  fact_copy.setSampleCount(6);
  EXPECT_EQ(fact.getSampleCount(), 5u);
  EXPECT_EQ(fact_copy.getLength(), 4u);

  RIFFChunk riff(100);
  RIFFChunk riff_copy(riff);
  riff_copy.setRIFFType("AVI ");
  EXPECT_EQ(riff.getRIFFType(), "WAVE");
  EXPECT_EQ(riff_copy.getLength(), 100u);
}

TEST(GenericChunks, Dumps) {
  FactChunk fact(4);
  fact.setSampleCount(123456);
  // Labels are padded to a fixed column, and each indent level adds two spaces: indent 2 gives
  // four leading spaces and indent 3 gives six.
  EXPECT_EQ(dumpOf(fact, 0), "Sample Count:       123456\n");
  EXPECT_EQ(dumpOf(fact, 2), "    Sample Count:       123456\n");

  RIFFChunk riff;
  EXPECT_EQ(dumpOf(riff, 0), "RIFF Type:          WAVE\n");
  ListChunk list;
  EXPECT_EQ(dumpOf(list, 1), "  LIST Type:          INFO\n");
  // A data chunk dumps only its byte count, here the constructed length 4410, not its contents.
  DataChunk data(4410);
  EXPECT_EQ(dumpOf(data, 1), "  (4410 bytes of binary data)\n");
  OpaqueChunk opaque("abcd", 0);
  opaque.setData(blobOf({1, 2, 3}));
  EXPECT_EQ(dumpOf(opaque, 3), "      (3 bytes of opaque data)\n");
}
