// The loudness values of bext version 2 between libsndfile and the library, both ways.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <string>
#include <vector>

#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/riff/riff_audio_file.h"
#include "sonorel/riff/riff_chunk.h"
#include "sonorel/wave/wave_file.h"
#include "tool_test_support.h"

namespace {

using sonorel::BWFExtensionChunk;
using tool_test::TempDir;

// Two channels at 48 kHz. FRAMES of 4800 is 0.1 s of all-zero audio, and the tests look only at
// the bext chunk.
constexpr int CHANNELS = 2;
constexpr int RATE = 48000;
constexpr size_t FRAMES = 4800;

// Values in hundredths: loudness value, range, true peak, momentary, short-term.
struct Loudness {
  // Each field is the measured value times 100, so -2305 is shown by `info` as -23.05 LUFS and 712
  // as 7.12 LU. The short type lets PROGRAMME be assigned to and compared with the
  // SF_BROADCAST_INFO fields directly.
  short value, range, true_peak, momentary, short_term;
};
const Loudness PROGRAMME = {-2305, 712, -153, -1420, -1788};

// Opens the file with libsndfile and returns its bext. A failed open records a test failure and
// returns a zero-filled struct, so the caller's comparisons fail instead of dereferencing a null
// handle.
SF_BROADCAST_INFO readWithLibsndfile(const std::string& path) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(sf, nullptr) << sf_strerror(nullptr);
  SF_BROADCAST_INFO bext{};
  if (sf == nullptr) return bext;
  EXPECT_EQ(sf_command(sf, SFC_GET_BROADCAST_INFO, &bext, sizeof bext), SF_TRUE);
  sf_close(sf);
  return bext;
}

// libsndfile writes a version 2 bext inside the block, and closing the handle at the block's end
// finishes the file. The library then reads it, `info` prints it, and the library saves it again
// for libsndfile to read back.
TEST(BextLoudnessInterop, LibraryReadsTheLoudnessLibsndfileWrites) {
  TempDir dir;
  const std::string path = dir.path("theirs_v2.wav");
  {
    SF_INFO info{};
    info.channels = CHANNELS;
    info.samplerate = RATE;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    SF_BROADCAST_INFO bext{};
    // The date and time are copied without a terminator because their fields hold exactly 10 and 8
    // characters. The description is a terminated string within its fixed array.
    std::strcpy(bext.description, "Loudness-measured promo");
    std::memcpy(bext.origination_date, "2026/01/02", 10);
    std::memcpy(bext.origination_time, "03:04:05", 8);
    // The loudness fields belong to bext version 2, and the library is expected to report that
    // same version on reading.
    bext.version = 2;
    bext.loudness_value = PROGRAMME.value;
    bext.loudness_range = PROGRAMME.range;
    bext.max_true_peak_level = PROGRAMME.true_peak;
    bext.max_momentary_loudness = PROGRAMME.momentary;
    bext.max_shortterm_loudness = PROGRAMME.short_term;
    std::strcpy(bext.coding_history, "A=PCM,F=48000,W=16,M=stereo\r\n");
    // The size is the history's length without its terminator, here the one coding history line
    // ending in CR LF.
    bext.coding_history_size = static_cast<uint32_t>(std::strlen(bext.coding_history));
    ASSERT_EQ(sf_command(sf, SFC_SET_BROADCAST_INFO, &bext, sizeof bext), SF_TRUE);
    std::vector<short> silence(FRAMES * CHANNELS, 0);
    // The count is in samples, not frames: 4800 frames times 2 channels gives 9600 shorts.
    sf_write_short(sf, silence.data(), static_cast<sf_count_t>(silence.size()));
    sf_close(sf);
  }

  // The library reads the file only after sf_close at the end of the block above has written it
  // completely.
  sonorel::WaveFile wave = sonorel::WaveFile::read(ccxx::String(path));
  ASSERT_TRUE(wave.isOk());
  ccxx::SharedPtr<BWFExtensionChunk> bext = wave.find<BWFExtensionChunk>();
  ASSERT_FALSE(bext.isNull());
  EXPECT_EQ(bext->getVersion(), 2);
  EXPECT_EQ(bext->getDescription(), "Loudness-measured promo");
  EXPECT_EQ(bext->getLoudnessValue(), PROGRAMME.value);
  EXPECT_EQ(bext->getLoudnessRange(), PROGRAMME.range);
  EXPECT_EQ(bext->getMaxTruePeakLevel(), PROGRAMME.true_peak);
  EXPECT_EQ(bext->getMaxMomentaryLoudness(), PROGRAMME.momentary);
  EXPECT_EQ(bext->getMaxShortTermLoudness(), PROGRAMME.short_term);

  // `info` shows them with their units, in its text and JSON forms.
  for (bool json : {false, true}) {
    // Labels any failure inside the loop with the form of output that produced it.
    SCOPED_TRACE(json ? "info --json" : "info");
    tool_test::RunResult r =
        json ? tool_test::runTool({"info", "--json", path}) : tool_test::runTool({"info", path});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Each line is looked for as a substring of the output, in the JSON form as well as in the
    // text form.
    for (const char* line : {"Loudness Value:     -23.05 LUFS", "Loudness Range:     7.12 LU",
                             "Max True Peak:      -1.53 dBTP", "Max Momentary:      -14.20 LUFS",
                             "Max Short-Term:     -17.88 LUFS"})
      EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }

  // Saved through the library after a change elsewhere, the values stay for libsndfile too.
  bext->setDescription("Retitled");
  // Only the description changed, so the five loudness values must come through the library's
  // rewrite unchanged.
  wave.save(ccxx::String(path));
  SF_BROADCAST_INFO back = readWithLibsndfile(path);
  EXPECT_EQ(std::string(back.description), "Retitled");
  EXPECT_EQ(back.loudness_value, PROGRAMME.value);
  EXPECT_EQ(back.loudness_range, PROGRAMME.range);
  EXPECT_EQ(back.max_true_peak_level, PROGRAMME.true_peak);
  EXPECT_EQ(back.max_momentary_loudness, PROGRAMME.momentary);
  EXPECT_EQ(back.max_shortterm_loudness, PROGRAMME.short_term);
}

// The library writes the file this time, with four of the five loudness values set, and libsndfile
// reads it.
TEST(BextLoudnessInterop, LibsndfileReadsTheLoudnessTheLibraryWrites) {
  TempDir dir;
  const std::string path = dir.path("ours_v2.wav");
  {
    // The scope destroys the writer, closing the file, before libsndfile opens it.
    sonorel::RIFFAudioFile f{ccxx::String(path)};
    f.open(ccxx::IO_WRITE);
    // The RIFF chunk is written first and the bext after it. The audio goes last, through the
    // initial, data and final calls in that order.
    f.writeChunk(sonorel::ChunkPtr(new sonorel::RIFFChunk()));
    auto bext = ccxx::makeShared<BWFExtensionChunk>();
    bext->setDescription("Measured here");
    bext->setLoudnessValue(PROGRAMME.value);
    bext->setLoudnessRange(PROGRAMME.range);
    bext->setMaxTruePeakLevel(PROGRAMME.true_peak);
    bext->setMaxMomentaryLoudness(PROGRAMME.momentary);
    // The short-term maximum stays unmeasured.
    f.writeChunk(bext);
    std::vector<ccxx::int16> silence(FRAMES * CHANNELS, 0);
    // PCM16, stereo, 48 kHz, 16 bits per sample.
    f.writeAudioDataInitial(sonorel::AudioFormat(sonorel::ENCODING_PCM16, CHANNELS, RATE, 16, 0));
    f.writeAudioData(silence.data(), silence.size());
    f.writeAudioDataFinal();
  }
  SF_BROADCAST_INFO theirs = readWithLibsndfile(path);
  // No version was set on the chunk, yet libsndfile must see version 2.
  EXPECT_EQ(theirs.version, 2);
  EXPECT_EQ(std::string(theirs.description), "Measured here");
  EXPECT_EQ(theirs.loudness_value, PROGRAMME.value);
  EXPECT_EQ(theirs.loudness_range, PROGRAMME.range);
  EXPECT_EQ(theirs.max_true_peak_level, PROGRAMME.true_peak);
  EXPECT_EQ(theirs.max_momentary_loudness, PROGRAMME.momentary);
  // The field never set reads back as the library's not-set marker, not as zero.
  EXPECT_EQ(theirs.max_shortterm_loudness, BWFExtensionChunk::LOUDNESS_NOT_SET);
}

}  // namespace
