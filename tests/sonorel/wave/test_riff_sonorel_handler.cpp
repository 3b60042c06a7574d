// The RIFF stream handler: reading the header from the first bytes of a file (across buffers
// when chunks before the audio are long), producing the header of a new file and its length
// updates, and the builder that recognises WAVE files.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ccxx/byte_buffer_data_writer.h"
#include "ccxx/exception.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/foundation/sonorel_handler_factory.h"
#include "sonorel/wave/riff_sonorel_handler.h"
#include "sonorel/wave/riff_sonorel_handler_builder.h"
#include "support/bytes.h"
#include "support/log_capture.h"

namespace sonorel {
namespace {

using ccxx::int64;
using ccxx::uint32;
using test_support::append;
using test_support::Bytes;
using test_support::bytesOf;
using test_support::chunk;
using test_support::concat;
using test_support::le16;
using test_support::le32;

// A 24-byte PCM fmt chunk with 16-bit samples. Its byte rate is rate × channels × 2, so the
// defaults give 44100 × 2 × 2 = 176400, and its block align is channels × 2.
Bytes pcmFmt(uint16_t channels = 2, uint32_t rate = 44100) {
  return chunk("fmt ", concat({le16(1), le16(channels), le32(rate), le32(rate * channels * 2),
                               le16(static_cast<uint16_t>(channels * 2)), le16(16)}));
}

// The 12-byte RIFF header. Its length field is 0, and decoding still succeeds with it.
Bytes riffHeader() { return concat({bytesOf("RIFF"), le32(0), bytesOf("WAVE")}); }

Bytes dataHeader(uint32_t length) { return concat({bytesOf("data"), le32(length)}); }

// A whole scot chunk whose audio start time is ms, laid out by the chunk class itself.
Bytes scotChunk(uint32_t ms) {
  ScottChunk scot;
  scot.setAudioStartTime(ms);
  ccxx::ByteBuffer buffer(1024);
  ccxx::ByteBufferDataWriter writer(buffer);
  // The chunk lays out its own header and body. The tests count the result as 432 bytes: a
  // 424-byte body plus the 8-byte header.
  scot.writeFully(writer);
  // flip sets the limit to the bytes written and the position to 0, so the copy below takes
  // exactly the chunk.
  buffer.flip();
  return Bytes(buffer.getBase(), buffer.getBase() + buffer.getLimit());
}

// A buffer holding the bytes, with the given capacity (at least their size).
std::unique_ptr<ccxx::ByteBuffer> bufferOf(const Bytes& bytes, size_t capacity = 0) {
  // std::max keeps the capacity at least the byte count, so put never runs past the end.
  auto buffer = std::make_unique<ccxx::ByteBuffer>(std::max(capacity, bytes.size()));
  buffer->put(bytes.data(), bytes.size());
  buffer->flip();
  return buffer;
}

struct Decoded {
  int64 result;
  AudioFormat format;
  // The sentinels -7, -7 and 77 show whether decodeFileInitial wrote start, length and mark: a
  // field it left alone still holds its sentinel.
  int64 start = -7;
  int64 length = -7;
  uint32 mark = 77;
  size_t position = 0;
};

Decoded decode(RIFFSonorelHandler& handler, ccxx::ByteBuffer& buffer) {
  Decoded d{0, AudioFormat()};
  d.result = handler.decodeFileInitial(&buffer, &d.format, &d.start, &d.length, &d.mark);
  d.position = buffer.getPosition();
  return d;
}

TEST(RIFFSonorelHandlerDecode, FindsFormatAudioStartLengthAndBeginMark) {
  struct Case {
    const char* name;
    Bytes file;
    int64 start;
    int64 length;
    uint32 mark;
  };
  const Bytes audio(8, 0x11);
  // The 12-byte RIFF header, the 24-byte fmt chunk and the 8-byte data header put the audio at 44.
  // A LIST with an 8-byte body adds 16, giving 60. The 7-byte body plus its pad byte also gives
  // 60, and the scot chunk adds 432.
  const Case cases[] = {
      {"canonical 44-byte header", concat({riffHeader(), pcmFmt(), dataHeader(8), audio}), 44, 8,
       77},
      {"LIST between fmt and data",
       concat({riffHeader(), pcmFmt(), chunk("LIST", bytesOf("INFOabcd")), dataHeader(8), audio}),
       60, 8, 77},
      {"odd LIST with its pad byte",
       concat({riffHeader(), pcmFmt(), chunk("LIST", bytesOf("INFOabc")), dataHeader(8), audio}),
       60, 8, 77},
      {"scot gives the begin mark",
       concat({riffHeader(), pcmFmt(), scotChunk(1500), dataHeader(8), audio}), 44 + 432, 8, 1500},
      {"open-ended data length reads to the end",
       concat({riffHeader(), pcmFmt(), dataHeader(0xFFFFFFFF), audio}), 44, 0, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RIFFSonorelHandler handler;
    auto buffer = bufferOf(c.file);
    Decoded d = decode(handler, *buffer);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.format, AudioFormat(ENCODING_PCM16, 2, 44100, 16));
    EXPECT_EQ(d.start, c.start);
    // A data length of 0xFFFFFFFF is reported as length 0, not as a byte count.
    EXPECT_EQ(d.length, c.length);
    EXPECT_EQ(d.mark, c.mark);
    // The buffer stands at the first audio byte.
    EXPECT_EQ(d.position, static_cast<size_t>(c.start));
  }
}

TEST(RIFFSonorelHandlerDecode, FailsOnHeadersThatEndOrBreakBeforeTheAudio) {
  struct Case {
    const char* name;
    Bytes file;
  };
  // Each header stops or breaks before the audio: a cut chunk header, a fmt body of 6 bytes out of
  // the 16 claimed, a complete fmt chunk only 6 bytes long, or no chunks at all.
  const Case cases[] = {
      {"ends inside the chunk list", concat({riffHeader(), pcmFmt(), bytesOf("LIS")})},
      {"ends inside the fmt chunk", concat({riffHeader(), bytesOf("fmt "), le32(16), Bytes(6, 1)})},
      {"fmt too short", concat({riffHeader(), chunk("fmt ", Bytes(6, 1)), dataHeader(0)})},
      {"no data at all", riffHeader()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::LogCapture log;
    RIFFSonorelHandler handler;
    // Room beyond the bytes: the file ends where they end.
    auto buffer = bufferOf(c.file, c.file.size() + 100);
    // The limit, not the capacity, marks the end of the file, so the spare room holds nothing the
    // handler may read.
    buffer->setLimit(c.file.size());
    Decoded d = decode(handler, *buffer);
    EXPECT_EQ(d.result, -1);
    bool logged = false;
    for (const auto& line : log.lines())
      logged |= line.source == "riff_sonorel_handler" && line.message.rfind("exception: ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(d.start, -7);
    EXPECT_EQ(d.length, -7);
  }
}

TEST(RIFFSonorelHandlerDecode, ASecondCallReturnsAtOnce) {
  RIFFSonorelHandler handler;
  auto buffer = bufferOf(concat({riffHeader(), pcmFmt(), dataHeader(8), Bytes(8, 0)}));
  ASSERT_EQ(decode(handler, *buffer).result, 0);
  buffer->rewind();
  // The handler remembers that its header is done. The second call returns 0 without filling any
  // output or moving the buffer.
  Decoded again = decode(handler, *buffer);
  EXPECT_EQ(again.result, 0);
  EXPECT_EQ(again.format, AudioFormat());
  EXPECT_EQ(again.start, -7);
  EXPECT_EQ(again.length, -7);
  EXPECT_EQ(again.mark, 77u);
  EXPECT_EQ(again.position, 0u);
}

// Feeds the file to the handler as the multiplexer does: a full buffer from offset 0, then from
// every offset the handler asks for.
Decoded decodeInPieces(const Bytes& file, size_t capacity, std::vector<int64>* asked) {
  // A result above 0 is the file offset where the handler wants its next buffer to start. A result
  // of 0 means the header is decoded, and -1 means decoding failed.
  RIFFSonorelHandler handler;
  Decoded d{0, AudioFormat()};
  int64 offset = 0;
  // At most 100 rounds, so a handler that keeps asking ends the test instead of hanging it.
  for (int round = 0; round < 100; ++round) {
    ccxx::ByteBuffer buffer(capacity);
    size_t n = std::min(capacity, file.size() - static_cast<size_t>(offset));
    buffer.put(file.data() + offset, n);
    buffer.flip();
    d.result = handler.decodeFileInitial(&buffer, &d.format, &d.start, &d.length, &d.mark);
    d.position = buffer.getPosition();
    if (d.result <= 0) return d;
    asked->push_back(d.result);
    offset = d.result;
  }
  return d;
}

TEST(RIFFSonorelHandlerDecode, ChunksLongerThanTheBufferAreReadOnFromTheOffsetAsked) {
  // With 512-byte buffers: the fmt header fits behind the first LIST but its body does not; the
  // second LIST reaches beyond the second buffer.
  const Bytes file =
      concat({riffHeader(), chunk("LIST", Bytes(480, 0x22)), pcmFmt(), scotChunk(250),
              chunk("LIST", Bytes(100, 0x44)), dataHeader(1000), Bytes(64, 0)});
  std::vector<int64> asked;
  // With 512-byte buffers, the first LIST ends at 12 + 488 = 500. The fmt header fits in the first
  // buffer but its body, which ends at 524, does not, so 500 is asked. From 500, fmt, scot and the
  // second LIST end at 1064, past 500 + 512 = 1012, so 1064 is asked next.
  Decoded d = decodeInPieces(file, 512, &asked);
  ASSERT_EQ(d.result, 0);
  // The fmt chunk again from its header, then the chunk after the second LIST.
  EXPECT_EQ(asked, std::vector<int64>({500, 500 + 24 + 432 + 108}));
  EXPECT_EQ(d.format, AudioFormat(ENCODING_PCM16, 2, 44100, 16));
  EXPECT_EQ(d.mark, 250u);
  // The third buffer starts at 1064, so the audio begins at 1072, eight bytes into that buffer,
  // which is the position checked next.
  EXPECT_EQ(d.start, 500 + 24 + 432 + 108 + 8);
  EXPECT_EQ(d.position, 8u);
  EXPECT_EQ(d.length, 1000);
}

TEST(RIFFSonorelHandlerDecode, AChunkToDecodeLargerThanTheWholeBufferFails) {
  const Bytes file = concat({riffHeader(), scotChunk(1), dataHeader(0)});
  std::vector<int64> asked;
  // The 432-byte scot chunk cannot fit in a 128-byte buffer. The handler asks once for a buffer
  // starting at the scot header at 12, and then fails instead of asking again.
  Decoded d = decodeInPieces(file, 128, &asked);
  EXPECT_EQ(d.result, -1);
  EXPECT_EQ(asked, std::vector<int64>({12}));
}

// Little-endian readers for the header checks. The top byte is cast to uint32 before the 24-bit
// shift so that the shift cannot overflow int.
uint32 u32At(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32>(b[at + 3]) << 24;
}
uint16_t u16At(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

TEST(RIFFSonorelHandlerEncode, WritesTheWholeHeaderThenTheThreeLengthUpdates) {
  RIFFSonorelHandler handler;
  const AudioFormat format(ENCODING_PCM16, 2, 44100, 16);
  ccxx::ByteBuffer buffer(4096);
  int64 offset = 0;
  // The first call puts the whole header into the buffer for file offset 0 and returns false.
  ASSERT_FALSE(handler.encodeFileInitial(&buffer, &format, &offset));
  EXPECT_EQ(offset, 0);
  buffer.flip();
  Bytes file(buffer.getBase(), buffer.getBase() + buffer.getLimit());
  // RIFF, fmt with the fields peers need, fact, scot, cart, data header.
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
  // An fmt body of 18 bytes: the 16 PCM fields plus a 2-byte extension size, here 0.
  EXPECT_EQ(u32At(file, 16), 18u);
  EXPECT_EQ(u16At(file, 20), 1);
  EXPECT_EQ(u16At(file, 22), 2);
  EXPECT_EQ(u32At(file, 24), 44100u);
  // Byte rate 44100 × 2 channels × 2 bytes = 176400, and block align 2 × 2 = 4.
  EXPECT_EQ(u32At(file, 28), 176400u);
  EXPECT_EQ(u16At(file, 32), 4);
  EXPECT_EQ(u16At(file, 34), 16);
  EXPECT_EQ(u16At(file, 36), 0);  // no extension
  EXPECT_EQ(std::string(file.begin() + 38, file.begin() + 42), "fact");
  // fact at 38 has a 4-byte body, so scot starts at 38 + 8 + 4 = 50. Its 424-byte body ends at 50
  // + 8 + 424 = 482, where cart begins.
  EXPECT_EQ(std::string(file.begin() + 50, file.begin() + 54), "scot");
  EXPECT_EQ(u32At(file, 54), 424u);
  EXPECT_EQ(std::string(file.begin() + 482, file.begin() + 486), "cart");
  // The data header is the last 8 bytes, and its length stays 0 until an update sets it.
  const size_t data_at = file.size() - 8;
  EXPECT_EQ(std::string(file.begin() + data_at, file.begin() + data_at + 4), "data");
  EXPECT_EQ(u32At(file, data_at + 4), 0u);
  // Later calls: the header is complete.
  buffer.clear();
  // Once the header is written, further calls return true and put nothing.
  EXPECT_TRUE(handler.encodeFileInitial(&buffer, &format, &offset));
  EXPECT_EQ(buffer.getPosition(), 0u);

  // Audio up to the end offset E, then the updates, applied as the multiplexer would.
  const int64 audio = 4000;
  append(file, Bytes(audio, 0x33));
  const int64 end = static_cast<int64>(file.size());
  struct Update {
    int64 at;
    uint32 value;
  };
  // The updates come in this order: the data length of 4000; at 46, the fact body of 4000 / 4 =
  // 1000 frames of 4-byte stereo 16-bit audio; and at 4, the RIFF length, which is the file size
  // less 8.
  const Update expected[] = {{static_cast<int64>(data_at) + 4, static_cast<uint32>(audio)},
                             {46, static_cast<uint32>(audio / 4)},
                             {4, static_cast<uint32>(end - 8)}};
  offset = end;
  for (const Update& u : expected) {
    buffer.clear();
    // Each call returns false, puts one 4-byte value and sets offset to where that value belongs
    // in the file.
    ASSERT_FALSE(handler.encodeFileFinal(&buffer, &offset));
    EXPECT_EQ(offset, u.at);
    ASSERT_EQ(buffer.getPosition(), 4u);
    std::memcpy(&file[static_cast<size_t>(offset)], buffer.getBase(), 4);
    EXPECT_EQ(u32At(file, static_cast<size_t>(offset)), u.value);
  }
  buffer.clear();
  EXPECT_TRUE(handler.encodeFileFinal(&buffer, &offset));
  EXPECT_TRUE(handler.encodeFileFinal(&buffer, &offset));
  EXPECT_EQ(buffer.getPosition(), 0u);

  // What was written reads back with our own reader of the handler.
  RIFFSonorelHandler reader;
  auto in = bufferOf(file);
  Decoded d = decode(reader, *in);
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.format, format);
  EXPECT_EQ(d.start, static_cast<int64>(data_at) + 8);
  EXPECT_EQ(d.length, audio);
  // The written scot chunk gives a begin mark of 0 in place of the sentinel 77.
  EXPECT_EQ(d.mark, 0u);
}

TEST(RIFFSonorelHandlerEncode, ABufferTooSmallForTheHeaderGetsNothingAndAnError) {
  RIFFSonorelHandler handler;
  const AudioFormat format(ENCODING_PCM16, 1, 22050, 16);
  ccxx::ByteBuffer buffer(256);
  // Position 3 leaves 253 bytes, fewer than the 482 bytes that come before cart alone. The call
  // must throw and leave the position at 3.
  buffer.setPosition(3);
  int64 offset = 0;
  for (int call = 0; call < 2; ++call) {
    EXPECT_THROW(handler.encodeFileInitial(&buffer, &format, &offset), ccxx::IOException);
    EXPECT_EQ(buffer.getPosition(), 3u);
  }
  // A format a fmt chunk cannot describe fails the same way.
  RIFFSonorelHandler other;
  ccxx::ByteBuffer big(4096);
  // Uses a fresh handler with ample room, so only the format can make this call throw.
  const AudioFormat odd(ENCODING_LINEAR5, 1, 8000, 8);
  EXPECT_THROW(other.encodeFileInitial(&big, &odd, &offset), ccxx::IOException);
  EXPECT_EQ(big.getPosition(), 0u);
}

TEST(RIFFSonorelHandlerBuilder, RecognisesWaveFilesByTheirFirstTwelveBytes) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool riff;
  };
  // Recognition needs "RIFF", then any 4 bytes, then "WAVE". Eleven bytes are too few, the tag is
  // case sensitive, and another form type such as "AVI " is refused.
  const Case cases[] = {
      {"11 bytes", concat({bytesOf("RIFF"), Bytes(7, 0)}), false},
      {"RIFF any WAVE", concat({bytesOf("RIFF"), bytesOf("\x01\x02\x03\x04"), bytesOf("WAVE")}),
       true},
      {"lower-case riff", concat({bytesOf("riff"), Bytes(4, 0), bytesOf("WAVE")}), false},
      {"another form", concat({bytesOf("RIFF"), Bytes(4, 0), bytesOf("AVI ")}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SonorelHandler> handler =
        SonorelHandlerFactory::getInstance().createHandler("x.wav", c.bytes.data(), c.bytes.size());
    ASSERT_EQ(handler != nullptr, c.riff);
    if (handler) {
      EXPECT_EQ(handler->getFileType(), FILE_TYPE_RIFF);
      EXPECT_NE(dynamic_cast<RIFFSonorelHandler*>(handler.get()), nullptr);
    }
  }
  auto by_type = SonorelHandlerFactory::getInstance().createHandler(FILE_TYPE_RIFF);
  ASSERT_NE(by_type, nullptr);
  EXPECT_EQ(by_type->getFileType(), 1);
}

TEST(RIFFSonorelHandlerBuilder, AWaveFileIsFoundBeforeTheWMABuilderIsAsked) {
  const Bytes bytes = concat({riffHeader(), pcmFmt()});
  test_support::LogCapture log;
  ASSERT_NE(SonorelHandlerFactory::getInstance().createHandler("a.wav", bytes.data(), bytes.size()),
            nullptr);
  // The log shows which builders were asked: DAF before RIFF, and WMA never, once RIFF matched.
  EXPECT_TRUE(log.has("daf_audio_file", "testing if a.wav is a DAF audio file!"));
  EXPECT_TRUE(log.has("riff_audio_file", "testing if a.wav is a RIFF audio file!"));
  EXPECT_FALSE(log.has("wma_audio_file", "testing if a.wav is a WMA audio file!"));
  // And a file that is not WAVE is offered to every builder, the RIFF one before WMA.
  test_support::LogCapture log2;
  const Bytes mpeg(16, 0xFF);
  EXPECT_EQ(SonorelHandlerFactory::getInstance().createHandler("b.mp3", mpeg.data(), mpeg.size()),
            nullptr);
  std::vector<std::string> order;
  // Collects, in order, the source of each line that starts with "testing if b.mp3".
  for (const auto& line : log2.lines())
    if (line.message.rfind("testing if b.mp3", 0) == 0) order.push_back(line.source);
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order.front(), "daf_audio_file");
  EXPECT_EQ(order[order.size() - 2], "riff_audio_file");
  EXPECT_EQ(order.back(), "wma_audio_file");
}

}  // namespace
}  // namespace sonorel
