// Sixteen files written at once through the multiplexer, then read back at once: the same samples
// come back, and a peer (libsndfile) and `sonorel info` read the files right.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/recording_muxer.h"
#include "tool_test_support.h"

namespace {

using ccxx::uint32;
using test_support::RecordingMuxer;

constexpr int FILES = 16;
constexpr int CHANNELS = 2;
constexpr int RATE = 44100;

// Each file gets a different length, 5000 + 731 * file frames (file 0: 5000, file 15: 15965), so
// the streams finish at different times and none is a multiple of 4096 frames. The sine frequency
// grows with file + 1 and i % 5 adds a small offset, so no two files hold the same samples; 12000
// plus at most 4 stays inside the range of short.
std::vector<short> samplesFor(int file) {
  const size_t frames = 5000 + static_cast<size_t>(file) * 731;
  std::vector<short> pcm(frames * CHANNELS);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] =
        static_cast<short>(12000 * std::sin(static_cast<double>(i) * 0.001 * (file + 1)) + (i % 5));
  return pcm;
}

// Low byte first, then high byte, so -2 (0xFFFE) becomes 0xFE, 0xFF; the test compares the
// reader's raw stream bytes against this.
std::vector<uint8_t> bytesOf(const std::vector<short>& pcm) {
  std::vector<uint8_t> out;
  for (short v : pcm) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(static_cast<unsigned short>(v) >> 8));
  }
  return out;
}

TEST(MuxerRoundTrip, SixteenFilesWrittenAndReadAtOnceKeepTheirSamples) {
  tool_test::TempDir dir;
  const sonorel::AudioFormat format(sonorel::ENCODING_PCM16, CHANNELS, RATE, 16);
  std::vector<std::string> paths;
  {
    // The block limits the writer's lifetime, so all reading starts only after every written
    // stream has reported closed.
    RecordingMuxer writer;
    writer.init(FILES, 4096);
    for (int i = 0; i < FILES; ++i) {
      paths.push_back(dir.path("f" + std::to_string(i) + ".wav"));
      writer.write(paths.back(), sonorel::FILE_TYPE_RIFF, format, bytesOf(samplesFor(i)));
    }
    // The predicate is true only once all 16 streams are closed; the ASSERT stops the test if
    // runUntil gives up first.
    ASSERT_TRUE(writer.runUntil([&] {
      for (uint32 i = 0; i < FILES; ++i)
        if (!writer.stream(i).closed) return false;
      return true;
    }));
    EXPECT_TRUE(writer.errors.empty());
  }
  RecordingMuxer reader;
  reader.init(FILES, 4096);
  // All 16 reads are queued before runUntil, so they run at once; the checks below pair
  // reader.stream(i) with the i-th path read.
  for (int i = 0; i < FILES; ++i) reader.read(paths[static_cast<size_t>(i)]);
  ASSERT_TRUE(reader.runUntil([&] {
    for (uint32 i = 0; i < FILES; ++i)
      if (!reader.stream(i).ended) return false;
    return true;
  }));
  for (int i = 0; i < FILES; ++i) {
    SCOPED_TRACE(i);
    const std::vector<short> expected = samplesFor(i);
    EXPECT_EQ(reader.stream(static_cast<uint32>(i)).data, bytesOf(expected));
    EXPECT_EQ(reader.stream(static_cast<uint32>(i)).format, format);

    SF_INFO info{};
    SNDFILE* sf = sf_open(paths[static_cast<size_t>(i)].c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, CHANNELS);
    EXPECT_EQ(info.samplerate, RATE);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The count is samples over channels, e.g. file 0: 10000 / 2 = 5000 frames; it is an ASSERT
    // because got is sized from expected and sf_readf_short reads info.frames frames into it.
    ASSERT_EQ(info.frames, static_cast<sf_count_t>(expected.size() / CHANNELS));
    std::vector<short> got(expected.size());
    EXPECT_EQ(sf_readf_short(sf, got.data(), info.frames), info.frames);
    sf_close(sf);
    EXPECT_EQ(got, expected);
  }
  // The JSON must name each chunk type as a quoted string; "fmt " keeps its trailing space.
  tool_test::RunResult info = tool_test::runTool({"info", "--json", paths[3]});
  EXPECT_EQ(info.exit_code, 0) << info.err;
  EXPECT_TRUE(info.err.empty()) << info.err;
  for (const char* type : {"\"fmt \"", "\"fact\"", "\"scot\"", "\"cart\"", "\"data\""})
    EXPECT_NE(info.out.find(type), std::string::npos) << type;
  // ffprobe is optional: the check is skipped when it is not found, and only its exit status
  // counts.
  if (tool_test::haveProgram("ffprobe")) {
    EXPECT_EQ(tool_test::runShell("ffprobe -v error -show_entries stream=codec_name,channels,"
                                  "sample_rate,duration " +
                                  paths[3] + " > /dev/null"),
              0);
  }
}

}  // namespace
