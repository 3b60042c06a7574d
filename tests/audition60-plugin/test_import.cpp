/*
 * Feeds crafted WAV files to the plug-in's import path through HostSimulator and checks the format
 * it reports, the chunks it offers and the bytes its reads return. WavImage builds each file from
 * chunks, including damaged ones with oversized sizes, odd lengths, missing pad bytes and trailing
 * junk. importFile runs the whole import in one call, while some tests step through open,
 * getFormat, readMeta, readRaw and close by hand. The binary scot record never reaches the host as
 * itself: it is offered as a _PMX chunk holding an XMP packet, which can be read once. Chunk walks
 * are checked through the "Walk Riff: " log lines.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plugin_fixture.h"

using sonorel::amio::HostSimulator;
using sonorel::amio::WavImage;

namespace {
// Host type texts expected on the offered chunks: the first marks the XMP packet, the second the
// fmt chunk.
const char* XMP_TYPE = "0D2AE778-D75A-41EA-8B43-55E42F73BA5B";
const char* FORMAT_TYPE = "D3F80001-8DFA-4E93-B85C-B94A96522E45";

// A record with a 1.00 s cue-in and an EOM 2.0 s after it. Its rate word 441 matches the 44.1 kHz
// fmt it is used with.
WavImage::ScotValues scotValues() {
  WavImage::ScotValues v;
  v.attributes = 0x80;
  v.title = "Morning Show";
  v.artist = "The Hosts";
  v.start_seconds = 1;
  v.start_hundredths = 0;
  v.rate_word = 441;
  v.eom_tenths = 20;
  v.intro = "01";
  return v;
}

// Each byte is i * 7 + 3, truncated to char, so neighbouring offsets differ and a read from the
// wrong place shows up.
std::string samples(std::size_t bytes) {
  std::string data(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<char>(i * 7 + 3);
  return data;
}

// The scot chunk stands after the data chunk, so finding it requires walking past the samples.
std::string fmtDataScot() {
  return WavImage::riff({WavImage::chunk("fmt ", WavImage::fmtBody(2, 44100, 16)),
                         WavImage::chunk("data", samples(4000)),
                         WavImage::chunk("scot", WavImage::scotBody(scotValues()))});
}
}  // namespace

TEST_F(PluginTest, ScotChunkIsOfferedAsAnXmpPrivateChunk) {
  HostSimulator::Import imported = host().importFile(writeFixture("show.wav", fmtDataScot()));
  EXPECT_EQ(imported.open_result, AMIO_OK);
  EXPECT_EQ(imported.format_name, "Calvantis Format");
  EXPECT_EQ(imported.file_value, 25);
  EXPECT_EQ(imported.channels, 2);
  EXPECT_EQ(imported.sample_rate, 44100);
  EXPECT_EQ(imported.sample_type, AMIO_SAMPLE_16);
  // 4000 data bytes / (2 channels * 2 bytes) = 1000 frames.
  EXPECT_EQ(imported.frames, 1000);
  EXPECT_EQ(imported.note, "PRIVATE DATA TIME");
  // Only two chunks are offered: fmt, and the scot record renamed _PMX. The data chunk is not
  // among them.
  ASSERT_EQ(imported.chunks.size(), 2u);
  EXPECT_EQ(imported.chunks[0].name, "fmt ");
  EXPECT_EQ(imported.chunks[0].size, 16u);
  EXPECT_EQ(imported.chunks[0].host_type, FORMAT_TYPE);
  EXPECT_EQ(imported.chunks[0].hint, 0.0f);
  EXPECT_EQ(imported.chunks[1].name, "_PMX");
  EXPECT_EQ(imported.chunks[1].host_type, XMP_TYPE);
  EXPECT_EQ(imported.chunks[1].hint, 1.0f);
  EXPECT_EQ(imported.meta_result, AMIO_OK);
  // The announced size is the packet's, and ReadMeta delivers exactly the packet.
  EXPECT_EQ(imported.pmx.size(), imported.chunks[1].size);
  EXPECT_EQ(imported.pmx.rfind("<?xpacket begin=", 0), 0u);
  // 19 is the length of the closing processing instruction.
  EXPECT_EQ(imported.pmx.substr(imported.pmx.size() - 19), "<?xpacket end=\"w\"?>");
  EXPECT_NE(imported.pmx.find("<Calvantis:Title>Morning Show</Calvantis:Title>"),
            std::string::npos);
  EXPECT_EQ(imported.samples, samples(4000));
}

TEST_F(PluginTest, SampleWidthMapsToTheHostSampleType) {
  struct Case {
    uint16_t bits;
    int32_t type;
    int64_t frames;
  };
  // The files hold 2400 stereo data bytes. 8-bit frames take 2 bytes (1200 frames), 16-bit take 4
  // (600), 24-bit take 6 (400) and 32-bit take 8 (300). 12-bit has no host type and is reported as
  // type 0 with 0 frames.
  const Case cases[] = {{8, 10, 1200}, {16, 20, 600}, {24, 30, 400}, {32, 40, 300}, {12, 0, 0}};
  for (const Case& c : cases) {
    std::string file = WavImage::riff({WavImage::chunk("fmt ", WavImage::fmtBody(2, 8000, c.bits)),
                                       WavImage::chunk("data", samples(2400))});
    HostSimulator::Import imported = host().importFile(writeFixture("w.wav", file));
    EXPECT_EQ(imported.sample_type, c.type) << c.bits;
    EXPECT_EQ(imported.frames, c.frames) << c.bits;
    // None of these files carries a scot chunk, so there is no packet to read.
    EXPECT_EQ(imported.meta_result, AMIO_CHUNK_NOT_FOUND) << c.bits;
  }
}

TEST_F(PluginTest, BuiltPacketIsHandedOverOnceAndHidesTheBinaryRecord) {
  HostSimulator::Import imported;
  void* handle = host().open(writeFixture("show.wav", fmtDataScot()), imported);
  ASSERT_EQ(host().getFormat(handle, imported), AMIO_OK);
  // The size announced for _PMX at index 1 sizes the buffer for the reads below.
  uint32_t size = imported.chunks.at(1).size;
  std::string buffer(size, '\0');
  // The scot record cannot be read under its own name.
  EXPECT_EQ(host().readMeta(handle, "scot", 0, 432, buffer.data()), AMIO_CHUNK_NOT_FOUND);
  // Drains the log so that the lines checked below come only from the _PMX read.
  logLines();
  EXPECT_EQ(host().readMeta(handle, "_PMX", 0, static_cast<int32_t>(size), buffer.data()), AMIO_OK);
  EXPECT_EQ(buffer.rfind("<?xpacket begin=", 0), 0u);
  std::vector<std::string> lines = logLines();
  EXPECT_TRUE(contains(lines, "Host wants _PMX (" + std::to_string(size) + " bytes)"));
  EXPECT_TRUE(contains(lines, "scot request --> _PMX"));
  EXPECT_TRUE(contains(lines, "_PMX chunk replaces scot chunk"));
  // The packet is handed over only once; a second read of _PMX finds nothing.
  EXPECT_EQ(host().readMeta(handle, "_PMX", 0, static_cast<int32_t>(size), buffer.data()),
            AMIO_CHUNK_NOT_FOUND);
  // Other chunks stay readable, cut to their size.
  std::string fmt(64, '\x55');
  EXPECT_EQ(host().readMeta(handle, "fmt ", 0, 64, fmt.data()), AMIO_OK);
  EXPECT_EQ(fmt.substr(0, 16), WavImage::fmtBody(2, 44100, 16));
  // Only the 16 fmt bytes are copied, and the other 48 keep their 0x55 fill.
  EXPECT_EQ(fmt.substr(16), std::string(48, '\x55'));
  std::string tail(8, '\x55');
  EXPECT_EQ(host().readMeta(handle, "fmt ", 12, 8, tail.data()), AMIO_OK);
  // From offset 12 only 4 bytes remain, so the last 4 of the 8 requested bytes are left untouched.
  EXPECT_EQ(tail, WavImage::fmtBody(2, 44100, 16).substr(12) + std::string(4, '\x55'));
  // An offset past the chunk's end still succeeds, while a negative offset is refused.
  EXPECT_EQ(host().readMeta(handle, "fmt ", 100, 8, tail.data()), AMIO_OK);
  EXPECT_EQ(host().readMeta(handle, "fmt ", -1, 8, tail.data()), AMIO_BAD_REQUEST);
  EXPECT_EQ(host().close(handle), AMIO_OK);
}

TEST_F(PluginTest, RawReadsCopyFromTheDataChunkAndSilenceWhatIsMissing) {
  HostSimulator::Import imported;
  void* handle = host().open(writeFixture("show.wav", fmtDataScot()), imported);
  host().getFormat(handle, imported);
  std::string part(10, '\x55');
  // Offset and count index bytes of the data chunk, so this read returns bytes 6 to 15 of the
  // samples.
  EXPECT_EQ(host().readRaw(handle, 6, 10, part.data()), AMIO_OK);
  EXPECT_EQ(part, samples(4000).substr(6, 10));
  logLines();
  // Past the end of the file: zeros, not stale bytes.
  std::string beyond(16, '\x55');
  EXPECT_EQ(host().readRaw(handle, 100000, 16, beyond.data()), AMIO_OK);
  EXPECT_EQ(beyond, std::string(16, '\0'));
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{"Called ReadSamplesRaw 8", "Raw Fm: 100000  Num 16"}));
  // A negative offset is refused.
  EXPECT_EQ(host().readRaw(handle, -4, 16, beyond.data()), AMIO_BAD_REQUEST);
  EXPECT_EQ(host().close(handle), AMIO_OK);
}

TEST_F(PluginTest, MissingFileIsLoggedAndReadsFindNothing) {
  HostSimulator::Import imported;
  // Opening a missing file still succeeds with a handle, and the sidecar beside it, missing.xmp,
  // is looked up and logged.
  void* handle = host().open(folder_.file("missing.wav"), imported);
  EXPECT_EQ(imported.open_result, AMIO_OK);
  ASSERT_NE(handle, nullptr);
  std::vector<std::string> lines = logLines();
  EXPECT_TRUE(contains(lines, "No Such File"));
  EXPECT_TRUE(contains(lines, "File: " + folder_.file("missing.xmp")));
  // The handle then reports an empty format and no chunks, raw reads give zeros, and there is no
  // packet.
  EXPECT_EQ(host().getFormat(handle, imported), AMIO_OK);
  EXPECT_EQ(imported.channels, 0);
  EXPECT_EQ(imported.frames, 0);
  EXPECT_TRUE(imported.chunks.empty());
  std::string buffer(8, '\x55');
  EXPECT_EQ(host().readRaw(handle, 0, 8, buffer.data()), AMIO_OK);
  EXPECT_EQ(buffer, std::string(8, '\0'));
  EXPECT_EQ(host().readMeta(handle, "_PMX", 0, 8, buffer.data()), AMIO_CHUNK_NOT_FOUND);
  EXPECT_EQ(host().close(handle), AMIO_OK);
}

TEST_F(PluginTest, ChunkSizesBeyondTheFileAreNeverTrusted) {
  std::string fmt = WavImage::chunk("fmt ", WavImage::fmtBody(2, 44100, 16));
  std::string scot = WavImage::scotBody(scotValues());
  struct Case {
    const char* name;
    std::string file;
    int64_t frames;
  };
  // Each declared size overruns the bytes present, so frame counts must come from what is really
  // there. For example, 400 data bytes / 4 = 100 frames, and 40 bytes give 10.
  const Case cases[] = {
      {"data size beyond the file",
       WavImage::riff({fmt}) + "data" + WavImage::little(0x7FFFFFF0, 4) + samples(400), 100},
      {"scot cut short at the end",
       WavImage::riff({fmt, WavImage::chunk("data", samples(40))}) + "scot" +
           WavImage::little(0xFFFFFFF0, 4) + scot.substr(0, 60),
       10},
      {"fmt size huge",
       std::string("RIFF\x10\0\0\0WAVE", 12) + "fmt " + WavImage::little(0xFFFFFFFF, 4) +
           WavImage::fmtBody(1, 8000, 16),
       0},
      {"header only", std::string("RIFF\x04\0\0\0WAVE", 12), 0},
      {"empty file", "", 0},
      {"no RIFF at all", std::string(300, 'x'), 0},
  };
  for (const Case& c : cases) {
    HostSimulator::Import imported = host().importFile(writeFixture("bad.wav", c.file));
    // Every damaged file must still open, report a format and close with AMIO_OK.
    EXPECT_EQ(imported.format_result, AMIO_OK) << c.name;
    EXPECT_EQ(imported.frames, c.frames) << c.name;
    EXPECT_EQ(imported.close_result, AMIO_OK) << c.name;
  }
}

TEST_F(PluginTest, ScotChunkCutShortStillGivesItsTitle) {
  std::string scot = WavImage::scotBody(scotValues());
  std::string file = WavImage::riff({WavImage::chunk("fmt ", WavImage::fmtBody(2, 44100, 16)),
                                     WavImage::chunk("data", samples(40))}) +
                     "scot" + WavImage::little(432, 4) + scot.substr(0, 60);
  // The scot chunk claims 432 bytes but only 60 follow, and the title within those 60 still
  // reaches the packet.
  HostSimulator::Import imported = host().importFile(writeFixture("cut.wav", file));
  EXPECT_EQ(imported.meta_result, AMIO_OK);
  EXPECT_NE(imported.pmx.find("<Calvantis:Title>Morning Show</Calvantis:Title>"),
            std::string::npos);
}

TEST_F(PluginTest, LibrarySizedScotChunkIsReadWithoutTheNextChunksBytes) {
  // A 424-byte scot chunk followed by the data chunk.
  std::string file = WavImage::riff({WavImage::chunk("fmt ", WavImage::fmtBody(2, 44100, 16)),
                                     WavImage::chunk("scot", WavImage::scotBody(scotValues(), 424)),
                                     WavImage::chunk("data", samples(400))});
  HostSimulator::Import imported = host().importFile(writeFixture("lib.wav", file));
  // 400 bytes / 4 = 100 frames. The data chunk is found right after the 424-byte scot body and its
  // samples come out whole, so the scot read stopped at 424 bytes.
  EXPECT_EQ(imported.frames, 100);
  EXPECT_EQ(imported.samples, samples(400));
  EXPECT_NE(imported.pmx.find("<xmpDM:artist>The Hosts</xmpDM:artist>"), std::string::npos);
}

namespace {
// The chunk types GetFormat's walk reported, in order.
std::vector<std::string> walked(const std::vector<std::string>& lines) {
  std::vector<std::string> types;
  const std::string prefix = "Walk Riff: ";
  for (const std::string& line : lines) {
    // Keeps the four characters after the prefix, which are the chunk id.
    if (line.rfind(prefix, 0) == 0) types.push_back(line.substr(prefix.size(), 4));
  }
  return types;
}

// 0x80 is the midpoint of unsigned 8-bit PCM. With one byte per mono frame, 401 bytes make 401
// frames.
std::string mono8(std::size_t bytes) { return std::string(bytes, '\x80'); }

// A RIFF file whose last chunk has an odd size and no pad byte after it.
std::string unpadded(const std::vector<std::string>& chunks, const std::string& id,
                     const std::string& body) {
  // The RIFF size counts exactly the bytes present, so the file ends right after the odd-sized
  // body.
  std::string all = "WAVE";
  for (const std::string& c : chunks) all += c;
  all += id + WavImage::little(static_cast<uint32_t>(body.size()), 4) + body;
  return "RIFF" + WavImage::little(static_cast<uint32_t>(all.size()), 4) + all;
}
}  // namespace

TEST_F(PluginTest, OddSizedChunksAreSteppedOverWithTheirPadByte) {
  std::string fmt = WavImage::chunk("fmt ", WavImage::fmtBody(2, 44100, 16));
  std::string scot = WavImage::chunk("scot", WavImage::scotBody(scotValues()));
  std::string data = WavImage::chunk("data", samples(4000));
  std::string bext = WavImage::chunk("bext", std::string(631, 'b'));  // padded to 632
  struct Case {
    const char* name;
    std::string file;
    int64_t frames;
    std::string data;
    std::vector<std::string> chunks;  // as the walk reports them
  };
  // Sizes 631, 13 and 401 are odd, so each is followed by a pad byte. Stepping by the size alone
  // would land one byte early and misread the next header.
  const Case cases[] = {
      {"631-byte bext before data",
       WavImage::riff({fmt, bext, data}),
       1000,
       samples(4000),
       {"fmt ", "bext", "data"}},
      {"odd chunk before scot",
       WavImage::riff({fmt, data, WavImage::chunk("afsp", std::string(13, 'a')), scot}),
       1000,
       samples(4000),
       {"fmt ", "data", "afsp", "scot"}},
      {"odd data chunk before scot",
       WavImage::riff({WavImage::chunk("fmt ", WavImage::fmtBody(1, 8000, 8)),
                       WavImage::chunk("data", mono8(401)), scot}),
       401,
       mono8(401),
       {"fmt ", "data", "scot"}},
      {"odd chunk at the very end without its pad",
       unpadded({fmt, scot, data}, "afsp", std::string(13, 'a')),
       1000,
       samples(4000),
       {"fmt ", "scot", "data", "afsp"}},
      {"odd data chunk at the very end without its pad",
       unpadded({WavImage::chunk("fmt ", WavImage::fmtBody(1, 8000, 8)), scot}, "data", mono8(401)),
       401,
       mono8(401),
       {"fmt ", "scot", "data"}},
  };
  for (const Case& c : cases) {
    logLines();
    HostSimulator::Import imported = host().importFile(writeFixture("odd.wav", c.file));
    EXPECT_EQ(imported.frames, c.frames) << c.name;
    EXPECT_EQ(imported.samples, c.data) << c.name;
    EXPECT_EQ(walked(logLines()), c.chunks) << c.name;
    // The packet is expected exactly when the walk reported a scot chunk.
    bool hasScot = std::find(c.chunks.begin(), c.chunks.end(), "scot") != c.chunks.end();
    EXPECT_EQ(imported.meta_result, hasScot ? AMIO_OK : AMIO_CHUNK_NOT_FOUND) << c.name;
    if (hasScot) {
      EXPECT_NE(imported.pmx.find("<Calvantis:Title>Morning Show</Calvantis:Title>"),
                std::string::npos)
          << c.name;
    }
  }
}

TEST_F(PluginTest, WalkEndsAtZeroBytesAndAtWhatFollowsTheRiffChunk) {
  std::string fmt = WavImage::chunk("fmt ", WavImage::fmtBody(2, 44100, 16));
  std::string data = WavImage::chunk("data", samples(40));
  std::string riff = WavImage::riff({fmt, data});
  std::string silence(65536, '\0');
  // The RIFF size counts fmt, data and the silence, so the silence lies inside the RIFF chunk.
  std::string wrapped =
      "RIFF" +
      WavImage::little(static_cast<uint32_t>(4 + fmt.size() + data.size() + silence.size()), 4) +
      "WAVE" + fmt + data + silence;
  // A 10-byte ID3v2 header followed by 256 filler bytes.
  std::string id3 = std::string("ID3\x04\0\0\0\0\x01\x10", 10) + std::string(256, 'i');
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> chunks;
  };
  // The ID3v1 case is TAG plus 125 more bytes, the 128-byte ID3v1 tag size.
  const Case cases[] = {
      // A data size that wrapped leaves the walk in the samples: silence is no chunk header.
      {"zero bytes inside the RIFF chunk", wrapped, {"fmt ", "data"}},
      {"zero bytes after the RIFF chunk", riff + silence, {"fmt ", "data"}},
      {"ID3v2 tag appended to the file", riff + id3, {"fmt ", "data"}},
      {"ID3v1 tag appended to the file",
       riff + "TAGSong title" + std::string(115, ' '),
       {"fmt ", "data"}},
      {"scot beyond an unfinished RIFF size is still found",
       riff + WavImage::chunk("scot", WavImage::scotBody(scotValues())),
       {"fmt ", "data", "scot"}},
  };
  for (const Case& c : cases) {
    logLines();
    HostSimulator::Import imported = host().importFile(writeFixture("tail.wav", c.file));
    // 40 data bytes / 4 = 10 frames in every case. Trailing bytes never add samples, and a scot
    // chunk past the RIFF end is still walked to.
    EXPECT_EQ(imported.frames, 10) << c.name;
    EXPECT_EQ(walked(logLines()), c.chunks) << c.name;
  }
}

TEST_F(PluginTest, PacketCountsInTheFmtRateWhereverFmtStands) {
  // A 2.50 s cue-in and an EOM 3.3 s after it put the EOM at 5.8 s.
  WavImage::ScotValues v = scotValues();
  v.start_seconds = 2;
  v.start_hundredths = 50;
  v.eom_tenths = 33;
  struct Case {
    const char* name;
    uint32_t rate;
    uint16_t rate_word;
    bool scot_first;
    bool logs_disagreement;
  };
  // The rate word counts hundreds of Hz. 480 for 48000 and 220 for 22050 (22050 / 100 truncated)
  // agree with fmt, and 0 states no rate. 441 against 32000 is a disagreement that gets logged. In
  // every case the packet uses the fmt rate, whether fmt comes before or after scot.
  const Case cases[] = {
      {"48 kHz, scot before fmt", 48000, 480, true, false},
      {"48 kHz, no rate word, scot before fmt", 48000, 0, true, false},
      {"48 kHz, fmt before scot", 48000, 480, false, false},
      {"32 kHz, rate word of 44.1 kHz, scot before fmt", 32000, 441, true, true},
      {"32 kHz, rate word of 44.1 kHz, fmt before scot", 32000, 441, false, true},
      {"22.05 kHz, rate word 220", 22050, 220, true, false},
      {"44.1 kHz, no rate word", 44100, 0, false, false},
  };
  for (const Case& c : cases) {
    v.rate_word = c.rate_word;
    std::string fmt = WavImage::chunk("fmt ", WavImage::fmtBody(2, c.rate, 16));
    std::string scot = WavImage::chunk("scot", WavImage::scotBody(v));
    std::string data = WavImage::chunk("data", samples(400));
    // Drains earlier log lines so that the disagreement check sees only this import's lines.
    logLines();
    HostSimulator::Import imported = host().importFile(writeFixture(
        "rate.wav", WavImage::riff(c.scot_first ? std::vector<std::string>{scot, fmt, data}
                                                : std::vector<std::string>{fmt, scot, data})));
    std::string rate = std::to_string(c.rate);
    EXPECT_NE(imported.pmx.find("<xmpDM:frameRate>f" + rate + "</xmpDM:frameRate>"),
              std::string::npos)
        << c.name;
    // Cue-in at 2.5 s and EOM 3.3 s later, in frames of the file's rate.
    std::string cue = std::to_string(c.rate * 5 / 2);
    // For example, 48000 gives a cue-in at 120000 and an EOM at 5.8 * 48000 = 278400.
    std::string eom = std::to_string(c.rate * 58 / 10);
    EXPECT_NE(imported.pmx.find("<xmpDM:startTime>" + cue + "</xmpDM:startTime><xmpDM:name>Cue-in"),
              std::string::npos)
        << c.name;
    EXPECT_NE(imported.pmx.find("<xmpDM:startTime>" + eom + "</xmpDM:startTime><xmpDM:name>Eom"),
              std::string::npos)
        << c.name;
    std::string line = "Scot rate word " + std::to_string(c.rate_word) +
                       " disagrees with fmt rate " + rate + ": fmt used";
    EXPECT_EQ(contains(logLines(), line), c.logs_disagreement) << c.name;
  }
}
