/*
 * Drives the plug-in's export side through the HostSimulator and checks the WAV it writes, either
 * byte by byte or through WavImage's parsers. Helpers build stereo or mono test tones and XMP
 * packets with Cue-in and Eom markers. Each test hands these to exportFile, or to the writeStart,
 * writeSamples, writeFinish sequence, and then reads the file back. The checks cover the fixed
 * 484-byte header with its 432-byte scot record, how XMP from the host or from a .xmp sidecar
 * beside the output fills that record, which host chunk type counts as XMP, and which sample
 * blocks are refused without writing anything.
 */
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "plugin_fixture.h"

using sonorel::amio::HostSimulator;
using sonorel::amio::WavImage;

namespace {
// Gives each channel a distinct pattern so that swapped, shifted or dropped samples change the
// bytes. The arithmetic runs in size_t and the cast to int16_t keeps the low 16 bits, so channel 0
// starts at -32768 and channel 1 frame 1 is (131 + 7919) - 32768 = -24718.
std::vector<std::vector<int16_t>> tone(std::size_t channels, std::size_t frames) {
  std::vector<std::vector<int16_t>> buffers(channels, std::vector<int16_t>(frames));
  for (std::size_t c = 0; c < channels; ++c) {
    for (std::size_t i = 0; i < frames; ++i)
      buffers[c][i] = static_cast<int16_t>((i * 131 + c * 7919) % 65536 - 32768);
  }
  return buffers;
}

// Builds a 44.1 kHz request and adds no host chunks. Tests override the rate, block size, sample
// type or chunks where they need to.
HostSimulator::ExportRequest request(std::size_t channels, std::size_t frames) {
  HostSimulator::ExportRequest r;
  r.channels = tone(channels, frames);
  r.sample_rate = 44100;
  r.block_frames = 300;
  return r;
}

// Marker startTime values are frame counts at the stated f44100, so 22050 means 0.5 s and 44100
// means 1.0 s.
std::string packet(const std::string& title, int64_t cue, int64_t eom) {
  return "<?xpacket begin=\"\"?><x:xmpmeta><Calvantis:Title>" + title +
         "</Calvantis:Title><xmpDM:frameRate>f44100</xmpDM:frameRate><xmpDM:markers><rdf:Seq>"
         "<rdf:li><xmpDM:startTime>" +
         std::to_string(cue) +
         "</xmpDM:startTime><xmpDM:name>Cue-in</xmpDM:name></rdf:li>"
         "<rdf:li><xmpDM:startTime>" +
         std::to_string(eom) +
         "</xmpDM:startTime><xmpDM:name>Eom</xmpDM:name></rdf:li>"
         "</rdf:Seq></xmpDM:markers></x:xmpmeta>";
}
}  // namespace

TEST_F(PluginTest, ExportWithoutXmpWritesTheFixedLayoutAndABlankRecord) {
  std::string path = folder_.file("5001.wav");
  HostSimulator::ExportRequest r = request(2, 1000);
  HostSimulator::Export exported = host().exportFile(path, r);
  EXPECT_EQ(exported.start_result, AMIO_OK);
  EXPECT_EQ(exported.finish_result, AMIO_OK);
  EXPECT_EQ(exported.format_name, "Calvantis Format");
  EXPECT_EQ(exported.file_value, 0x18);
  for (int32_t rc : exported.sample_results) EXPECT_EQ(rc, AMIO_OK);

  std::string file = WavImage::readFile(path);
  // The 484 header bytes are 12 for RIFF, size and WAVE, 24 for the fmt chunk, 440 for the scot
  // chunk and 8 for the data header. The 1000 stereo 16-bit frames then add 1000 * 2 * 2 = 4000.
  ASSERT_EQ(file.size(), 484u + 4000u);
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(WavImage::readLittle(file, 4, 4), file.size() - 8);
  EXPECT_EQ(file.substr(8, 4), "WAVE");
  EXPECT_EQ(file.substr(12, 8), "fmt " + WavImage::little(16, 4));
  EXPECT_EQ(file.substr(20, 16), WavImage::fmtBody(2, 44100, 16));
  EXPECT_EQ(file.substr(36, 8), "scot" + WavImage::little(432, 4));
  // With no XMP anywhere, the record is all zeros except these fixed bytes and the closing AUDN
  // tag. The sidecar test at the end of this file expects the same blank.
  std::string expected(432, '\0');
  expected[1] = '\x82';
  expected[79] = 'A';
  expected[91] = '\x02';
  expected.replace(428, 4, "AUDN");
  EXPECT_EQ(file.substr(44, 432), expected);
  EXPECT_EQ(file.substr(476, 8), "data" + WavImage::little(4000, 4));
  EXPECT_EQ(file.substr(484), WavImage::interleave16(r.channels));

  // The export must show exactly one message box, with this text and caption.
  std::vector<HostSimulator::MessageBoxRecord> boxes = host().takeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Saved Using Calvantis Write");
  EXPECT_EQ(boxes[0].caption, "Calvantis");
  EXPECT_EQ(boxes[0].type, 0u);
}

TEST_F(PluginTest, ExportSettingsDescribeTheFixedFormat) {
  HostSimulator::Export exported;
  EXPECT_EQ(host().exportSettings(1000, exported), AMIO_OK);
  EXPECT_EQ(exported.channels_after, 2);
  EXPECT_EQ(exported.rate_after, 44100);
  // 4000 = 1000 frames * 2 channels * 2 bytes, the same sizing as the fixed 16-bit stereo layout.
  EXPECT_EQ(exported.estimated_size, 4000);
  EXPECT_EQ(exported.mime_type, "audio/x-wav");
  EXPECT_EQ(exported.description, "Calvantis Uncompressed\n16-bit Samples\nOndrel compatible");
  std::vector<std::string> lines = logLines();
  EXPECT_TRUE(contains(lines, "AFTER Chans=2 Samp=44100"));
  EXPECT_TRUE(contains(lines, "Estimated Size = 1000(samps) (4000)"));
  EXPECT_TRUE(contains(lines, "Got Favor Input"));
}

TEST_F(PluginTest, HostXmpFillsTheRecordAndWinsOverTheSidecar) {
  std::string path = folder_.file("7001.wav");
  WavImage::writeFile(folder_.file("7001.xmp"), packet("From Sidecar", 0, 44100));
  // Two seconds of audio, 88200 frames, so the markers at 22050 and 66150 (0.5 s and 1.5 s) both
  // lie inside it.
  HostSimulator::ExportRequest r = request(2, 44100 * 2);
  r.block_frames = 20000;
  r.host_chunks.push_back({"some other chunk", "ignored", 0.5f});
  r.host_chunks.push_back(HostSimulator::xmpChunk(packet("Rock &amp; Roll", 22050, 66150)));
  host().exportFile(path, r);
  WavImage::ScotValues v =
      WavImage::parseScot(WavImage::find(WavImage::chunks(WavImage::readFile(path)), "scot")->body);
  // The host packet's &amp; is decoded, and its title replaces the sidecar's even though the
  // sidecar file exists.
  EXPECT_EQ(v.title, "Rock & Roll");
  // Cue-in is 22050 / 44100 = 0.50 s, and the EOM at 1.5 s lies 1.0 s after it, giving 10 tenths.
  // The 2.0 s length minus the cue-in gives 1.50 s, and 0.5 s follow the EOM, giving eom_length
  // 50.
  EXPECT_EQ(v.start_seconds, 0);
  EXPECT_EQ(v.start_hundredths, 50);
  EXPECT_EQ(v.eom_tenths, 10u);
  EXPECT_EQ(v.eom_length, 50);
  EXPECT_EQ(v.length_seconds, 1);
  EXPECT_EQ(v.length_hundredths, 50);
  // The cart number is the output file name without its extension.
  EXPECT_EQ(v.cart, "7001");
  EXPECT_EQ(v.compression, 10);
  EXPECT_EQ(v.stereo, 'S');
  std::vector<std::string> lines = logLines();
  // Both host chunks are counted, and the non-XMP one is logged with its 7-byte payload, yet it
  // contributes nothing to the record.
  EXPECT_TRUE(contains(lines, "Num Chunks 2"));
  EXPECT_TRUE(contains(lines, "ID (some other chunk) \r\nsize (7) \r\nhint (5)"));
  EXPECT_TRUE(contains(lines, "Chunks: some other chunk 7 "));
}

TEST_F(PluginTest, SidecarIsReadWhenTheHostGivesNoXmp) {
  std::string path = folder_.file("7002.wav");
  // The sidecar's Eom at 44100 frames is 1.0 s after a cue-in of 0, giving 10 tenths, even though
  // the 1000-frame export is much shorter.
  WavImage::writeFile(folder_.file("7002.xmp"), packet("From Sidecar", 0, 44100));
  host().exportFile(path, request(2, 1000));
  WavImage::ScotValues v =
      WavImage::parseScot(WavImage::find(WavImage::chunks(WavImage::readFile(path)), "scot")->body);
  EXPECT_EQ(v.title, "From Sidecar");
  EXPECT_EQ(v.eom_tenths, 10u);
}

TEST_F(PluginTest, OnlyTheWholeXmpTypeTextSelectsTheHostChunk) {
  // An empty type, a bare prefix and the full type with a suffix must all be passed over, leaving
  // the title empty. The same output path is overwritten on each pass.
  for (const char* type : {"", "0D2AE778", "0d2ae778-d75a-41ea-8b43-55e42f73ba5b-extra"}) {
    std::string path = folder_.file("7003.wav");
    HostSimulator::ExportRequest r = request(2, 100);
    r.host_chunks.push_back({type, packet("Should Not Appear", 0, 10), 1.0f});
    host().exportFile(path, r);
    std::string body = WavImage::find(WavImage::chunks(WavImage::readFile(path)), "scot")->body;
    EXPECT_EQ(WavImage::parseScot(body).title, "") << type;
  }
  std::string path = folder_.file("7004.wav");
  HostSimulator::ExportRequest r = request(2, 100);
  // The complete type text, here in lower case, is enough to select the chunk as XMP.
  r.host_chunks.push_back(
      {"0d2ae778-d75a-41ea-8b43-55e42f73ba5b", packet("Lower Case Type", 0, 10), 1.0f});
  host().exportFile(path, r);
  std::string body = WavImage::find(WavImage::chunks(WavImage::readFile(path)), "scot")->body;
  EXPECT_EQ(WavImage::parseScot(body).title, "Lower Case Type");
}

TEST_F(PluginTest, MonoExportInterleavesOneChannel) {
  std::string path = folder_.file("8001.wav");
  HostSimulator::ExportRequest r = request(1, 777);
  host().exportFile(path, r);
  std::string file = WavImage::readFile(path);
  EXPECT_EQ(file.substr(20, 16), WavImage::fmtBody(1, 44100, 16));
  EXPECT_EQ(file.substr(484), WavImage::interleave16(r.channels));
  // The data size field at offset 480 holds 777 frames * 1 channel * 2 bytes, and the header stays
  // 484 bytes for mono as well.
  EXPECT_EQ(WavImage::readLittle(file, 480, 4), 777u * 2);
}

TEST_F(PluginTest, BlocksLandAtTheirStartFrameInAnyOrder) {
  std::string path = folder_.file("8002.wav");
  HostSimulator::ExportRequest r = request(2, 600);
  HostSimulator::Export exported;
  // Calls the three steps directly so that blocks can be sent out of order; here the second block
  // is sent first.
  void* handle = host().writeStart(path, r, 600, exported);
  ASSERT_EQ(exported.start_result, AMIO_OK);
  auto at = [&](std::size_t frame) {
    return std::vector<const int16_t*>{r.channels[0].data() + frame, r.channels[1].data() + frame};
  };
  // Each block lands at start frame * 4 bytes into the data, so writing frames 400..599 before
  // 0..399 still yields the in-order interleave.
  EXPECT_EQ(host().writeSamples(handle, at(400), 400, 200), AMIO_OK);
  EXPECT_EQ(host().writeSamples(handle, at(0), 0, 400), AMIO_OK);
  EXPECT_EQ(host().writeFinish(handle), AMIO_OK);
  EXPECT_EQ(WavImage::readFile(path).substr(484), WavImage::interleave16(r.channels));
}

TEST_F(PluginTest, WriteSamplesRefusesWhatItCannotInterleaveAndWritesNothing) {
  struct Case {
    const char* name;
    std::size_t channels;
    int32_t sample_type;
    int32_t frames;  // claimed by the block
    int64_t start;
  };
  // 1 << 29 frames * 2 channels * 2 bytes = 2^31 bytes, just past the range of int32_t.
  const Case cases[] = {
      {"three channels", 3, AMIO_SAMPLE_16, 10, 0},
      {"no channels", 0, AMIO_SAMPLE_16, 10, 0},
      {"24-bit samples", 2, AMIO_SAMPLE_24, 10, 0},
      {"8-bit samples", 2, AMIO_SAMPLE_8, 10, 0},
      {"unknown sample type", 2, 0, 10, 0},
      {"block of 2^31 bytes", 2, AMIO_SAMPLE_16, 1 << 29, 0},
      {"negative frame count", 2, AMIO_SAMPLE_16, -1, 0},
      {"negative start frame", 2, AMIO_SAMPLE_16, 10, -1},
  };
  for (const Case& c : cases) {
    std::string path = folder_.file("9001.wav");
    HostSimulator::ExportRequest r = request(c.channels, 10);
    r.sample_type = c.sample_type;
    HostSimulator::Export exported;
    void* handle = host().writeStart(path, r, 10, exported);
    ASSERT_EQ(exported.start_result, AMIO_OK) << c.name;
    // Only ten frames exist in each buffer, whatever the block claims.
    std::vector<const int16_t*> buffers;
    for (const auto& channel : r.channels) buffers.push_back(channel.data());
    // Each case must be refused before any sample is read, since the buffers hold only ten frames.
    // The writer stays usable afterwards and finishes normally.
    EXPECT_EQ(host().writeSamples(handle, buffers, c.start, c.frames), AMIO_BAD_REQUEST) << c.name;
    EXPECT_EQ(host().writeFinish(handle), AMIO_OK) << c.name;
    std::string file = WavImage::readFile(path);
    // A refused block leaves a bare 484-byte header whose data size at offset 480 is zero.
    EXPECT_EQ(file.size(), 484u) << c.name;
    EXPECT_EQ(file.substr(36, 4), "scot") << c.name;
    EXPECT_EQ(WavImage::readLittle(file, 480, 4), 0u) << c.name;
  }
}

TEST_F(PluginTest, MissingChannelBufferIsRefused) {
  std::string path = folder_.file("9002.wav");
  HostSimulator::ExportRequest r = request(2, 10);
  HostSimulator::Export exported;
  void* handle = host().writeStart(path, r, 10, exported);
  // Passes only one buffer pointer for a two-channel request.
  EXPECT_EQ(host().writeSamples(handle, {r.channels[0].data()}, 0, 10), AMIO_BAD_REQUEST);
  EXPECT_EQ(host().writeFinish(handle), AMIO_OK);
}

TEST_F(PluginTest, UnwritableOutputIsNeverTouched) {
  // The folder does not exist, so the output cannot be created. Every call still reports AMIO_OK,
  // and no file appears.
  std::string path = folder_.file("no-such-folder/out.wav");
  HostSimulator::Export exported = host().exportFile(path, request(2, 100));
  EXPECT_EQ(exported.start_result, AMIO_OK);
  for (int32_t rc : exported.sample_results) EXPECT_EQ(rc, AMIO_OK);
  EXPECT_EQ(exported.finish_result, AMIO_OK);
  EXPECT_TRUE(WavImage::readFile(path).empty());
}

namespace {
// A packet with a cue-in at 2.5 s and an EOM at 11.5 s in frames of `rate`,
// stating `frameRate` (no frame rate tag when it is empty).
std::string packetAt(const std::string& frameRate, int64_t rate) {
  std::string text = "<x:xmpmeta>";
  if (!frameRate.empty()) text += "<xmpDM:frameRate>" + frameRate + "</xmpDM:frameRate>";
  // For example, rate 48000 gives a Cue-in at 120000 and an Eom at 552000.
  return text + "<xmpDM:markers><rdf:Seq><rdf:li><xmpDM:startTime>" + std::to_string(rate * 5 / 2) +
         "</xmpDM:startTime><xmpDM:name>Cue-in</xmpDM:name></rdf:li><rdf:li><xmpDM:startTime>" +
         std::to_string(rate * 23 / 2) +
         "</xmpDM:startTime><xmpDM:name>Eom</xmpDM:name></rdf:li></rdf:Seq>"
         "</xmpDM:markers></x:xmpmeta>";
}
}  // namespace

TEST_F(PluginTest, MarkerTimesAreReadAtTheRateThePacketStates) {
  struct Case {
    const char* name;
    std::string frame_rate;  // as the packet states it
    int64_t packet_rate;     // the rate its marker times are in
    int32_t file_rate;       // the rate of the file exported
  };
  // In the last two cases the markers are written at the file's rate, so the fixed expectations
  // hold only when a missing or unreadable frameRate falls back to that rate.
  const Case cases[] = {
      {"packet and file at 48 kHz", "f48000", 48000, 48000},
      {"packet at 48 kHz, file at 44.1 kHz", "f48000", 48000, 44100},
      {"packet at 32 kHz, file at 48 kHz", "f32000", 32000, 48000},
      {"no frame rate: the file's", "", 32000, 32000},
      {"unreadable frame rate: the file's", "fast", 44100, 44100},
  };
  for (const Case& c : cases) {
    std::string path = folder_.file("4801.wav");
    HostSimulator::ExportRequest r = request(2, static_cast<std::size_t>(c.file_rate) * 12);
    r.sample_rate = c.file_rate;
    r.block_frames = 100000;
    r.host_chunks.push_back(HostSimulator::xmpChunk(packetAt(c.frame_rate, c.packet_rate)));
    host().exportFile(path, r);
    WavImage::ScotValues v = WavImage::parseScot(
        WavImage::find(WavImage::chunks(WavImage::readFile(path)), "scot")->body);
    // The record holds seconds whatever the rates, so every case expects the same values: cue-in
    // at 2.50 s, EOM 9.0 s after it, and 0.5 s after the EOM.
    EXPECT_EQ(v.start_seconds, 2) << c.name;
    EXPECT_EQ(v.start_hundredths, 50) << c.name;
    EXPECT_EQ(v.eom_tenths, 90u) << c.name;
    EXPECT_EQ(v.length_seconds, 9) << c.name;  // 12 s of samples after the cue-in at 2.5 s
    EXPECT_EQ(v.length_hundredths, 50) << c.name;
    EXPECT_EQ(v.eom_length, 50) << c.name;
    // For example, 44100 / 100 = 441.
    EXPECT_EQ(v.rate_word, c.file_rate / 100) << c.name;
  }
}

#ifndef _WIN32
TEST_F(PluginTest, SidecarThatIsNoRegularFileIsIgnoredWithALogLine) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"folder",
       [](const std::string& path) { ASSERT_TRUE(std::filesystem::create_directory(path)); }},
  };
  for (const Case& c : cases) {
    // Uses a fresh folder per case so that the FIFO or folder left by one case cannot collide with
    // the next.
    test_support::TempFolder folder("amio_test");
    std::string path = folder.file("7301.wav");
    std::string sidecar = folder.file("7301.xmp");
    c.make(sidecar);
    // Drains earlier log lines so that the check below sees only this export's lines.
    logLines();
    HostSimulator::ExportRequest r = request(2, 100);
    HostSimulator::Export exported = host().exportFile(path, r);
    EXPECT_EQ(exported.finish_result, AMIO_OK) << c.name;
    // The record keeps its initial values: nothing was read.
    std::string body = WavImage::find(WavImage::chunks(WavImage::readFile(path)), "scot")->body;
    // The same blank record as when no XMP exists at all.
    std::string blank(432, '\0');
    blank[1] = '\x82';
    blank[79] = 'A';
    blank[91] = '\x02';
    blank.replace(428, 4, "AUDN");
    EXPECT_EQ(body, blank) << c.name;
    EXPECT_TRUE(contains(logLines(), "Sidecar " + sidecar + " ignored: not a regular file"))
        << c.name;
    // The audio is still written even though the sidecar was skipped.
    EXPECT_EQ(WavImage::readFile(path).substr(484), WavImage::interleave16(r.channels)) << c.name;
  }
}
#endif
