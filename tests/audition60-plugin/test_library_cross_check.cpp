// The plug-in writes scot records with code of its own; the library reads them with ScottChunk.
// Both must agree on every field an automation system plays from.
#include <string>

#include "plugin_fixture.h"
#include "round_trip_check.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/wave/wave_file.h"

using sonorel::amio::HostSimulator;
using sonorel::amio::RoundTripCheck;

namespace {

// Reads the file with the library and returns its scot chunk (null when there is none).
ccxx::SharedPtr<sonorel::ScottChunk> readScot(const std::string& path) {
  return sonorel::WaveFile::read(ccxx::String(path)).find<sonorel::ScottChunk>();
}

}  // namespace

TEST_F(PluginTest, LibraryReadsTheExportedScotAsTheImportedOne) {
  std::string input = writeFixture("XCIN.wav", RoundTripCheck::fixtureFile());
  HostSimulator::Import imported = host().importFile(input);
  ASSERT_FALSE(imported.pmx.empty());
  HostSimulator::ExportRequest request;
  request.channels = RoundTripCheck::fixtureSamples();
  request.sample_rate = RoundTripCheck::SAMPLE_RATE;
  request.host_chunks.push_back(HostSimulator::xmpChunk(imported.pmx));
  std::string output = folder_.file("XC01.wav");
  host().exportFile(output, request);

  auto original = readScot(input);
  auto exported = readScot(output);
  ASSERT_FALSE(original.isNull());
  ASSERT_FALSE(exported.isNull());

  EXPECT_EQ(exported->getTitle(), "Rock & Roll <Live>");
  EXPECT_EQ(exported->getArtist(), "Smith & \"Sons\"");
  EXPECT_EQ(exported->getTrivia(), "Recorded at Joe's");
  EXPECT_EQ(exported->getAudioStartTime(), 2500u);
  EXPECT_EQ(exported->getIntroEndTime(), original->getIntroEndTime());
  EXPECT_EQ(exported->getEOMStartTime(), original->getEOMStartTime());
  EXPECT_EQ(exported->getAudioEndTime(), original->getAudioEndTime());
  EXPECT_EQ(exported->getAirStartDate(), original->getAirStartDate());
  EXPECT_EQ(exported->getAirEndDate(), original->getAirEndDate());
  EXPECT_EQ(exported->getRecordDate(), original->getRecordDate());
  EXPECT_EQ(exported->getAirStartDate().getYear(), 2026);
  EXPECT_EQ(exported->getAirEndDate().getMonth(), 12);
}
