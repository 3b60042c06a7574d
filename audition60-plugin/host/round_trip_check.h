#pragma once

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
  static constexpr std::size_t SECONDS = 12;
  static constexpr std::size_t FRAMES = SAMPLE_RATE * SECONDS;

  // One fixture file of the round trip: its rate, where its scot chunk
  // stands, what the record says and which other chunks surround it.
  struct Variant {
    const char* name;
    uint32_t sample_rate;
    bool scot_before_fmt;
    uint16_t rate_word;  // as the record states it, right or not
    bool odd_chunks;     // odd-sized chunks (each with its pad byte) before fmt, scot and data
    const char* start_date;
    const char* end_date;
    const char* record_date;
    uint8_t record_hour;
  };
  // The first is the fixture below; the others cover three sample rates, both
  // orders of scot and fmt, a wrong rate word, odd chunks and the date sentinels.
  static std::vector<Variant> variants();

  // The scot values of the fixture: texts with ampersands, a cue-in of
  // 2.5 s, an intro, an EOM, start and end dates, a year and a record date.
  static WavImage::ScotValues fixtureValues();
  static std::vector<std::vector<int16_t>> fixtureSamples();
  static std::string fixtureFile();
  static WavImage::ScotValues fixtureValues(const Variant& variant);
  static std::vector<std::vector<int16_t>> fixtureSamples(const Variant& variant);
  static std::string fixtureFile(const Variant& variant);

  // Runs the round trip of every variant in `folder` (created by the
  // caller); returns the differences found, empty when the exported files are right.
  static std::vector<std::string> run(HostSimulator& host, const std::string& folder);
  // The round trip of one variant; `output` names the exported file, whose
  // cart is the four characters before its extension.
  static std::vector<std::string> run(HostSimulator& host, const std::string& folder,
                                      const Variant& variant, const std::string& output);
  // The same, checking also the log viewer's records and the message box.
  static std::vector<std::string> runWithViewer(HostSimulator& host, const std::string& folder);
};

}  // namespace sonorel::amio
