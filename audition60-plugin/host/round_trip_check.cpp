/*
 * Builds synthetic WAV files with a scot chunk in several layouts and sends each through a full
 * import and export by the plug-in, then compares the exported scot fields and samples with what
 * went in. variants() lists the cases. The fixture functions build each case's scot values, its
 * samples and the whole file from WavImage pieces. run() writes the input, imports it, checks
 * result codes and the _PMX packet, re-exports with that packet as the XMP host chunk, then reads
 * the output back. runWithViewer() wraps the full run with log-viewer and message-box capture.
 * Mismatches are collected as text lines rather than stopping the run.
 */
#include "round_trip_check.h"

#include <cstring>
#include <sstream>

namespace sonorel::amio {

namespace {
// Adds a line such as "title: expected [a], got [b]" only on a mismatch; T must support == and
// stream output.
template <typename T>
void expectEqual(std::vector<std::string>& problems, const char* what, const T& expected,
                 const T& actual) {
  if (expected == actual) return;
  std::ostringstream text;
  text << what << ": expected [" << expected << "], got [" << actual << "]";
  problems.push_back(text.str());
}

// Widens both sides to long long so int32_t, int64_t and char fields all use one instantiation; a
// char such as 'S' is therefore reported as its number, 83.
void expectEqualNumber(std::vector<std::string>& problems, const char* what, long long expected,
                       long long actual) {
  expectEqual(problems, what, expected, actual);
}
}  // namespace

// Each entry varies the rate, whether scot comes before fmt, the rate word stored in the record,
// whether odd-sized extra chunks are present, and the date and final numeric fields. Some entries
// deliberately store a rate word that disagrees with the file, e.g. 441 for a 32 kHz file, or 0.
std::vector<RoundTripCheck::Variant> RoundTripCheck::variants() {
  return {
      {"8 kHz, scot after fmt", SAMPLE_RATE, false, SAMPLE_RATE / 100, false, "010226", "123126",
       "061525", 0x80 | 14},
      {"32 kHz, scot before fmt", 32000, true, 320, false, "010226", "123126", "061525", 0x80 | 14},
      {"32 kHz, scot after fmt, odd chunks", 32000, false, 320, true, "010226", "123126", "061525",
       0x80 | 14},
      {"32 kHz, rate word of 44.1 kHz", 32000, true, 441, false, "010226", "123126", "061525",
       0x80 | 14},
      {"44.1 kHz, scot before fmt, odd chunks", 44100, true, 441, true, "010226", "123126",
       "061525", 0x80 | 14},
      {"44.1 kHz, scot after fmt, sentinel dates", 44100, false, 441, false, "000000", "999999",
       "999999", 0x00},
      {"48 kHz, scot before fmt, no rate word", 48000, true, 0, false, "010226", "123126", "061525",
       0x80 | 14},
      {"48 kHz, scot before fmt, odd chunks, sentinel dates", 48000, true, 480, true, "000000",
       "999999", "000000", 0x80},
      {"48 kHz, scot after fmt", 48000, false, 480, false, "021524", "130124", "022924", 0x80 | 23},
  };
}

// The overloads without an argument build the first variant's fixture.
WavImage::ScotValues RoundTripCheck::fixtureValues() { return fixtureValues(variants().front()); }

std::vector<std::vector<int16_t>> RoundTripCheck::fixtureSamples() {
  return fixtureSamples(variants().front());
}

std::string RoundTripCheck::fixtureFile() { return fixtureFile(variants().front()); }

// The ampersands, angle brackets and quotes in the text fields test escaping on the way into the
// XMP packet and back into the scot chunk.
WavImage::ScotValues RoundTripCheck::fixtureValues(const Variant& variant) {
  WavImage::ScotValues v;
  v.attributes = 0x80;
  v.title = "Rock & Roll <Live>";
  v.artist = "Smith & \"Sons\"";
  v.trivia = "Recorded at Joe's";
  v.cart = "4711";
  v.length_text = " 0:09";
  v.start_seconds = 2;
  v.start_hundredths = 50;
  v.length_seconds = 9;
  v.length_hundredths = 50;
  v.start_date = variant.start_date;
  v.end_date = variant.end_date;
  v.rate_word = variant.rate_word;
  v.stereo = 'S';
  v.eom_tenths = 90;
  v.eom_length = 50;
  v.intro = "03";
  v.year = "2026";
  v.record_hour = variant.record_hour;
  v.record_date = variant.record_date;
  return v;
}

// Two seconds-long ramps: the left channel rises by 37 per frame starting at -32768, the right
// falls by 11 starting at 32767; at i = 1 they give -32731 and 32756. The unsigned arithmetic
// wraps, and the cast keeps the low 16 bits.
std::vector<std::vector<int16_t>> RoundTripCheck::fixtureSamples(const Variant& variant) {
  std::size_t frames = std::size_t{variant.sample_rate} * SECONDS;
  std::vector<std::vector<int16_t>> channels(2, std::vector<int16_t>(frames));
  for (std::size_t i = 0; i < frames; ++i) {
    channels[0][i] = static_cast<int16_t>((i * 37) % 65536 - 32768);
    channels[1][i] = static_cast<int16_t>(32767 - static_cast<int>((i * 11) % 65536));
  }
  return channels;
}

std::string RoundTripCheck::fixtureFile(const Variant& variant) {
  std::string fmt = WavImage::chunk("fmt ", WavImage::fmtBody(2, variant.sample_rate, 16));
  std::string scot = WavImage::chunk("scot", WavImage::scotBody(fixtureValues(variant)));
  std::string data = WavImage::chunk("data", WavImage::interleave16(fixtureSamples(variant)));
  std::vector<std::string> chunks;
  // Odd-sized chunks as other tools leave them: a bext with its coding
  // history, filler, a text chunk.
  if (variant.odd_chunks) chunks.push_back(WavImage::chunk("bext", std::string(631, 'b')));
  // Order: optional bext, the first of scot or fmt, optional JUNK, the other one, optional afsp,
  // then data last. The bext body (631 bytes) and the JUNK body (7 bytes) have odd lengths.
  chunks.push_back(variant.scot_before_fmt ? scot : fmt);
  if (variant.odd_chunks) chunks.push_back(WavImage::chunk("JUNK", std::string(7, '\0')));
  chunks.push_back(variant.scot_before_fmt ? fmt : scot);
  if (variant.odd_chunks) chunks.push_back(WavImage::chunk("afsp", "AFspdate=x\0\0\0"));
  chunks.push_back(data);
  return WavImage::riff(chunks);
}

// Outputs are named RT10.wav, RT11.wav and so on, which fixes the cart that run() expects. Every
// variant overwrites the same RTIN.wav input.
std::vector<std::string> RoundTripCheck::run(HostSimulator& host, const std::string& folder) {
  std::vector<std::string> problems;
  std::vector<Variant> all = variants();
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::string output = folder + "/RT" + std::to_string(10 + i) + ".wav";
    for (const std::string& problem : run(host, folder, all[i], output))
      problems.push_back(std::string(all[i].name) + ": " + problem);
  }
  return problems;
}

std::vector<std::string> RoundTripCheck::run(HostSimulator& host, const std::string& folder,
                                             const Variant& variant, const std::string& output) {
  std::vector<std::string> problems;
  std::string input = folder + "/RTIN.wav";
  // Without an input file there is nothing to import, so this is the only problem reported.
  if (!WavImage::writeFile(input, fixtureFile(variant))) return {"cannot write " + input};

  HostSimulator::Import imported = host.importFile(input);
  expectEqualNumber(problems, "open result", AMIO_OK, imported.open_result);
  expectEqualNumber(problems, "ReadMeta result", AMIO_OK, imported.meta_result);
  expectEqualNumber(problems, "channels", 2, imported.channels);
  expectEqualNumber(problems, "sample rate", variant.sample_rate, imported.sample_rate);
  expectEqualNumber(problems, "frames", static_cast<long long>(variant.sample_rate) * SECONDS,
                    imported.frames);
  // The title must arrive XML-escaped, with & as &amp;, < as &lt; and > as &gt;.
  if (imported.pmx.find("<Calvantis:Title>Rock &amp; Roll &lt;Live&gt;</Calvantis:Title>") ==
      std::string::npos) {
    problems.push_back("the packet does not hold the escaped title");
  }
  // The frame rate must be "f" followed by the file's own rate, e.g. "f32000<", even when the
  // record's rate word says 441.
  if (imported.pmx.find("<xmpDM:frameRate>f" + std::to_string(variant.sample_rate) + "<") ==
      std::string::npos) {
    problems.push_back("the packet does not state the file's rate");
  }

  HostSimulator::ExportRequest request;
  // Reads the imported data as stereo 16-bit, 4 bytes per frame, low byte first, into one buffer
  // per channel.
  request.channels.assign(2, std::vector<int16_t>(imported.samples.size() / 4));
  for (std::size_t i = 0; i < request.channels[0].size(); ++i) {
    for (std::size_t c = 0; c < 2; ++c) {
      auto lo = static_cast<unsigned char>(imported.samples[i * 4 + c * 2]);
      auto hi = static_cast<unsigned char>(imported.samples[i * 4 + c * 2 + 1]);
      request.channels[c][i] = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    }
  }
  request.sample_rate = imported.sample_rate;
  // The packet is returned unchanged as the XMP chunk. Blocks of 10000 frames make several
  // WriteSamples calls, and the last block is shorter when the frame count is not a multiple of
  // 10000.
  request.host_chunks.push_back(HostSimulator::xmpChunk(imported.pmx));
  request.block_frames = 10000;
  HostSimulator::Export exported = host.exportFile(output, request);
  expectEqualNumber(problems, "WriteStart result", AMIO_OK, exported.start_result);
  for (int32_t rc : exported.sample_results)
    expectEqualNumber(problems, "WriteSamples result", AMIO_OK, rc);
  expectEqualNumber(problems, "WriteFinish result", AMIO_OK, exported.finish_result);

  // Without both chunks none of the field or sample comparisons can run, so the check stops here.
  std::string file = WavImage::readFile(output);
  std::vector<WavImage::Chunk> chunks = WavImage::chunks(file);
  const WavImage::Chunk* scot = WavImage::find(chunks, "scot");
  const WavImage::Chunk* data = WavImage::find(chunks, "data");
  if (scot == nullptr || data == nullptr) {
    problems.push_back("the exported file lacks its scot or data chunk");
    return problems;
  }
  WavImage::ScotValues want = fixtureValues(variant);
  WavImage::ScotValues got = WavImage::parseScot(scot->body);
  expectEqual(problems, "title", want.title, got.title);
  expectEqual(problems, "artist", want.artist, got.artist);
  expectEqual(problems, "trivia", want.trivia, got.trivia);
  expectEqualNumber(problems, "start seconds", want.start_seconds, got.start_seconds);
  expectEqualNumber(problems, "start hundredths", want.start_hundredths, got.start_hundredths);
  expectEqual(problems, "intro", want.intro, got.intro);
  expectEqualNumber(problems, "EOM start", want.eom_tenths, got.eom_tenths);
  expectEqualNumber(problems, "EOM length", want.eom_length, got.eom_length);
  expectEqualNumber(problems, "length seconds", want.length_seconds, got.length_seconds);
  expectEqualNumber(problems, "length hundredths", want.length_hundredths, got.length_hundredths);
  expectEqual(problems, "length text", want.length_text, got.length_text);
  expectEqual(problems, "start date", want.start_date, got.start_date);
  expectEqual(problems, "end date", want.end_date, got.end_date);
  expectEqual(problems, "year", want.year, got.year);
  expectEqual(problems, "record date", want.record_date, got.record_date);
  expectEqualNumber(problems, "record hour", want.record_hour, got.record_hour);
  // The file's rate, whatever the record said.
  expectEqualNumber(problems, "sample rate word", variant.sample_rate / 100, got.rate_word);
  expectEqualNumber(problems, "stereo", want.stereo, got.stereo);
  // The expected cart is the four characters before the last dot, taken only when they lie after
  // the last separator, e.g. "out/RT10.wav" gives "RT10"; otherwise an empty cart is expected.
  std::size_t slash = output.find_last_of("/\\");
  std::size_t dot = output.find_last_of('.');
  std::string cart =
      dot >= 4 && (slash == std::string::npos || dot - 4 > slash) ? output.substr(dot - 4, 4) : "";
  expectEqual(problems, "cart", cart, got.cart);
  // Compared with freshly generated samples rather than the imported ones, so a loss in either the
  // import or the export shows up.
  std::string inputData = WavImage::interleave16(fixtureSamples(variant));
  if (data->body != inputData) problems.push_back("the exported samples differ from the input's");
  return problems;
}

// Opens the viewer first, then discards any earlier log and box records so that only this run is
// judged. Dismissal is turned on so that exports cannot hang on a message box. The viewer is
// closed before the records are checked.
std::vector<std::string> RoundTripCheck::runWithViewer(HostSimulator& host,
                                                       const std::string& folder) {
  if (!host.openViewer()) return {"no log viewer window could be created"};
  host.takeLog();
  host.takeMessageBoxes();
  host.setDismissMessageBoxes(true);
  std::vector<std::string> problems = run(host, folder);
  std::vector<HostSimulator::CopyDataRecord> log = host.takeLog();
  std::vector<HostSimulator::MessageBoxRecord> boxes = host.takeMessageBoxes();
  host.closeViewer();

  bool sawOpen = false;
  for (const HostSimulator::CopyDataRecord& record : log) {
    // Every record must carry tag 444.
    if (record.tag != 444)
      problems.push_back("a copy-data record with tag " + std::to_string(record.tag));
    // The byte count must equal the stored length, be nonzero, end in NUL, and have no earlier
    // NUL: "Called Open 5" has 13 characters, so its count must be 14.
    if (record.bytes.size() != record.byte_count || record.byte_count == 0 ||
        record.bytes.back() != '\0' || std::strlen(record.bytes.c_str()) + 1 != record.byte_count) {
      problems.push_back("a copy-data record whose byte count is not its text's length + 1");
    }
    // At least one record must be exactly "Called Open 5".
    if (std::strcmp(record.bytes.c_str(), "Called Open 5") == 0) sawOpen = true;
  }
  if (!sawOpen) problems.push_back("the viewer did not receive \"Called Open 5\"");
  bool sawBox = false;
  for (const HostSimulator::MessageBoxRecord& box : boxes) {
    // At least one box must have this exact caption and text; other boxes are ignored.
    sawBox = sawBox || (box.caption == "Calvantis" && box.text == "Saved Using Calvantis Write");
  }
  if (!sawBox)
    problems.push_back(
        "no \"Calvantis\" message box saying \"Saved Using Calvantis Write\" was seen");
  return problems;
}

}  // namespace sonorel::amio
