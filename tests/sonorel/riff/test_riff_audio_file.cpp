// RIFFAudioFile: the chunk walker, the writer and the AudioFile hooks, on files built in code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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
#include "support/log_capture.h"

namespace sonorel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<ccxx::uint8>;
using ccxx::IOException;

Bytes str(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes le16(unsigned v) { return {static_cast<ccxx::uint8>(v), static_cast<ccxx::uint8>(v >> 8)}; }
Bytes le32(ccxx::uint32 v) {
  return {static_cast<ccxx::uint8>(v), static_cast<ccxx::uint8>(v >> 8),
          static_cast<ccxx::uint8>(v >> 16), static_cast<ccxx::uint8>(v >> 24)};
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// A chunk with its header; pad adds the zero byte after an odd body.
Bytes chunk(const std::string& type, const Bytes& body, bool pad = true) {
  Bytes out = cat({str(type), le32(static_cast<ccxx::uint32>(body.size())), body});
  if (pad && body.size() % 2) out.push_back(0);
  return out;
}
Bytes riff(const Bytes& body) { return chunk("RIFF", cat({str("WAVE"), body})); }
// 16-bit PCM, mono, 8 kHz; extra bytes make the body longer than the fields.
Bytes fmtPCM(unsigned channels = 1, const Bytes& extra = {}) {
  return chunk("fmt ", cat({le16(1), le16(channels), le32(8000), le32(16000 * channels),
                            le16(2 * channels), le16(16), extra}));
}
Bytes samples(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) {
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
std::ostream& operator<<(std::ostream& os, const Step& s) { return os << s.type << "@" << s.depth; }

class RIFFAudioFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs of the same test (two build trees) apart.
    dir_ = fs::temp_directory_path() /
           ("sonorel_riff_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::string file(const std::string& name, const Bytes& bytes) {
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path(name);
  }

  static Bytes contents(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Walks every level; chunks is filled with what readChunk returned, in file order.
  static std::vector<Step> walk(RIFFAudioFile& f, std::vector<ChunkPtr>* chunks = nullptr) {
    std::vector<Step> steps;
    for (int guard = 0; guard < 1000; ++guard) {
      ccxx::String type = f.readChunkHeader();
      if (type.isEmpty()) {
        if (f.getChunkDepth() == 0) break;
        f.readChunkFinal();
        continue;
      }
      unsigned depth = f.getChunkDepth();
      ChunkPtr c = f.readChunk();
      if (chunks) chunks->push_back(c);
      steps.push_back({type.str(), depth});
    }
    return steps;
  }

  fs::path dir_;
};

TEST_F(RIFFAudioFileTest, WalksLevelsAndPadBytes) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<Step> steps;
  };
  const Bytes data = chunk("data", samples({1, 2}));
  const Case cases[] = {
      {"odd chunk followed by another", riff(cat({fmtPCM(), chunk("junk", str("abcde")), data})),
       {{"RIFF", 0}, {"fmt ", 1}, {"junk", 1}, {"data", 1}}},
      {"LIST inside RIFF", riff(cat({fmtPCM(), chunk("LIST", cat({str("INFO"), chunk("INAM", str("Hit\0")), chunk("ICMT", str("x"))})), data})),
       {{"RIFF", 0}, {"fmt ", 1}, {"LIST", 1}, {"INAM", 2}, {"ICMT", 2}, {"data", 1}}},
      {"LIST nested in a LIST", riff(cat({chunk("LIST", cat({str("adtl"), chunk("LIST", cat({str("INFO"), chunk("INAM", str("ab"))}))})), data})),
       {{"RIFF", 0}, {"LIST", 1}, {"LIST", 2}, {"INAM", 3}, {"data", 1}}},
      {"zero-length chunks", riff(cat({chunk("junk", {}), fmtPCM(), chunk("LIST", {}), chunk("data", {})})),
       {{"RIFF", 0}, {"junk", 1}, {"fmt ", 1}, {"LIST", 1}, {"data", 1}}},
      {"chunk after the RIFF container", cat({riff(cat({fmtPCM(), data})), chunk("tail", str("zz"))}),
       {{"RIFF", 0}, {"fmt ", 1}, {"data", 1}, {"tail", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RIFFAudioFile f{ccxx::String(file("walk.wav", c.bytes))};
    f.open(ccxx::IO_READ);
    EXPECT_EQ(walk(f), c.steps);
    EXPECT_FALSE(f.hasMoreData());
  }
}

TEST_F(RIFFAudioFileTest, ContainerLevelEndsWithEmptyTypeAtDepthTwo) {
  RIFFAudioFile f{ccxx::String(file("list.wav",
      riff(cat({chunk("LIST", cat({str("INFO"), chunk("INAM", str("ab"))})), fmtPCM()}))))};
  f.open(ccxx::IO_READ);
  EXPECT_EQ(f.readChunkHeader(), "RIFF");
  EXPECT_TRUE(f.readChunk()->isContainer());
  EXPECT_EQ(f.readChunkHeader(), "LIST");
  ChunkPtr list = f.readChunk();
  EXPECT_EQ(static_cast<ListChunk&>(*list).getListType(), "INFO");
  EXPECT_EQ(f.getChunkDepth(), 2u);
  EXPECT_EQ(f.readChunkHeader(), "INAM");
  EXPECT_EQ(f.getCurrentChunkOffset(), 12 + 8 + 4);
  EXPECT_EQ(f.getCurrentChunkLength(), 2u);
  f.readChunk();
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
  ccxx::int64 getRemainingData() const override {
    return negative ? -1 : RIFFAudioFile::getRemainingData();
  }
};

TEST_F(RIFFAudioFileTest, NegativeRemainingStopsTheWalk) {
  LogCapture log;
  NegativeRemainingFile f{ccxx::String(file("neg.wav", riff(cat({fmtPCM(), chunk("data", samples({1}))}))))};
  f.open(ccxx::IO_READ);
  EXPECT_EQ(f.readChunkHeader(), "RIFF");
  f.readChunk();
  EXPECT_EQ(f.getChunkDepth(), 1u);
  f.negative = true;
  EXPECT_EQ(f.readChunkHeader(), "");
  EXPECT_EQ(f.getChunkDepth(), 0u);
  EXPECT_TRUE(f.readChunk().isNull());
  EXPECT_TRUE(log.contains(4, "Malformed header, reading probably will be stopped"));
}

TEST_F(RIFFAudioFileTest, UnknownTypeIsAnOpaqueChunkHoldingItsBytes) {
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
  RIFFAudioFile f{ccxx::String(file("legacy.wav",
      cat({riff(cat({fmtPCM(), chunk("data", samples({5}))})), chunk("junk", str("abcde"), false)})))};
  f.open(ccxx::IO_READ);
  std::vector<ChunkPtr> chunks;
  std::vector<Step> steps = walk(f, &chunks);
  ASSERT_EQ(steps.back(), (Step{"junk", 0}));
  EXPECT_EQ(static_cast<OpaqueChunk&>(*chunks.back()).getData(), ccxx::Blob("abcde", 5));
  EXPECT_TRUE(log.contains(8, "Might be legacy file missing pad byte."));
}

TEST_F(RIFFAudioFileTest, ResidualBytesOfAFormatChunkAreSkipped) {
  LogCapture log;
  RIFFAudioFile f{ccxx::String(file("fmt.wav",
      riff(cat({fmtPCM(1, cat({le16(4), str("abcd"), str("more")})), chunk("data", samples({9, 8}))}))))};
  f.open(ccxx::IO_READ);
  EXPECT_EQ(f.readAudioDataInitial().getChannels(), 1);
  ccxx::int16 v[4];
  ASSERT_EQ(f.readAudioData(v, 4), 2u);
  EXPECT_EQ(v[0], 9);
  EXPECT_TRUE(log.contains(1, "skipping 4 bytes of residual data"));
}

TEST_F(RIFFAudioFileTest, AudioIsFoundAndBoundedByTheDataChunk) {
  RIFFAudioFile f{ccxx::String(file("a.wav",
      riff(cat({fmtPCM(2), chunk("junk", str("abc")), chunk("data", samples({1, -1, 2, -2, 3})),
                chunk("afte", str("zzzz"))}))))};
  f.open(ccxx::IO_READ);
  const AudioFormat& format = f.readAudioDataInitial();
  EXPECT_EQ(format.getEncoding(), ENCODING_PCM16);
  EXPECT_EQ(format.getChannels(), 2);
  EXPECT_EQ(format.getSampleRate(), 8000u);
  EXPECT_EQ(f.getAudioDataOffset(), 12 + 24 + 12 + 8);
  ccxx::int16 v[16];
  // The trailing chunk's bytes are not audio.
  ASSERT_EQ(f.readAudioData(v, 16), 5u);
  EXPECT_EQ(v[4], 3);
  EXPECT_EQ(f.readAudioData(v, 16), 0u);
}

TEST_F(RIFFAudioFileTest, MissingOrEmptyAudio) {
  {
    RIFFAudioFile f{ccxx::String(file("nodata.wav", riff(fmtPCM())))};
    f.open(ccxx::IO_READ);
    try {
      f.readAudioDataInitial();
      FAIL() << "no exception";
    } catch (const IOException& e) {
      EXPECT_STREQ(e.what(), "no audio data found");
    }
  }
  RIFFAudioFile f{ccxx::String(file("empty.wav", riff(cat({fmtPCM(), chunk("data", {}), chunk("afte", str("zzzz"))}))))};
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
    f.writeChunk(ChunkPtr(new RIFFChunk()));
    auto fmt = ccxx::makeShared<FormatChunk>(0);
    fmt->setFormatTag(FormatChunk::FORMAT_PCM);
    f.writeChunk(fmt);
    f.writeChunk(ChunkPtr(new DataChunk()));
    EXPECT_TRUE(f.inChunkData());
    const ccxx::uint8 three[3] = {1, 2, 3};
    EXPECT_EQ(f.writeChunkData(three, 3), 3u);
    f.writeChunkDataFinal();
    EXPECT_EQ(f.writeChunkData(three, 3), 0u);
    f.writeChunkFinal();
    EXPECT_EQ(f.getChunkDepth(), 0u);
  }
  Bytes fmt_body(18, 0);
  fmt_body[0] = 1;
  Bytes expected = cat({str("RIFF"), le32(4 + 26 + 8 + 3 + 1), str("WAVE"), str("fmt "), le32(18), fmt_body,
                        str("data"), le32(3), Bytes{1, 2, 3, 0}});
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
  EXPECT_EQ(le32(static_cast<ccxx::uint32>(bytes.size() - 8)), Bytes(bytes.begin() + 4, bytes.begin() + 8));

  RIFFAudioFile f{ccxx::String(p)};
  f.open(ccxx::IO_READ);
  std::vector<ChunkPtr> chunks;
  std::vector<Step> steps = walk(f, &chunks);
  const std::vector<Step> expected = {{"RIFF", 0}, {"cart", 1}, {"bext", 1}, {"LIST", 1}, {"INAM", 2},
                                      {"fmt ", 1}, {"data", 1}, {"afte", 1}};
  ASSERT_EQ(steps, expected);
  EXPECT_EQ(static_cast<CartChunk&>(*chunks[1]).getTitle(), "Morning News");
  EXPECT_EQ(static_cast<CartChunk&>(*chunks[1]).getCut(), "00042");
  EXPECT_EQ(static_cast<BWFExtensionChunk&>(*chunks[2]).getOriginator(), "Studio 2");
  // Odd chunks keep their real length; the pad byte follows them.
  EXPECT_EQ(static_cast<OpaqueChunk&>(*chunks[4]).getData(), ccxx::Blob("Odd", 3));
  EXPECT_EQ(static_cast<OpaqueChunk&>(*chunks[7]).getData(), ccxx::Blob("tail!", 5));
  EXPECT_EQ(Bytes(bytes.end() - 14, bytes.end()), cat({str("afte"), le32(5), str("tail!"), Bytes{0}}));
  const FormatChunk& fmt = static_cast<FormatChunk&>(*chunks[5]);
  EXPECT_EQ(fmt.getBlockAlign(), 2);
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
  EXPECT_LE(total, pcm.size() + 4 * 1152 * 2);
}

TEST_F(RIFFAudioFileTest, UnsupportedWriteFormatIsRefused) {
  RIFFAudioFile f{ccxx::String(path("bad.wav"))};
  f.open(ccxx::IO_WRITE);
  try {
    f.writeAudioDataInitial(AudioFormat(ENCODING_UNKNOWN, 1, 8000, 16, 0));
    FAIL() << "no exception";
  } catch (const IOException& e) {
    EXPECT_STREQ(e.what(), "unsupported format");
  }
}

}  // namespace
}  // namespace sonorel
