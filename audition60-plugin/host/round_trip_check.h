#ifndef SONOREL_AMIO_HOST_ROUND_TRIP_CHECK_H
#define SONOREL_AMIO_HOST_ROUND_TRIP_CHECK_H

#include <string>
#include <vector>

#include "host_simulator.h"
#include "wav_image.h"

namespace sonorel::amio {

// The editor's round trip: import a WAV with a scot chunk, export its
// samples with the XMP packet the import produced, and compare.
class RoundTripCheck {
public:
  static constexpr uint32_t SAMPLE_RATE = 8000;
  static constexpr std::size_t FRAMES = 96000;  // 12 s

  // The scot values of the fixture: texts with ampersands, a cue-in of
  // 2.5 s, an intro, an EOM, start and end dates, a year and a record date.
  static WavImage::ScotValues fixtureValues();
  static std::vector<std::vector<int16_t>> fixtureSamples();
  static std::string fixtureFile();

  // Runs the round trip in `folder` (created by the caller); returns the
  // differences found, empty when the exported file is right.
  static std::vector<std::string> run(HostSimulator& host, const std::string& folder);
  // The same, checking also the log viewer's records and the message box.
  static std::vector<std::string> runWithViewer(HostSimulator& host, const std::string& folder);
};

}  // namespace sonorel::amio

#endif
