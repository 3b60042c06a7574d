// The plug-in as the editor sees it: loaded by the host simulator, a file opened and saved again.
// The library (sonorel) and a peer (libsndfile) read what the plug-in hands out and writes.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cart_record.h"
#include "filter_host.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/riff/chunk_test_support.h"
#include "sonorel/wave/wave_file.h"
#include "support/bytes.h"
#include "support/temp_folder.h"

using flt_host::FilterHost;
using flt_host::OpenedFile;
using flt_host::SpecialData;
using sonorel::CartChunk;
using sonorel::ScottChunk;
using test_support::Bytes;
using test_support::bytesOf;
using test_support::chunk;
using test_support::concat;
using test_support::le16;
using test_support::le32;

namespace {

// The fixed char arrays in SF_CART_INFO need not end in a terminator, so strnlen stops at N.
template <size_t N>
std::string field(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

// The category MUS as the automation system stores it: its bytes in the fourth trigger.
constexpr ccxx::uint32 MUS_CODE_TIME = 5461325u * 100u;

ScottChunk richScot() {
  ScottChunk scot;
  scot.setTitle(ccxx::String("Morning Song"));
  scot.setArtist(ccxx::String("The Band"));
  scot.setCategory(ccxx::String("MUS"));
  scot.setTriggerTime(3, MUS_CODE_TIME);
  scot.setCart(ccxx::String("1234"));
  scot.setTrivia(ccxx::String("Number one in 1987"));
  scot.setEndingType('F');
  scot.setYear(ccxx::String("1987"));
  scot.setAirStartDate(ccxx::DateTime(2026, 3, 4, 5, 0, 0));
  scot.setAirEndDate(ccxx::DateTime(2031, 8, 9, 23, 0, 0));
  // Positions the record holds exactly: the intro in whole seconds and the EOM in tenths after
  // the audio start; hooks only with all three of them.
  scot.setAudioStartTime(500);
  scot.setIntroEndTime(8500);
  scot.setEOMStartTime(30500);
  scot.setAudioEndTime(32000);
  scot.setHookStartTime(5000);
  scot.setHookEOMTime(7000);
  scot.setHookEndTime(9000);
  return scot;
}

// The bytes do not repeat every 256, so data that was reordered or shifted would fail the
// comparison.
Bytes pcm(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((i * 31) ^ (i >> 8));
  return out;
}

Bytes waveWith(ccxx::uint32 rate, const Bytes& scot_body, const Bytes& samples) {
  // This is a 16-bit stereo PCM fmt: 4 bytes per frame, so the byte rate is rate × 4. The scot
  // comes before the data.
  Bytes fmt = concat({le16(1), le16(2), le32(rate), le32(rate * 4), le16(4), le16(16)});
  return chunk("RIFF", concat({bytesOf("WAVE"), chunk("fmt ", fmt), chunk("scot", scot_body),
                               chunk("data", samples)}));
}

// The test runs once for each rate listed in INSTANTIATE_TEST_SUITE_P.
class HostRoundTripTest : public ::testing::TestWithParam<ccxx::uint32> {
 protected:
  test_support::TempFolder folder_{"flt_host"};
};

TEST_P(HostRoundTripTest, ScotSurvivesOpenAndSave) {
  const ccxx::uint32 rate = GetParam();
  ScottChunk source = richScot();
  // rate / 4 × 4 bytes is a whole number of 4-byte frames: 44100 bytes is a quarter second at
  // 44100 Hz.
  const Bytes samples = pcm(rate / 4 * 4);
  std::string in = folder_.file("input.wav");
  test_support::writeBytes(in, waveWith(rate, chunk_test::writeBody(source), samples));

  FilterHost host(ONDREL_FLT_PATH);
  OpenedFile opened = host.open(in);
  EXPECT_EQ(opened.rate, rate);
  EXPECT_EQ(opened.channels, 2);
  EXPECT_EQ(opened.bits, 16);
  EXPECT_EQ(opened.samples, samples);
  // The two records are the file's scot and the cart built from it.
  ASSERT_EQ(opened.records.size(), 2u);
  EXPECT_EQ(opened.records[0].type, "scot");
  EXPECT_EQ(opened.records[1].type, "cart");

  // The cart the host receives reads with the library's CartChunk.
  CartChunk cart;
  chunk_test::readBody(cart, opened.records[1].body);
  EXPECT_EQ(cart.getTitle(), "Morning Song");
  EXPECT_EQ(cart.getArtist(), "The Band");
  EXPECT_EQ(cart.getCut(), "1234");
  EXPECT_EQ(cart.getCategory(), "MUS");
  EXPECT_EQ(cart.getOutCue(), "Number one in 1987");
  EXPECT_EQ(cart.getUserDefinedText(), "F|1987");
  EXPECT_EQ(cart.getAirStartDate().getDate(), ccxx::Date(2026, 3, 4));
  EXPECT_EQ(cart.getAirEndDate().getDate(), ccxx::Date(2031, 8, 9));
  EXPECT_EQ(cart.getPostTimerLabel(0), "MRK1");
  // The audio start of 500 ms is rate / 2 samples, the EOM of 30500 ms is rate × 61 / 2 (1345050
  // at 44100 Hz), and the hook start of 5000 ms is rate × 5.
  EXPECT_EQ(cart.getPostTimerValue(0), rate / 2);
  EXPECT_EQ(cart.getPostTimerLabel(3), "SEC ");
  EXPECT_EQ(cart.getPostTimerValue(3), rate * 61 / 2);
  EXPECT_EQ(cart.getPostTimerLabel(4), "MRK2");
  EXPECT_EQ(cart.getPostTimerValue(4), rate * 5);

  // And, wrapped in a WAV file, with libsndfile.
  std::string wrapped = folder_.file("cart.wav");
  // The cart body goes into a plain WAV file so that a second reader, libsndfile, can check the
  // same bytes.
  Bytes fmt = concat({le16(1), le16(2), le32(rate), le32(rate * 4), le16(4), le16(16)});
  test_support::writeBytes(wrapped, chunk("RIFF", concat({bytesOf("WAVE"), chunk("fmt ", fmt),
                                                          chunk("cart", opened.records[1].body),
                                                          chunk("data", samples)})));
  // The SF_INFO is zeroed because libsndfile expects a format of 0 when opening a non-raw file for
  // reading.
  SF_INFO info{};
  SNDFILE* sf = sf_open(wrapped.c_str(), SFM_READ, &info);
  ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
  SF_CART_INFO peer{};
  ASSERT_EQ(sf_command(sf, SFC_GET_CART_INFO, &peer, sizeof peer), SF_TRUE);
  EXPECT_EQ(field(peer.title), "Morning Song");
  EXPECT_EQ(field(peer.artist), "The Band");
  EXPECT_EQ(field(peer.cut_id), "1234");
  EXPECT_EQ(field(peer.category), "MUS");
  EXPECT_EQ(field(peer.start_date), "2026/03/04");
  EXPECT_EQ(field(peer.end_date), "2031/08/09");
  EXPECT_EQ(field(peer.post_timers[1].usage), "EOD ");
  // The audio end of 32000 ms is rate × 32 samples, and the intro end of 8500 ms is rate × 17 / 2.
  EXPECT_EQ(peer.post_timers[1].value, static_cast<int>(rate * 32));
  EXPECT_EQ(field(peer.post_timers[2].usage), "INT ");
  EXPECT_EQ(peer.post_timers[2].value, static_cast<int>(rate * 17 / 2));
  sf_close(sf);

  // Saved with the cart and scot the host received, in several blocks.
  std::filesystem::create_directory(folder_.file("out"));
  host.save(folder_.file("out/take.wav"), opened.rate, opened.bits, opened.channels, opened.records,
            opened.samples, 1000);
  std::string saved = folder_.file("out/MUS1234.wav");
  ASSERT_TRUE(std::filesystem::exists(saved));
  EXPECT_FALSE(std::filesystem::exists(folder_.file("out/take.wav")));

  // The saved scot holds the values of the original file's, as the library reads both.
  auto original = sonorel::WaveFile::read(ccxx::String(in)).find<ScottChunk>();
  sonorel::WaveFile wave = sonorel::WaveFile::read(ccxx::String(saved));
  auto scot = wave.find<ScottChunk>();
  ASSERT_FALSE(scot.isNull());
  ASSERT_FALSE(original.isNull());
  EXPECT_EQ(scot->getTitle(), "Morning Song");
  EXPECT_EQ(scot->getArtist(), "The Band");
  EXPECT_EQ(scot->getTriggerTime(3), MUS_CODE_TIME);
  EXPECT_EQ(scot->getCart(), "1234");
  EXPECT_EQ(scot->getTrivia(), "Number one in 1987");
  EXPECT_EQ(scot->getEndingType(), 'F');
  EXPECT_EQ(scot->getYear(), "1987");
  EXPECT_EQ(scot->getAirStartDate().getDate(), ccxx::Date(2026, 3, 4));
  EXPECT_EQ(scot->getAirEndDate().getDate(), ccxx::Date(2031, 8, 9));
  EXPECT_EQ(scot->getAirStartDate().getDate(), original->getAirStartDate().getDate());
  EXPECT_EQ(scot->getAirEndDate().getDate(), original->getAirEndDate().getDate());
  EXPECT_TRUE(scot->isStereo());
  // Times within one sample at the file's rate.
  const double sample_ms = 1000.0 / rate;
  EXPECT_NEAR(scot->getAudioStartTime(), original->getAudioStartTime(), sample_ms);
  EXPECT_NEAR(scot->getIntroEndTime(), original->getIntroEndTime(), sample_ms);
  EXPECT_NEAR(scot->getEOMStartTime(), original->getEOMStartTime(), sample_ms);
  EXPECT_NEAR(scot->getAudioEndTime(), original->getAudioEndTime(), sample_ms);
  EXPECT_NEAR(scot->getHookStartTime(), original->getHookStartTime(), sample_ms);
  EXPECT_NEAR(scot->getHookEndTime(), original->getHookEndTime(), sample_ms);
  // These checks confirm that the library reads the original positions exactly as written, so the
  // NEAR comparisons above compare real values.
  EXPECT_EQ(original->getAudioStartTime(), 500u);
  EXPECT_EQ(original->getEOMStartTime(), 30500u);
  EXPECT_EQ(original->getHookStartTime(), 5000);

  // A peer reads the saved samples.
  SF_INFO saved_info{};
  sf = sf_open(saved.c_str(), SFM_READ, &saved_info);
  ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(saved_info.samplerate, static_cast<int>(rate));
  EXPECT_EQ(saved_info.channels, 2);
  // Eight spare shorts let a read longer than the data show up in the returned count.
  std::vector<short> back(samples.size() / 2 + 8);
  EXPECT_EQ(sf_read_short(sf, back.data(), static_cast<sf_count_t>(back.size())),
            static_cast<sf_count_t>(samples.size() / 2));
  EXPECT_EQ(std::memcmp(back.data(), samples.data(), samples.size()), 0);
  sf_close(sf);
}

INSTANTIATE_TEST_SUITE_P(Rates, HostRoundTripTest, ::testing::Values(44100u, 48000u));

TEST(HostEditTest, EditedCartTitleReachesTheSavedScot) {
  test_support::TempFolder folder("flt_edit");
  ScottChunk source = richScot();
  std::string in = folder.file("input.wav");
  test_support::writeBytes(in, waveWith(44100, chunk_test::writeBody(source), pcm(8000)));
  FilterHost host(ONDREL_FLT_PATH);
  OpenedFile opened = host.open(in);
  std::vector<SpecialData> records;
  for (const SpecialData& r : opened.records) {
    // Only the edited cart reaches the save, yet the renamed file's scot still has the EOM of
    // 30500 ms, carried by the cart's timers.
    if (r.type != "cart") continue;  // the editor hands back the cart alone
    flt_host::CartRecord cart(r.body);
    ASSERT_TRUE(cart.set("title", "New Title"));
    ASSERT_TRUE(cart.set("category", "ID"));
    ASSERT_TRUE(cart.set("cut", "12"));
    records.push_back({"cart", cart.body()});
  }
  host.save(folder.file("take.wav"), opened.rate, opened.bits, opened.channels, records,
            opened.samples);
  // The edited category "ID" and cut "12" give the name "ID 12xx.wav".
  sonorel::WaveFile wave = sonorel::WaveFile::read(ccxx::String(folder.file("ID 12xx.wav")));
  auto scot = wave.find<ScottChunk>();
  ASSERT_FALSE(scot.isNull());
  EXPECT_EQ(scot->getTitle(), "New Title");
  EXPECT_EQ(scot->getCart(), "12");
  EXPECT_EQ(scot->getEOMStartTime(), 30500u);
}

// The plug-in's start-up: its log file sits beside the host program.
TEST(HostStartupTest, LogFileBesideTheHostProgram) {
  test_support::TempFolder folder("flt_startup");
  namespace fs = std::filesystem;
  // The host program and the plug-in are copied into one temporary folder, where the log file is
  // then looked for.
  fs::copy_file(FLT_HOST_PATH, folder.file("flt-host"));
  fs::copy_file(ONDREL_FLT_PATH, folder.file(fs::path(ONDREL_FLT_PATH).filename().string()));
  ScottChunk source = richScot();
  std::string in = folder.file("in.wav");
  test_support::writeBytes(in, waveWith(44100, chunk_test::writeBody(source), pcm(8000)));

  // Each run sends all of its output to out.txt. std::system returns the command's status, and 0
  // is expected.
  auto run = [&](const std::string& options) {
    std::string command = "\"" + folder.file("flt-host") + "\" " + options + " open \"" + in +
                          "\" > \"" + folder.file("out.txt") + "\" 2>&1";
    return std::system(command.c_str());
  };
  auto logLines = [&] {
    std::vector<std::string> lines;
    std::ifstream log(folder.file("ondrel.log"));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  };
  // A line that is not found gives lines.size(), which makes the ASSERT_LT checks that follow
  // fail.
  auto indexOf = [](const std::vector<std::string>& lines, const std::string& text, size_t from) {
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return i;
    return lines.size();
  };

  ASSERT_EQ(run(""), 0);
  std::vector<std::string> lines = logLines();
  ASSERT_FALSE(lines.empty());
  // The first log line must be the plug-in's start-up message at INFO level.
  EXPECT_NE(lines[0].find("INFO audition_plugin:"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" - Plugin initialized"), std::string::npos) << lines[0];
  size_t detached = indexOf(lines, " - Plugin DETACHED", 0);
  ASSERT_LT(detached + 1, lines.size());
  // The line after DETACHED tells how the plug-in was unloaded: by LoadLibrary in a normal run.
  EXPECT_NE(lines[detached + 1].find(" - by LoadLibrary"), std::string::npos);

  ASSERT_EQ(run("--stay-loaded"), 0);
  lines = logLines();
  // The search starts after the first run's pair of lines, which needs the log to keep the earlier
  // run's lines. With --stay-loaded, the unload is reported "from Static".
  detached = indexOf(lines, " - Plugin DETACHED", detached + 2);
  ASSERT_LT(detached + 1, lines.size());
  EXPECT_NE(lines[detached + 1].find(" - from Static"), std::string::npos);
}

}  // namespace
