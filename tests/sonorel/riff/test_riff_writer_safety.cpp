// The RIFF writer when things go wrong or are odd: a chunk whose write throws, writes on a file
// open for reading, odd lengths, and the fmt and fact chunks of compressed audio.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ccxx/exception.h"
#include "sonorel/broadcast/av10_chunk.h"
#include "sonorel/riff/data_chunk.h"
#include "sonorel/riff/fact_chunk.h"
#include "sonorel/riff/format_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/mpeg1_format_extension.h"
#include "sonorel/riff/mpeg1_layer3_format_extension.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/riff/riff_audio_file.h"
#include "sonorel/riff/riff_chunk.h"
#include "support/bytes.h"
#include "support/temp_folder.h"

namespace {

using namespace sonorel;
using Bytes = std::vector<ccxx::uint8>;

// Gives the bytes of a file as Bytes, so that whole files written in two ways can be compared byte
// for byte below.
const auto& contents = test_support::readBytes;

class RIFFWriterSafetyTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_.file(name); }

  test_support::TempFolder dir_{"sonorel_writer_safety"};
};

// Builds an opaque chunk of the given type whose body is exactly the bytes of data. A three-byte
// body like "abc" makes the chunk odd in length, so a pad byte must follow it.
ChunkPtr opaque(const char* type, const std::string& data) {
  auto chunk = ccxx::makeShared<OpaqueChunk>(type, 0);
  chunk->setData(ccxx::Blob(data.data(), data.size()));
  return chunk;
}

// A chunk that fails half way through its body, as a payload too long for its field does.
class FailingChunk : public Chunk {
 public:
  FailingChunk() : Chunk(ccxx::String("fail"), 0) {}
  void read(ccxx::DataReader&) override {}
  // Opens a nested context and writes four body bytes before throwing. The file is left with a
  // half-written chunk and a context still pushed, and writeChunk must drop both before the next
  // chunk is written.
  void write(ccxx::DataWriter& writer) override {
    writer.pushContext();
    writer << ccxx::uint32{0xDEADBEEF};
    throw ccxx::IOException("no room for this");
  }
  void dump(std::ostream&, unsigned) const override {}
};

TEST_F(RIFFWriterSafetyTest, AChunkThatFailsToWriteLeavesNothingBehind) {
  const std::string written = path("written.wav");
  const std::string reference = path("reference.wav");
  auto av10 = ccxx::makeShared<AV10Chunk>();
  // A codes string of 70000 characters, long enough that writing this chunk throws IOException, as
  // the EXPECT_THROW below requires.
  av10->setCodes(ccxx::String(std::string(70000, 'x')));
  const std::vector<ChunkPtr> failing = {ChunkPtr(new FailingChunk()), av10};
  for (const ChunkPtr& bad : failing) {
    SCOPED_TRACE(bad->getType().str());
    // Both files get the same calls, except that only written is offered the failing chunk.
    for (const std::string& p : {written, reference}) {
      RIFFAudioFile f{ccxx::String(p)};
      f.open(ccxx::IO_WRITE);
      f.writeChunk(ChunkPtr(new RIFFChunk()));
      f.writeChunk(opaque("odd1", "abc"));
      if (p == written) {
        EXPECT_THROW(f.writeChunk(bad), ccxx::IOException);
        // Depth 1 means only the RIFF chunk is still open, so the failed chunk left no level
        // behind.
        EXPECT_EQ(f.getChunkDepth(), 1u);
      }
      f.writeChunk(opaque("next", "xy"));
      f.writeAudioDataInitial(AudioFormat(ENCODING_PCM16, 1, 8000, 16, 0));
      const ccxx::int16 pcm[3] = {1, 2, 3};
      f.writeAudioData(pcm, 3);
      // Closes the data chunk and the RIFF chunk with it, since no other call here closes RIFF.
      f.writeAudioDataFinal();
    }
    // Going on after the failure gives the file that never had the failed chunk.
    EXPECT_EQ(contents(written), contents(reference));
  }
}

TEST_F(RIFFWriterSafetyTest, WritingToAFileOpenForReadingThrowsAndChangesNothing) {
  const std::string p = path("read_only.wav");
  {
    RIFFAudioFile f{ccxx::String(p)};
    f.open(ccxx::IO_WRITE);
    f.writeAudioDataInitial(AudioFormat(ENCODING_PCM16, 1, 8000, 16, 0));
    const ccxx::int16 pcm[2] = {5, 6};
    f.writeAudioData(pcm, 2);
    f.writeAudioDataFinal();
  }
  const Bytes before = contents(p);
  {
    RIFFAudioFile f{ccxx::String(p)};
    f.open(ccxx::IO_READ);
    const ccxx::uint8 byte = 1;
    const ccxx::int16 value = 1;
    struct Call {
      const char* name;
      std::function<void()> call;
    };
    // One entry for each write-side call that is checked. They run in this order on the same
    // reading file, and each must throw by itself.
    const std::vector<Call> calls = {
        {"writeChunk", [&] { f.writeChunk(opaque("junk", "zz")); }},
        {"writeChunkData", [&] { f.writeChunkData(&byte, 1); }},
        {"writeChunkDataFinal", [&] { f.writeChunkDataFinal(); }},
        {"writeChunkFinal", [&] { f.writeChunkFinal(); }},
        {"writeRawBytes", [&] { f.writeRawBytes(&byte, 1); }},
        {"writeAudioDataInitial",
         [&] { f.writeAudioDataInitial(AudioFormat(ENCODING_PCM16, 1, 8000, 16, 0)); }},
        {"writeAudioData", [&] { f.writeAudioData(&value, 1); }},
        {"writeAudioDataFinal", [&] { f.writeAudioDataFinal(); }},
    };
    for (const Call& c : calls) {
      SCOPED_TRACE(c.name);
      try {
        c.call();
        // Reached only if the call returned normally, which counts as a failure.
        ADD_FAILURE() << "no exception";
      } catch (const ccxx::IOException& e) {
        EXPECT_NE(std::string(e.what()), "");
      }
    }
  }
  // No byte of the file changed during the eight failed calls.
  EXPECT_EQ(contents(p), before);
}

TEST_F(RIFFWriterSafetyTest, TheOddDataChunksPadByteIsNeverAudio) {
  const std::string p = path("odd_data.wav");
  {
    // Three bytes of 16-bit audio: one sample and a stray byte, then a pad byte of 0x7F.
    std::ofstream out(p, std::ios::binary);
    // A hand-built file whose data chunk claims 3 bytes. That is an odd length, so a pad byte
    // comes before the zero-length next chunk.
    const unsigned char bytes[] = {'R',  'I',  'F', 'F', 48,   0,    0, 0, 'W',  'A',  'V',  'E',
                                   'f',  'm',  't', ' ', 16,   0,    0, 0, 1,    0,    1,    0,
                                   0x40, 0x1F, 0,   0,   0x80, 0x3E, 0, 0, 2,    0,    16,   0,
                                   'd',  'a',  't', 'a', 3,    0,    0, 0, 0x34, 0x12, 0x56, 0x7F,
                                   'n',  'e',  'x', 't', 0,    0,    0, 0};
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  RIFFAudioFile f{ccxx::String(p)};
  f.open(ccxx::IO_READ);
  f.readAudioDataInitial();
  ccxx::int16 values[8] = {};
  // Three bytes hold one whole 16-bit sample. The stray third byte and the pad byte must not make
  // a second sample.
  EXPECT_EQ(f.readAudioData(values, 8), 1u);
  // The bytes 0x34 then 0x12, read little-endian, give 0x1234.
  EXPECT_EQ(values[0], 0x1234);
  EXPECT_EQ(f.readAudioData(values, 8), 0u);
  // The chunk after the data is found where it stands, behind the pad byte.
  f.rewind();
  std::vector<std::string> types;
  for (ccxx::String type = f.readChunkHeader(); !type.isEmpty(); type = f.readChunkHeader()) {
    types.push_back(type.str());
    ChunkPtr chunk = f.readChunk();
    if (type == "data") {
      ccxx::uint8 raw[8];
      // Only the 3 body bytes come back, though raw has room for 8, because the pad byte is not
      // part of the body.
      EXPECT_EQ(f.readChunkData(raw, sizeof raw), 3u);
    }
  }
  EXPECT_EQ(types, (std::vector<std::string>{"RIFF", "fmt ", "data", "next"}));
}

// What peers need to read MPEG audio in WAV: its real byte rate, a filled extension and the
// number of sample frames.
TEST_F(RIFFWriterSafetyTest, CompressedAudioIsDescribedForPeers) {
  struct Case {
    Encoding encoding;
    ccxx::uint16 tag;
    ccxx::uint16 block_align;
  };
  const Case cases[] = {{ENCODING_MPEG1_LAYER2, FormatChunk::FORMAT_MPEG, 523},
                        {ENCODING_MPEG1_LAYER3, FormatChunk::FORMAT_MPEG_LAYER3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::string p = path("mpeg.wav");
    // 160000 bits per second, which fmt must report as 160000 / 8 = 20000 bytes per second, as
    // checked below.
    const AudioFormat format(c.encoding, 2, 44100, 16, 160000);
    {
      RIFFAudioFile f{ccxx::String(p)};
      f.open(ccxx::IO_WRITE);
      f.writeAudioDataInitial(format);
      // One second of silent stereo: 44100 frames of 2 samples each.
      std::vector<ccxx::int16> pcm(44100 * 2, 0);
      // writeAudioData returns how many samples it took, so the loop passes on the rest until all
      // 88200 are taken.
      size_t taken = 0;
      while (taken < pcm.size()) taken += f.writeAudioData(pcm.data() + taken, pcm.size() - taken);
      f.writeAudioDataFinal();
    }
    RIFFAudioFile f{ccxx::String(p)};
    f.open(ccxx::IO_READ);
    std::vector<ChunkPtr> chunks;
    for (ccxx::String type = f.readChunkHeader(); !type.isEmpty(); type = f.readChunkHeader())
      chunks.push_back(f.readChunk());
    // The top-level walk yields the RIFF chunk first, so fmt is at index 1 and fact is at index 2.
    ASSERT_EQ(chunks.size(), 4u);
    auto* fmt = dynamic_cast<FormatChunk*>(chunks[1].get());
    auto* fact = dynamic_cast<FactChunk*>(chunks[2].get());
    ASSERT_TRUE(fmt && fact);
    EXPECT_EQ(fmt->getFormatTag(), c.tag);
    EXPECT_EQ(fmt->getAvgBytesPerSec(), 20000u);
    EXPECT_EQ(fmt->getBlockAlign(), c.block_align);
    // fact counts sample frames, so one second at 44100 Hz gives 44100, not the 88200 samples
    // written.
    EXPECT_EQ(fact->getSampleCount(), 44100u);
    // The tag decides the extension: layer 2 must give an MPEG1FormatExtension, and the other case
    // must give the layer 3 one.
    if (auto* ext = dynamic_cast<MPEG1FormatExtension*>(fmt->getExtension())) {
      EXPECT_EQ(ext->getLayer(), MPEG1FormatExtension::LAYER_2);
      EXPECT_EQ(ext->getBitRate(), 160000u);
      EXPECT_EQ(ext->getMode(), MPEG1FormatExtension::MODE_STEREO);
      EXPECT_TRUE(ext->getIsIDBit1());
    } else {
      auto* l3 = dynamic_cast<MPEG1Layer3FormatExtension*>(fmt->getExtension());
      ASSERT_NE(l3, nullptr);
      EXPECT_EQ(l3->getBlockSize(), 522);
      EXPECT_EQ(l3->getFramesPerBlock(), 1);
    }
  }
}

}  // namespace

namespace {

// Reads a little-endian uint32. The top byte is cast before the shift by 24, because an int
// shifted that far overflows for bytes of 0x80 and above.
ccxx::uint32 le32At(const Bytes& b, size_t at) {
  return static_cast<ccxx::uint32>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                   static_cast<ccxx::uint32>(b[at + 3]) << 24);
}

// A file left open in the middle of writing is completed when it is closed or destroyed: the same
// bytes as a file finished by hand.
TEST_F(RIFFWriterSafetyTest, ClosingEarlyCompletesEveryLength) {
  struct Case {
    const char* name;
    bool audio;
    // When true, the early file is never closed by hand, and only its destructor at the end of the
    // iteration completes it.
    bool destroy_only;
  };
  const Case cases[] = {{"containers open, close()", false, false},
                        {"containers open, destructor", false, true},
                        {"audio open, close()", true, false},
                        {"audio open, destructor", true, true}};
  const ccxx::int16 pcm[3] = {1, -2, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string early = path("early.wav");
    const std::string finished = path("finished.wav");
    // Each f is destroyed at the end of its iteration, so both files are complete before they are
    // compared.
    for (const std::string& p : {early, finished}) {
      RIFFAudioFile f{ccxx::String(p)};
      f.open(ccxx::IO_WRITE);
      f.writeChunk(ChunkPtr(new RIFFChunk()));
      f.writeChunk(ChunkPtr(new ListChunk()));
      f.writeChunk(opaque("INAM", "abc"));
      if (c.audio) {
        // Closes the LIST so that the audio goes into RIFF rather than into LIST. INAM is a plain
        // chunk and is already complete.
        f.writeChunkFinal();
        f.writeAudioDataInitial(AudioFormat(ENCODING_PCM16, 1, 8000, 16, 0));
        f.writeAudioData(pcm, 3);
      }
      if (p == finished) {
        if (c.audio) {
          f.writeAudioDataFinal();
        } else {
          // These close LIST and then RIFF, innermost first.
          f.writeChunkFinal();
          f.writeChunkFinal();
        }
      } else if (!c.destroy_only) {
        f.close();
      }
    }
    const Bytes bytes = contents(early);
    EXPECT_EQ(bytes, contents(finished));
    ASSERT_GE(bytes.size(), 8u);
    // The RIFF length at byte 4 must count everything after the 8-byte RIFF header.
    EXPECT_EQ(le32At(bytes, 4), bytes.size() - 8);
  }
}

}  // namespace
