// RIFFAudioFile: the chunk walker, the writer and the AudioFile hooks, on files built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/riff/data_chunk.h"
#include "sonorel/riff/format_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/riff/riff_audio_file.h"
#include "sonorel/riff/riff_chunk.h"
#include "support/bytes.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace sonorel {
namespace {

using Bytes = std::vector<ccxx::uint8>;
using ccxx::IOException;

using test_support::chunk;
using test_support::le16;
using test_support::le32;
// This file's short names for the shared builders.
constexpr auto str = &test_support::bytesOf;
// riff places the form type WAVE before the body, so every riff(...) file starts with a 12-byte
// header (type, length, form) ahead of its first child.
constexpr auto cat = &test_support::concat;
Bytes riff(const Bytes& body) { return chunk("RIFF", cat({str("WAVE"), body})); }
// 16-bit PCM, mono, 8 kHz; extra bytes make the body longer than the fields.
Bytes fmtPCM(unsigned channels = 1, const Bytes& extra = {}) {
  // The fields are format tag 1, channels, rate 8000, 16000 bytes per second per channel, block
  // align 2 per channel and 16 bits: 16 bytes, so a plain fmtPCM() is 24 bytes with its header,
  // and extra lengthens the body.
  return chunk("fmt ", cat({le16(1), le16(channels), le32(8000), le32(16000 * channels),
                            le16(2 * channels), le16(16), extra}));
}
Bytes samples(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) {
    // Masking to 16 bits stores a negative value as its two's-complement pattern, so -1 becomes
    // 0xFFFF.
    Bytes b = le16(static_cast<unsigned>(v) & 0xFFFF);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

using test_support::LogCapture;

// One step of a walk: the type and the depth at which it was met.
struct Step {
  std::string type;
  unsigned depth;
  bool operator==(const Step& o) const { return type == o.type && depth == o.depth; }
};
// Lets gtest print mismatching walks as type@depth.
std::ostream& operator<<(std::ostream& os, const Step& s) { return os << s.type << "@" << s.depth; }

class RIFFAudioFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_.file(name); }

  // The stream is closed when the call returns, so the file is complete before the returned path
  // is opened for reading.
  std::string file(const std::string& name, const Bytes& bytes) {
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path(name);
  }

  static Bytes contents(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Walks every level; chunks is filled with what readChunk returned, in file order.
  static std::vector<Step> walk(RIFFAudioFile& f, std::vector<ChunkPtr>* chunks = nullptr) {
    std::vector<Step> steps;
    // The guard caps the walk at 1000 header reads, so a walker that never reaches the end fails
    // the comparison instead of hanging. An empty type ends the current level: at depth 0 the file
    // is done, otherwise readChunkFinal leaves the level and the walk continues in the parent.
    for (int guard = 0; guard < 1000; ++guard) {
      ccxx::String type = f.readChunkHeader();
      if (type.isEmpty()) {
        if (f.getChunkDepth() == 0) break;
        f.readChunkFinal();
        continue;
      }
      // The depth is taken before readChunk, because reading a container enters it and raises the
      // depth; RIFF is therefore at 0 and its children at 1.
      unsigned depth = f.getChunkDepth();
      ChunkPtr c = f.readChunk();
      if (chunks) chunks->push_back(c);
      steps.push_back({type.str(), depth});
    }
    return steps;
  }

  test_support::TempFolder dir_{"sonorel_riff"};
};

TEST_F(RIFFAudioFileTest, WalksLevelsAndPadBytes) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<Step> steps;
  };
  const Bytes data = chunk("data", samples({1, 2}));
  // The cases show the pad byte after the 5-byte junk skipped, LIST bodies entered after their
  // 4-byte list type, a zero-length LIST giving no children, and a chunk after the RIFF container
  // met again at depth 0.
  const Case cases[] = {
      {"odd chunk followed by another",
       riff(cat({fmtPCM(), chunk("junk", str("abcde")), data})),
       {{"RIFF", 0}, {"fmt ", 1}, {"junk", 1}, {"data", 1}}},
      {"LIST inside RIFF",
       riff(cat(
           {fmtPCM(),
            chunk("LIST", cat({str("INFO"), chunk("INAM", str("Hit\0")), chunk("ICMT", str("x"))})),
            data})),
       {{"RIFF", 0}, {"fmt ", 1}, {"LIST", 1}, {"INAM", 2}, {"ICMT", 2}, {"data", 1}}},
      {"LIST nested in a LIST",
       riff(cat({chunk("LIST", cat({str("adtl"),
                                    chunk("LIST", cat({str("INFO"), chunk("INAM", str("ab"))}))})),
                 data})),
       {{"RIFF", 0}, {"LIST", 1}, {"LIST", 2}, {"INAM", 3}, {"data", 1}}},
      {"zero-length chunks",
       riff(cat({chunk("junk", {}), fmtPCM(), chunk("LIST", {}), chunk("data", {})})),
       {{"RIFF", 0}, {"junk", 1}, {"fmt ", 1}, {"LIST", 1}, {"data", 1}}},
      {"chunk after the RIFF container",
       cat({riff(cat({fmtPCM(), data})), chunk("tail", str("zz"))}),
       {{"RIFF", 0}, {"fmt ", 1}, {"data", 1}, {"tail", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RIFFAudioFile f{ccxx::String(file("walk.wav", c.bytes))};
    f.open(ccxx::IO_READ);
    EXPECT_EQ(walk(f), c.steps);
    // Once the walk is done nothing is left to read, whatever the nesting.
    EXPECT_FALSE(f.hasMoreData());
  }
}

TEST_F(RIFFAudioFileTest, ContainerLevelEndsWithEmptyTypeAtDepthTwo) {
  RIFFAudioFile f{ccxx::String(
      file("list.wav",
           riff(cat({chunk("LIST", cat({str("INFO"), chunk("INAM", str("ab"))})), fmtPCM()}))))};
  f.open(ccxx::IO_READ);
  EXPECT_EQ(f.readChunkHeader(), "RIFF");
  EXPECT_TRUE(f.readChunk()->isContainer());
  EXPECT_EQ(f.readChunkHeader(), "LIST");
  ChunkPtr list = f.readChunk();
  EXPECT_EQ(static_cast<ListChunk&>(*list).getListType(), "INFO");
  EXPECT_EQ(f.getChunkDepth(), 2u);
  EXPECT_EQ(f.readChunkHeader(), "INAM");
  // INAM's header starts at 24: 12 for the RIFF header, 8 for the LIST header and 4 for its list
  // type.
  EXPECT_EQ(f.getCurrentChunkOffset(), 12 + 8 + 4);
  EXPECT_EQ(f.getCurrentChunkLength(), 2u);
  f.readChunk();
  // At the end of the LIST the header read returns an empty type while the depth stays 2, and
  // readChunk yields a null pointer. Only readChunkFinal drops the depth to 1, so the next header
  // is fmt.
  EXPECT_EQ(f.readChunkHeader(), "");
  EXPECT_TRUE(f.readChunk().isNull());
  f.readChunkFinal();
  EXPECT_EQ(f.getChunkDepth(), 1u);
  EXPECT_EQ(f.readChunkHeader(), "fmt ");
}

// A reader standing beyond its context's end (negative remaining) stops the walk and forgets
// the levels it had entered.
class NegativeRemainingFile : public RIFFAudioFile {
 public:
  using RIFFAudioFile::RIFFAudioFile;
  bool negative = false;

 protected:
  // Reports -1 once the flag is set, imitating a reader that stands beyond its context's end.
  ccxx::int64 getRemainingData() const override {
    return negative ? -1 : RIFFAudioFile::getRemainingData();
  }
};

TEST_F(RIFFAudioFileTest, NegativeRemainingStopsTheWalk) {
  LogCapture log;
  NegativeRemainingFile f{
      ccxx::String(file("neg.wav", riff(cat({fmtPCM(), chunk("data", samples({1}))}))))};
  f.open(ccxx::IO_READ);
  EXPECT_EQ(f.readChunkHeader(), "RIFF");
  f.readChunk();
  EXPECT_EQ(f.getChunkDepth(), 1u);
  f.negative = true;
  // With the flag set the next header read gives up: it returns an empty type, resets the depth
  // from 1 to 0, then readChunk returns null and a level-4 line is logged.
  EXPECT_EQ(f.readChunkHeader(), "");
  EXPECT_EQ(f.getChunkDepth(), 0u);
  EXPECT_TRUE(f.readChunk().isNull());
  EXPECT_TRUE(log.contains(4, "Malformed header, reading probably will be stopped"));
}

TEST_F(RIFFAudioFileTest, UnknownTypeIsAnOpaqueChunkHoldingItsBytes) {
  // zzz9 is not a known type, so readChunk returns an OpaqueChunk holding the five body bytes;
  // chunks[0] is the RIFF chunk.
  RIFFAudioFile f{ccxx::String(file("u.wav", riff(chunk("zzz9", str("hello")))))};
  f.open(ccxx::IO_READ);
  std::vector<ChunkPtr> chunks;
  walk(f, &chunks);
  ASSERT_EQ(chunks.size(), 2u);
  auto opaque = ccxx::dynamicPointerCast<OpaqueChunk>(chunks[1]);
  ASSERT_FALSE(opaque.isNull());
  EXPECT_EQ(opaque->getType(), "zzz9");
  EXPECT_EQ(opaque->getData(), ccxx::Blob("hello", 5));
}

TEST_F(RIFFAudioFileTest, OddChunkAtEndWithoutPadByteIsStillRead) {
  LogCapture log;
  // The odd 5-byte junk chunk sits after the RIFF container and is built with the builder's false
  // flag. The walk still ends with it at depth 0 holding all five bytes, and logs the legacy
  // message at level 8.
  RIFFAudioFile f{
      ccxx::String(file("legacy.wav", cat({riff(cat({fmtPCM(), chunk("data", samples({5}))})),
                                           chunk("junk", str("abcde"), false)})))};
  f.open(ccxx::IO_READ);
  std::vector<ChunkPtr> chunks;
  std::vector<Step> steps = walk(f, &chunks);
  ASSERT_EQ(steps.back(), (Step{"junk", 0}));
  EXPECT_EQ(static_cast<OpaqueChunk&>(*chunks.back()).getData(), ccxx::Blob("abcde", 5));
  EXPECT_TRUE(log.contains(8, "Might be legacy file missing pad byte."));
}

TEST_F(RIFFAudioFileTest, ResidualBytesOfAFormatChunkAreSkipped) {
  LogCapture log;
  // The fmt body carries 10 extra bytes: a 16-bit 4, then abcd, then more. The log reports 4
  // residual bytes skipped, and the sample read next shows the reader landed on the data chunk.
  RIFFAudioFile f{
      ccxx::String(file("fmt.wav", riff(cat({fmtPCM(1, cat({le16(4), str("abcd"), str("more")})),
                                             chunk("data", samples({9, 8}))}))))};
  f.open(ccxx::IO_READ);
  EXPECT_EQ(f.readAudioDataInitial().getChannels(), 1);
  ccxx::int16 v[4];
  ASSERT_EQ(f.readAudioData(v, 4), 2u);
  EXPECT_EQ(v[0], 9);
  EXPECT_TRUE(log.contains(1, "skipping 4 bytes of residual data"));
}

TEST_F(RIFFAudioFileTest, AudioIsFoundAndBoundedByTheDataChunk) {
  RIFFAudioFile f{ccxx::String(file("a.wav", riff(cat({fmtPCM(2), chunk("junk", str("abc")),
                                                       chunk("data", samples({1, -1, 2, -2, 3})),
                                                       chunk("afte", str("zzzz"))}))))};
  f.open(ccxx::IO_READ);
  const AudioFormat& format = f.readAudioDataInitial();
  EXPECT_EQ(format.getEncoding(), ENCODING_PCM16);
  EXPECT_EQ(format.getChannels(), 2);
  EXPECT_EQ(format.getSampleRate(), 8000u);
  // The audio starts at 56: 12 for the RIFF header, 24 for fmt, 12 for junk (8 header, 3 bytes, 1
  // pad byte) and 8 for the data header.
  EXPECT_EQ(f.getAudioDataOffset(), 12 + 24 + 12 + 8);
  ccxx::int16 v[16];
  // The trailing chunk's bytes are not audio.
  ASSERT_EQ(f.readAudioData(v, 16), 5u);
  EXPECT_EQ(v[4], 3);
  // After the data chunk's 5 samples, reads return 0 rather than going on into afte's bytes.
  EXPECT_EQ(f.readAudioData(v, 16), 0u);
}

TEST_F(RIFFAudioFileTest, MissingOrEmptyAudio) {
  {
    RIFFAudioFile f{ccxx::String(file("nodata.wav", riff(fmtPCM())))};
    f.open(ccxx::IO_READ);
    try {
      // Without a data chunk, readAudioDataInitial throws an IOException with exactly this text.
      f.readAudioDataInitial();
      FAIL() << "no exception";
    } catch (const IOException& e) {
      EXPECT_STREQ(e.what(), "no audio data found");
    }
  }
  RIFFAudioFile f{ccxx::String(
      file("empty.wav", riff(cat({fmtPCM(), chunk("data", {}), chunk("afte", str("zzzz"))}))))};
  f.open(ccxx::IO_READ);
  f.readAudioDataInitial();
  ccxx::int16 v[4];
  // An empty data chunk must not run on into the chunk after it.
  EXPECT_EQ(f.readAudioData(v, 4), 0u);
}

TEST_F(RIFFAudioFileTest, ChunkDataIsReadOnlyInsideBinaryChunks) {
  RIFFAudioFile f{ccxx::String(file("d.wav", riff(cat({fmtPCM(), chunk("data", str("abcdef"))}))))};
  f.open(ccxx::IO_READ);
  ccxx::uint8 buf[16];
  EXPECT_EQ(f.readChunkHeader(), "RIFF");
  f.readChunk();
  EXPECT_EQ(f.readChunkHeader(), "fmt ");
  f.readChunk();
  // Outside a binary chunk readChunkData returns 0 even with room in the buffer. Inside data,
  // reads are bounded by the chunk: 4 bytes, then only the remaining 2 although 16 were asked for.
  EXPECT_EQ(f.readChunkData(buf, sizeof buf), 0u);
  EXPECT_EQ(f.readChunkHeader(), "data");
  f.readChunk();
  EXPECT_TRUE(f.inChunkData());
  ASSERT_EQ(f.readChunkData(buf, 4), 4u);
  ASSERT_EQ(f.readChunkData(buf + 4, sizeof buf), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 6), "abcdef");
}

TEST_F(RIFFAudioFileTest, WritesLengthsAndPadBytes) {
  std::string p = path("w.wav");
  {
    RIFFAudioFile f{ccxx::String(p)};
    f.open(ccxx::IO_WRITE);
    // Writing the RIFF chunk opens a level, and writeChunkData is accepted only after the data
    // chunk has been written.
    f.writeChunk(ChunkPtr(new RIFFChunk()));
    auto fmt = ccxx::makeShared<FormatChunk>(0);
    fmt->setFormatTag(FormatChunk::FORMAT_PCM);
    f.writeChunk(fmt);
    f.writeChunk(ChunkPtr(new DataChunk()));
    EXPECT_TRUE(f.inChunkData());
    const ccxx::uint8 three[3] = {1, 2, 3};
    EXPECT_EQ(f.writeChunkData(three, 3), 3u);
    // writeChunkDataFinal ends the data, so the next writeChunkData writes nothing;
    // writeChunkFinal then brings the depth back to 0.
    f.writeChunkDataFinal();
    EXPECT_EQ(f.writeChunkData(three, 3), 0u);
    f.writeChunkFinal();
    EXPECT_EQ(f.getChunkDepth(), 0u);
  }
  // An 18-byte fmt body, all zero except the low byte of format tag 1.
  Bytes fmt_body(18, 0);
  fmt_body[0] = 1;
  // The RIFF length 42 is 4 for WAVE, 26 for fmt (8 + 18), 8 for the data header, 3 sample bytes
  // and 1 pad byte. The data chunk's own length stays 3, with the pad byte outside it.
  Bytes expected = cat({str("RIFF"), le32(4 + 26 + 8 + 3 + 1), str("WAVE"), str("fmt "), le32(18),
                        fmt_body, str("data"), le32(3), Bytes{1, 2, 3, 0}});
  EXPECT_EQ(contents(p), expected);
}

// Chunks written after the audio data keep their place, and every container is completed.
TEST_F(RIFFAudioFileTest, RoundTripsMetadataAndSamples) {
  std::string p = path("rt.wav");
  const std::vector<ccxx::int16> pcm = {0, 1, -1, 32767, -32768, 1234, -4321};
  {
    RIFFAudioFile f{ccxx::String(p)};
    f.open(ccxx::IO_WRITE);
    f.writeChunk(ChunkPtr(new RIFFChunk()));
    auto cart = ccxx::makeShared<CartChunk>();
    cart->setTitle("Morning News");
    cart->setCut("00042");
    f.writeChunk(cart);
    auto bext = ccxx::makeShared<BWFExtensionChunk>();
    bext->setDescription("Jingle");
    bext->setOriginator("Studio 2");
    f.writeChunk(bext);
    f.writeChunk(ChunkPtr(new ListChunk()));
    auto name = ccxx::makeShared<OpaqueChunk>("INAM", 0);
    name->setData(ccxx::Blob("Odd", 3));
    f.writeChunk(name);
    // Closing the LIST here puts the fmt and data chunks that writeAudioDataInitial writes at
    // depth 1 after it. afte, handed to setChunksAfterAudioData, ends up after data.
    f.writeChunkFinal();
    auto after = ccxx::makeShared<OpaqueChunk>("afte", 0);
    after->setData(ccxx::Blob("tail!", 5));
    f.setChunksAfterAudioData({after});
    f.writeAudioDataInitial(AudioFormat(ENCODING_PCM16, 1, 44100, 16, 0));
    EXPECT_EQ(f.writeAudioData(pcm.data(), pcm.size()), pcm.size());
    f.writeAudioDataFinal();
  }
  Bytes bytes = contents(p);
  ASSERT_GE(bytes.size(), 8u);
  // The RIFF length field equals the file size less its 8-byte header, which holds only if every
  // level was completed with the right lengths.
  EXPECT_EQ(le32(static_cast<ccxx::uint32>(bytes.size() - 8)),
            Bytes(bytes.begin() + 4, bytes.begin() + 8));

  RIFFAudioFile f{ccxx::String(p)};
  f.open(ccxx::IO_READ);
  std::vector<ChunkPtr> chunks;
  std::vector<Step> steps = walk(f, &chunks);
  const std::vector<Step> expected = {{"RIFF", 0}, {"cart", 1}, {"bext", 1}, {"LIST", 1},
                                      {"INAM", 2}, {"fmt ", 1}, {"data", 1}, {"afte", 1}};
  ASSERT_EQ(steps, expected);
  EXPECT_EQ(static_cast<CartChunk&>(*chunks[1]).getTitle(), "Morning News");
  EXPECT_EQ(static_cast<CartChunk&>(*chunks[1]).getCut(), "00042");
  EXPECT_EQ(static_cast<BWFExtensionChunk&>(*chunks[2]).getOriginator(), "Studio 2");
  // Odd chunks keep their real length; the pad byte follows them.
  EXPECT_EQ(static_cast<OpaqueChunk&>(*chunks[4]).getData(), ccxx::Blob("Odd", 3));
  EXPECT_EQ(static_cast<OpaqueChunk&>(*chunks[7]).getData(), ccxx::Blob("tail!", 5));
  // The last 14 bytes are afte's 8-byte header with length 5, its 5 bytes and a pad byte 0.
  EXPECT_EQ(Bytes(bytes.end() - 14, bytes.end()),
            cat({str("afte"), le32(5), str("tail!"), Bytes{0}}));
  const FormatChunk& fmt = static_cast<FormatChunk&>(*chunks[5]);
  EXPECT_EQ(fmt.getBlockAlign(), 2);
  // Mono 16-bit at 44100 Hz gives block align 2 and 44100 × 2 = 88200 bytes per second.
  EXPECT_EQ(fmt.getAvgBytesPerSec(), 88200u);

  f.readAudioDataInitial();
  std::vector<ccxx::int16> back(16);
  back.resize(f.readAudioData(back.data(), back.size()));
  EXPECT_EQ(back, pcm);
}

TEST_F(RIFFAudioFileTest, EncodedAudioRoundTripsThroughTheFormatChunk) {
  std::string p = path("mp2.wav");
  std::vector<ccxx::int16> pcm(44100 * 2);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<ccxx::int16>((i * 37) % 2000 - 1000);
  {
    RIFFAudioFile f{ccxx::String(p)};
    f.open(ccxx::IO_WRITE);
    f.writeAudioDataInitial(AudioFormat(ENCODING_MPEG1_LAYER2, 2, 44100, 16, 128000));
    size_t taken = 0;
    while (taken < pcm.size()) taken += f.writeAudioData(pcm.data() + taken, pcm.size() - taken);
    f.writeAudioDataFinal();
  }
  RIFFAudioFile f{ccxx::String(p)};
  f.open(ccxx::IO_READ);
  const AudioFormat& format = f.readAudioDataInitial();
  EXPECT_EQ(format.getEncoding(), ENCODING_MPEG1_LAYER2);
  EXPECT_EQ(format.getChannels(), 2);
  std::vector<ccxx::int16> block(4096);
  size_t total = 0;
  for (size_t n; (n = f.readAudioData(block.data(), block.size())) != 0;) total += n;
  EXPECT_GE(total, pcm.size());
  // One second of stereo input may decode to more samples; the bound allows up to four frames of
  // 1152 samples in each of the two channels beyond the input.
  EXPECT_LE(total, pcm.size() + 4 * 1152 * 2);
}

Bytes zeros(size_t n) { return Bytes(n, 0); }

// n LIST chunks, each inside the one before, around the innermost body.
Bytes nestedLists(size_t n, const Bytes& inner) {
  Bytes out = inner;
  // Each pass wraps the previous result, so all n LISTs carry list type INFO and the body given
  // first ends up innermost.
  for (size_t i = 0; i < n; ++i) out = chunk("LIST", cat({str("INFO"), out}));
  return out;
}

// One readChunkHeader() call: what it returned, the depth, and the zero run it reported.
struct HeaderRead {
  std::string type;
  unsigned depth;
  ccxx::int64 padding_offset;
  ccxx::int64 padding_length;
  bool operator==(const HeaderRead& o) const {
    return type == o.type && depth == o.depth && padding_offset == o.padding_offset &&
           padding_length == o.padding_length;
  }
};
std::ostream& operator<<(std::ostream& os, const HeaderRead& r) {
  return os << "'" << r.type << "'@" << r.depth << " zeros " << r.padding_offset << "+"
            << r.padding_length;
}

// Every header read of a full walk, the empty ones at the end of each level included.
std::vector<HeaderRead> headerReads(RIFFAudioFile& f) {
  std::vector<HeaderRead> reads;
  for (int guard = 0; guard < 1000; ++guard) {
    ccxx::String type = f.readChunkHeader();
    // The zero-run fields are read right after each header read, before readChunk or
    // readChunkFinal can change them; -1 and 0 mean no run.
    reads.push_back(
        {type.str(), f.getChunkDepth(), f.getZeroPaddingOffset(), f.getZeroPaddingLength()});
    if (type.isEmpty()) {
      if (f.getChunkDepth() == 0) break;
      f.readChunkFinal();
      continue;
    }
    f.readChunk();
  }
  return reads;
}

TEST_F(RIFFAudioFileTest, ZeroRunsAreSkippedInOneStep) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<HeaderRead> reads;
  };
  const Bytes fmt = fmtPCM();  // at offset 12, 24 bytes: the next header is at 36
  const Bytes data = chunk("data", samples({1, 2}));
  // Four zero bytes: followed by length 2 they form a real chunk of that type, not a run.
  const std::string zero_type("\0\0\0\0", 4);
  // fmt ends at 36, so runs after it start there. A run is reported by the header read that
  // follows it, or by the empty read that ends its level. The run after RIFF starts at 48 (12 + 24
  // + 12); the one inside the LIST starts at 34 (12 + 12 + 10). The odd run's RIFF pad byte is not
  // reported.
  const Case cases[] = {
      {"run between chunks",
       riff(cat({fmt, zeros(1000), data})),
       {{"RIFF", 0, -1, 0},
        {"fmt ", 1, -1, 0},
        {"data", 1, 36, 1000},
        {"", 1, -1, 0},
        {"", 0, -1, 0}}},
      {"odd run: the next header at an odd offset; the RIFF pad byte is no run",
       riff(cat({fmt, zeros(9), chunk("junk", str("ab")), data})),
       {{"RIFF", 0, -1, 0},
        {"fmt ", 1, -1, 0},
        {"junk", 1, 36, 9},
        {"data", 1, -1, 0},
        {"", 1, -1, 0},
        {"", 0, -1, 0}}},
      {"run up to the end of the level",
       riff(cat({fmt, zeros(100)})),
       {{"RIFF", 0, -1, 0}, {"fmt ", 1, -1, 0}, {"", 1, 36, 100}, {"", 0, -1, 0}}},
      {"fewer zero bytes than a header at the end of the level",
       riff(cat({fmt, zeros(6)})),
       {{"RIFF", 0, -1, 0}, {"fmt ", 1, -1, 0}, {"", 1, 36, 6}, {"", 0, -1, 0}}},
      {"run longer than a scan piece",
       riff(cat({fmt, zeros(200001), chunk("junk", str("ab")), data})),
       {{"RIFF", 0, -1, 0},
        {"fmt ", 1, -1, 0},
        {"junk", 1, 36, 200001},
        {"data", 1, -1, 0},
        {"", 1, -1, 0},
        {"", 0, -1, 0}}},
      {"zero type with a length is a chunk",
       riff(cat({fmt, str(zero_type), le32(2), str("ab"), data})),
       {{"RIFF", 0, -1, 0},
        {"fmt ", 1, -1, 0},
        {zero_type, 1, -1, 0},
        {"data", 1, -1, 0},
        {"", 1, -1, 0},
        {"", 0, -1, 0}}},
      {"zero bytes after the RIFF chunk",
       cat({riff(cat({fmt, data})), zeros(64)}),
       {{"RIFF", 0, -1, 0},
        {"fmt ", 1, -1, 0},
        {"data", 1, -1, 0},
        {"", 1, -1, 0},
        {"", 0, 48, 64}}},
      {"run inside a LIST",
       riff(chunk("LIST", cat({str("INFO"), chunk("INAM", str("ab")), zeros(10)}))),
       {{"RIFF", 0, -1, 0},
        {"LIST", 1, -1, 0},
        {"INAM", 2, -1, 0},
        {"", 2, 34, 10},
        {"", 1, -1, 0},
        {"", 0, -1, 0}}},
      {"run before stray bytes too short for a header",
       riff(cat({fmt, zeros(16), str("ab")})),
       {{"RIFF", 0, -1, 0}, {"fmt ", 1, -1, 0}, {"", 1, 36, 16}, {"", 0, -1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RIFFAudioFile f{ccxx::String(file("zeros.wav", c.bytes))};
    f.open(ccxx::IO_READ);
    EXPECT_EQ(headerReads(f), c.reads);
  }
}

TEST_F(RIFFAudioFileTest, ZeroRunIsForgottenByTheNextHeaderAndByRewind) {
  RIFFAudioFile f{ccxx::String(file(
      "z.wav",
      riff(cat({fmtPCM(), zeros(20), chunk("data", samples({7})), chunk("junk", str("ab"))}))))};
  f.open(ccxx::IO_READ);
  EXPECT_EQ(f.getZeroPaddingOffset(), -1);
  EXPECT_EQ(f.readChunkHeader(), "RIFF");
  f.readChunk();
  EXPECT_EQ(f.readChunkHeader(), "fmt ");
  // Calling readChunkHeader again without readChunk skips fmt's body. The 20 zeros at 36 are
  // reported with data, whose header therefore sits at 56.
  EXPECT_EQ(f.readChunkHeader(), "data");
  EXPECT_EQ(f.getZeroPaddingOffset(), 36);
  EXPECT_EQ(f.getZeroPaddingLength(), 20);
  EXPECT_EQ(f.getCurrentChunkOffset(), 56);
  EXPECT_EQ(f.readChunkHeader(), "junk");
  // The next header read clears the run record.
  EXPECT_EQ(f.getZeroPaddingOffset(), -1);
  EXPECT_EQ(f.getZeroPaddingLength(), 0);

  EXPECT_EQ(f.readChunkHeader(), "");
  f.readChunkFinal();
  EXPECT_EQ(f.readChunkHeader(), "");
  // The empty read at depth 0, after readChunkFinal leaves the RIFF level, reports no run.
  EXPECT_EQ(f.getZeroPaddingLength(), 0);
  // The audio is found past the run, and the run is not audio.
  EXPECT_EQ(f.readAudioDataInitial().getChannels(), 1);
  // Searching for audio passes the run again, so its 20 bytes are recorded. rewind clears the
  // record, and the next search still yields only the one sample 7.
  EXPECT_EQ(f.getZeroPaddingLength(), 20);
  f.rewind();
  EXPECT_EQ(f.getZeroPaddingOffset(), -1);
  EXPECT_EQ(f.getZeroPaddingLength(), 0);
  f.readAudioDataInitial();
  ccxx::int16 v[4];
  ASSERT_EQ(f.readAudioData(v, 4), 1u);
  EXPECT_EQ(v[0], 7);
}

TEST_F(RIFFAudioFileTest, NestingDeeperThanTheLimitIsRefusedAndSkipped) {
  // The limit counts levels entered. With 62 outer LISTs, the innermost LIST is met at depth 63
  // and entered, so INAM is read at 64. With 63, it is met at 64 and entering it would pass the
  // limit: readChunk throws, the depth stays 64, and junk follows at that depth.
  static_assert(RIFFAudioFile::MAX_CHUNK_DEPTH == 64, "the cases below count to 64");
  struct Case {
    const char* name;
    // LIST chunks around the innermost one, which holds an INAM and is followed by a junk chunk.
    size_t outer_lists;
    std::vector<Step> innermost;
    bool refused;
  };
  const Case cases[] = {
      {"the RIFF chunk and 63 LIST chunks", 62, {{"LIST", 63}, {"INAM", 64}, {"junk", 63}}, false},
      {"one level more", 63, {{"!LIST", 64}, {"junk", 64}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The innermost LIST holds INAM and is followed by junk, both inside the outer lists.
    Bytes inner = cat({nestedLists(1, chunk("INAM", str("ab"))), chunk("junk", str("xy"))});
    RIFFAudioFile f{ccxx::String(file(
        "deep.wav", riff(cat({nestedLists(c.outer_lists, inner), chunk("data", samples({1}))}))))};
    f.open(ccxx::IO_READ);
    std::vector<Step> steps;
    std::vector<std::string> errors;
    for (int guard = 0; guard < 1000; ++guard) {
      ccxx::String type = f.readChunkHeader();
      if (type.isEmpty()) {
        if (f.getChunkDepth() == 0) break;
        f.readChunkFinal();
        continue;
      }
      unsigned depth = f.getChunkDepth();
      try {
        f.readChunk();
        steps.push_back({type.str(), depth});
      } catch (const IOException& e) {
        steps.push_back({"!" + type.str(), depth});
        errors.push_back(e.what());
        EXPECT_EQ(f.getChunkDepth(), RIFFAudioFile::MAX_CHUNK_DEPTH);
      }
    }
    std::vector<Step> expected = {{"RIFF", 0}};
    for (unsigned d = 1; d <= c.outer_lists; ++d) expected.push_back({"LIST", d});
    expected.insert(expected.end(), c.innermost.begin(), c.innermost.end());
    // After the nested branch the walk climbs back to depth 1 for data.
    expected.push_back({"data", 1});
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(errors, c.refused ? std::vector<std::string>{"chunks nested deeper than 64 levels"}
                                : std::vector<std::string>{});
  }
}

// Ten thousand nested LIST chunks: the walk stays within the limit and ends.
TEST_F(RIFFAudioFileTest, TenThousandNestedListsEndTheirBranchOnce) {
  // The walk enters the 63 LISTs met at depths 1 to 63, refuses the one met at 64 and skips the
  // rest of the branch. It then resumes with data, which still yields its one sample 3.
  RIFFAudioFile f{ccxx::String(file(
      "deeper.wav", riff(cat({fmtPCM(), nestedLists(10000, {}), chunk("data", samples({3}))}))))};
  f.open(ccxx::IO_READ);
  unsigned deepest = 0;
  int refused = 0;
  std::vector<std::string> top;
  for (int guard = 0; guard < 1000; ++guard) {
    ccxx::String type = f.readChunkHeader();
    if (type.isEmpty()) {
      if (f.getChunkDepth() == 0) break;
      f.readChunkFinal();
      continue;
    }
    // Only top-level children are collected, showing that the skipped branch leaves a single LIST
    // between fmt and data.
    if (f.getChunkDepth() == 1) top.push_back(type.str());
    try {
      f.readChunk();
    } catch (const IOException&) {
      ++refused;
    }
    deepest = std::max(deepest, f.getChunkDepth());
  }
  EXPECT_EQ(deepest, RIFFAudioFile::MAX_CHUNK_DEPTH);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(top, (std::vector<std::string>{"fmt ", "LIST", "data"}));
  f.readAudioDataInitial();
  ccxx::int16 v[2];
  ASSERT_EQ(f.readAudioData(v, 2), 1u);
  EXPECT_EQ(v[0], 3);
}

TEST_F(RIFFAudioFileTest, UnsupportedWriteFormatIsRefused) {
  RIFFAudioFile f{ccxx::String(path("bad.wav"))};
  f.open(ccxx::IO_WRITE);
  try {
    // writeAudioDataInitial refuses ENCODING_UNKNOWN with an IOException carrying this text.
    f.writeAudioDataInitial(AudioFormat(ENCODING_UNKNOWN, 1, 8000, 16, 0));
    FAIL() << "no exception";
  } catch (const IOException& e) {
    EXPECT_STREQ(e.what(), "unsupported format");
  }
}

}  // namespace
}  // namespace sonorel
