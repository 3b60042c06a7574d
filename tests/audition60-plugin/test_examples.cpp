// The bundled example files, imported through the plug-in as the editor would:
// their markers must land where their scot records put them.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "plugin_fixture.h"

using sonorel::amio::HostSimulator;
using sonorel::amio::WavImage;

namespace {
struct Marker {
  std::string name;
  int64_t frames = 0;
};

std::string valueAfter(const std::string& text, const std::string& tag, std::size_t from = 0) {
  std::size_t at = text.find(tag, from);
  if (at == std::string::npos) return "";
  std::size_t start = at + tag.size();
  return text.substr(start, text.find('<', start) - start);
}

std::vector<Marker> markersOf(const std::string& pmx) {
  std::vector<Marker> markers;
  std::size_t end = pmx.find("</xmpDM:markers>");
  for (std::size_t at = pmx.find("<xmpDM:startTime>"); at < end;
       at = pmx.find("<xmpDM:startTime>", at + 1)) {
    markers.push_back({valueAfter(pmx, "<xmpDM:name>", at),
                       std::stoll(valueAfter(pmx, "<xmpDM:startTime>", at))});
  }
  return markers;
}

struct Expected {
  int32_t sample_rate;
  double eom_seconds;  // the EOM, in whole tenths of a second as the record holds it
};
}  // namespace

TEST_F(PluginTest, EveryBundledExampleShowsItsMarkersAtTheirTimesInSeconds) {
  // Each example has its audio start at 0 and an intro under a second, so
  // the EOM is its only marker.
  const std::map<std::string, Expected> expected = {
      {"station_id.wav", {44100, 0.2}},
      {"weather_promo.wav", {8000, 1.2}},
      {"traffic_bed.wav", {44100, 2.7}},
  };
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(AMIO_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".wav") continue;
    std::string name = entry.path().filename().string();
    auto want = expected.find(name);
    ASSERT_NE(want, expected.end()) << "no expectation for the example " << name;
    ++seen;

    std::vector<WavImage::Chunk> chunks =
        WavImage::chunks(WavImage::readFile(entry.path().string()));
    const WavImage::Chunk* scot = WavImage::find(chunks, "scot");
    ASSERT_NE(scot, nullptr) << name;
    EXPECT_EQ(WavImage::parseScot(scot->body).rate_word, want->second.sample_rate / 100) << name;

    HostSimulator::Import imported = host().importFile(entry.path().string());
    ASSERT_EQ(imported.meta_result, AMIO_OK) << name;
    EXPECT_EQ(imported.sample_rate, want->second.sample_rate) << name;
    EXPECT_EQ(valueAfter(imported.pmx, "<xmpDM:frameRate>"),
              "f" + std::to_string(want->second.sample_rate))
        << name;
    std::vector<Marker> markers = markersOf(imported.pmx);
    ASSERT_EQ(markers.size(), 1u) << name;
    EXPECT_EQ(markers[0].name, "Eom") << name;
    EXPECT_DOUBLE_EQ(static_cast<double>(markers[0].frames) / imported.sample_rate,
                     want->second.eom_seconds)
        << name;
  }
  EXPECT_EQ(seen, expected.size());
}
