/*
 * Runs the plugin's import and export end to end through the PluginTest fixture's host simulator
 * and checks that scot values and samples survive. RoundTripCheck supplies the fixture file, its
 * values and samples, and the list of variants. Each check returns a list of problems that is
 * empty on success, and joined prints that list one problem per line. The parameterized suite runs
 * every variant as a separate test named after it.
 */
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "plugin_fixture.h"
#include "round_trip_check.h"

using sonorel::amio::HostSimulator;
using sonorel::amio::RoundTripCheck;
using sonorel::amio::WavImage;

namespace {
std::string joined(const std::vector<std::string>& problems) {
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  return all;
}
}  // namespace

TEST_F(PluginTest, ImportThenExportKeepsScotValuesAndSamples) {
  std::vector<std::string> problems = RoundTripCheck::run(host(), folder_.path());
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(PluginTest, RoundTripTalksToTheLogViewerAndShowsTheMessageBox) {
  std::vector<std::string> problems = RoundTripCheck::runWithViewer(host(), folder_.path());
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(PluginTest, RoundTripThroughASidecarFile) {
  // Imports a WAV written from the fixture to obtain its packet, then saves that packet as
  // 0042.xmp, the sidecar path Pack derives for 0042.wav.
  std::string input = writeFixture("SIDE.wav", RoundTripCheck::fixtureFile());
  HostSimulator::Import imported = host().importFile(input);
  ASSERT_FALSE(imported.pmx.empty());
  WavImage::writeFile(folder_.file("0042.xmp"), imported.pmx);
  // The request carries only samples and a rate, so the scot values checked below are expected to
  // reach 0042.wav from the sidecar.
  HostSimulator::ExportRequest r;
  r.channels = RoundTripCheck::fixtureSamples();
  r.sample_rate = RoundTripCheck::SAMPLE_RATE;
  host().exportFile(folder_.file("0042.wav"), r);
  std::vector<WavImage::Chunk> chunks =
      WavImage::chunks(WavImage::readFile(folder_.file("0042.wav")));
  WavImage::ScotValues got = WavImage::parseScot(WavImage::find(chunks, "scot")->body);
  WavImage::ScotValues want = RoundTripCheck::fixtureValues();
  EXPECT_EQ(got.title, want.title);
  EXPECT_EQ(got.artist, want.artist);
  EXPECT_EQ(got.trivia, want.trivia);
  EXPECT_EQ(got.start_seconds, want.start_seconds);
  EXPECT_EQ(got.start_hundredths, want.start_hundredths);
  EXPECT_EQ(got.intro, want.intro);
  EXPECT_EQ(got.eom_tenths, want.eom_tenths);
  EXPECT_EQ(got.start_date, want.start_date);
  EXPECT_EQ(got.end_date, want.end_date);
  EXPECT_EQ(got.year, want.year);
  EXPECT_EQ(got.record_date, want.record_date);
  // The cart follows the exported file's name, not the fixture's cart.
  EXPECT_EQ(got.cart, "0042");
  EXPECT_EQ(WavImage::find(chunks, "data")->body,
            WavImage::interleave16(RoundTripCheck::fixtureSamples()));
}

namespace sonorel::amio {
// gtest finds this overload by argument-dependent lookup and prints the variant's name in failure
// output instead of its raw bytes.
void PrintTo(const RoundTripCheck::Variant& variant, std::ostream* out) { *out << variant.name; }
}  // namespace sonorel::amio

// Every variant on its own, so a failure names the rate, the chunk order and what else the file
// holds.
class RoundTripVariantTest : public PluginTest,
                             public ::testing::WithParamInterface<RoundTripCheck::Variant> {};

TEST_P(RoundTripVariantTest, ImportThenExportKeepsEveryValueThePacketCarries) {
  std::vector<std::string> problems =
      RoundTripCheck::run(host(), folder_.path(), GetParam(), folder_.file("RT42.wav"));
  EXPECT_TRUE(problems.empty()) << GetParam().name << "\n" << joined(problems);
}

INSTANTIATE_TEST_SUITE_P(RatesOrdersAndSentinels, RoundTripVariantTest,
                         ::testing::ValuesIn(RoundTripCheck::variants()),
                         [](const ::testing::TestParamInfo<RoundTripCheck::Variant>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             // gtest accepts only letters, digits and underscores in test names,
                             // so every other character becomes _; the cast to unsigned char keeps
                             // isalnum defined for bytes above 127.
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });
