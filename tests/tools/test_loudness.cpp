// `sonorel loudness`: the EBU Tech 3341 and 3342 test signals, generated here, measure as those
// documents require; --write stores the values in bext version 2 and copies everything else byte
// for byte; libsndfile reads what was written.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/wave/wave_file.h"
#include "support/bytes.h"
#include "tool_test_support.h"

namespace {

using namespace tool_test;
using sonorel::BWFExtensionChunk;
using test_support::append;
using test_support::bytesOf;
using test_support::chunk;
using test_support::concat;
using test_support::le16;
using test_support::le32;

// Every generated file uses this rate: it goes into the fmt chunk's rate and byte-rate fields,
// converts seconds to frames, and is what the tool must report as sample_rate.
constexpr unsigned RATE = 48000;
constexpr double PI = 3.14159265358979323846;

// A stretch of sine tone: level in dBFS (peak), duration, frequency and starting phase.
struct Tone {
  double dbfs;
  double seconds;
  // With these defaults a two-value brace such as {-23, 20} gives a 1 kHz tone starting at zero
  // phase.
  double frequency = 1000;
  double phase = 0;
};

// Interleaved samples of the tones one after another in every channel, each channel offset by its
// gain in dB; the phase runs on across the stretches.
std::vector<double> tones(const std::vector<Tone>& stretches, const std::vector<double>& gains_db) {
  // Gains become linear factors: 0 dB gives 1, and -28 dB gives 10^(-1.4), about 0.0398.
  std::vector<double> gains;
  for (double gain : gains_db) gains.push_back(std::pow(10.0, gain / 20.0));
  std::vector<double> values;
  // n counts frames across all stretches rather than restarting at each one, so the sine continues
  // without a phase jump where the level changes.
  size_t n = 0;
  for (const Tone& tone : stretches) {
    // The result is rounded rather than truncated, so a product such as 1.34 * 48000 that lands
    // just below 64320 in floating point still yields 64320 frames; 20.1 s gives 964800.
    const size_t frames = static_cast<size_t>(std::lround(tone.seconds * RATE));
    // The dBFS level is the peak amplitude: -23 dBFS gives 10^(-1.15), about 0.0708, and -6.02
    // gives about 0.5.
    const double amplitude = std::pow(10.0, tone.dbfs / 20.0);
    for (size_t i = 0; i < frames; ++i, ++n) {
      const double v =
          amplitude *
          std::sin(2 * PI * tone.frequency * static_cast<double>(n) / RATE + tone.phase);
      // One value per channel for each frame gives the interleaved order a data chunk expects; the
      // channel count is the number of gains.
      for (double gain : gains) values.push_back(v * gain);
    }
  }
  return values;
}

// Two channels, both at 0 dB, so each carries the tone at its stated level.
const std::vector<double> STEREO = {0, 0};

// The fields go in WAVE fmt order: tag, channels, rate, byte rate, block align, bits. For stereo
// 16-bit, align is 2 * 16 / 8 = 4 and the byte rate is 192000.
Bytes formatChunk(unsigned tag, unsigned channels, unsigned bits) {
  const unsigned align = channels * bits / 8;
  Bytes body =
      concat({le16(static_cast<std::uint16_t>(tag)), le16(static_cast<std::uint16_t>(channels)),
              le32(RATE), le32(RATE * align), le16(static_cast<std::uint16_t>(align)),
              le16(static_cast<std::uint16_t>(bits))});
  // Only a non-PCM tag, such as 3 for float or 6 for A-law, gets the extra 16-bit size field set
  // to zero, giving an 18-byte body; tag 1 keeps the 16-byte form.
  if (tag != 1) append(body, le16(0));
  return chunk("fmt ", body);
}

Bytes riffFile(const std::vector<Bytes>& chunks) {
  Bytes inner = bytesOf("WAVE");
  for (const Bytes& c : chunks) append(inner, c);
  // The RIFF size covers "WAVE" and every chunk, which is the whole file less the 8-byte RIFF
  // header.
  return concat({bytesOf("RIFF"), le32(static_cast<std::uint32_t>(inner.size())), inner});
}

// 16-bit PCM, rounded and clipped.
Bytes pcm16Data(const std::vector<double>& values) {
  Bytes body;
  body.reserve(values.size() * 2);
  for (double v : values) {
    // Full scale maps to 32768, so +1.0 clamps to 32767 while -1.0 stays at -32768; anything
    // louder is clipped.
    const long s = std::max(-32768L, std::min(32767L, std::lround(v * 32768.0)));
    // The cast through int16 gives the two's-complement bit pattern, which is then stored low byte
    // first.
    const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(s));
    body.push_back(static_cast<unsigned char>(word));
    body.push_back(static_cast<unsigned char>(word >> 8));
  }
  return chunk("data", body);
}

// 32-bit float: values beyond full scale stay as they are.
Bytes float32Data(const std::vector<double>& values) {
  Bytes body;
  body.reserve(values.size() * 4);
  for (double v : values) {
    const float f = static_cast<float>(v);
    std::uint32_t word;
    // memcpy copies the float's bit pattern into an integer, and the loop stores it little-endian;
    // a value such as 1.41 keeps its size, as the float true-peak case needs.
    std::memcpy(&word, &f, sizeof word);
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<unsigned char>(word >> (8 * i)));
  }
  return chunk("data", body);
}

std::string writeWav(const TempDir& dir, const std::string& name,
                     const std::vector<Bytes>& chunks) {
  const std::string path = dir.path(name);
  writeFile(path, riffFile(chunks));
  return path;
}

std::string pcm16Wav(const TempDir& dir, const std::string& name, const std::vector<double>& values,
                     unsigned channels) {
  return writeWav(dir, name, {formatChunk(1, channels, 16), pcm16Data(values)});
}

// Runs `sonorel loudness --json` on one file and returns its document.
nlohmann::json measure(const std::string& path) {
  // --json makes stdout a single JSON document, which is parsed below.
  RunResult r = runTool({"loudness", "--json", path});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // A failed run yields a null document instead of parsing output that may be empty, so each
  // caller's is_object assertion ends the case.
  if (r.exit_code != 0) return nlohmann::json();
  return nlohmann::json::parse(r.out);
}

// The list is copied times times end to end; case 9 repeats 3 s of tone five times, 15 s in all.
std::vector<Tone> repeated(const std::vector<Tone>& stretches, int times) {
  std::vector<Tone> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), stretches.begin(), stretches.end());
  return all;
}

TEST(LoudnessCommand, Tech3341MinimumRequirementSignalsMeasureWithinATenthOfALU) {
  // NaN marks a value the case does not check; std::isnan skips it below, since NaN would fail
  // every comparison.
  constexpr double ANY = NAN;
  struct Case {
    const char* name;
    std::vector<Tone> stretches;
    std::vector<double> gains_db;
    // Expected values; ANY where the case says nothing.
    double integrated;
    double max_momentary;
    double max_short_term;
  };
  // Case 6 plays a 0 dBFS tone and sets each channel's level through its gain, so five channels
  // are written.
  const Case cases[] = {
      {"case 1: -23 dBFS for 20 s", {{-23, 20}}, STEREO, -23, -23, -23},
      {"case 2: -33 dBFS for 20 s", {{-33, 20}}, STEREO, -33, -33, -33},
      {"case 3: relative gate", {{-36, 10}, {-23, 60}, {-36, 10}}, STEREO, -23, ANY, ANY},
      {"case 4: absolute gate",
       {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}},
       STEREO,
       -23,
       ANY,
       ANY},
      {"case 5: -26, -20, -26 dBFS", {{-26, 20}, {-20, 20.1}, {-26, 20}}, STEREO, -23, ANY, ANY},
      {"case 6: five channels", {{0, 20}}, {-28, -28, -24, -30, -30}, -23, -23, -23},
      // Every 3 s window holds 1.34 s at -20 dBFS and 1.66 s at -30: -23 LUFS short-term; the
      // loudest 400 ms lie inside a -20 dBFS stretch.
      {"case 9: short-term of alternating tones", repeated({{-20, 1.34}, {-30, 1.66}}, 5), STEREO,
       ANY, -20, -23},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned channels = static_cast<unsigned>(c.gains_db.size());
    // Every case writes to the same name and overwrites the previous file.
    const std::string path = pcm16Wav(dir, "tone.wav", tones(c.stretches, c.gains_db), channels);
    nlohmann::json m = measure(path);
    ASSERT_TRUE(m.is_object());
    EXPECT_EQ(m["channels"], channels);
    EXPECT_EQ(m["sample_rate"], RATE);
    const std::pair<const char*, double> expected[] = {{"integrated_lufs", c.integrated},
                                                       {"max_momentary_lufs", c.max_momentary},
                                                       {"max_short_term_lufs", c.max_short_term}};
    for (const auto& value : expected)
      if (!std::isnan(value.second)) {
        // Each checked value must fall within 0.1 LU of the expected one.
        EXPECT_NEAR(m[value.first].get<double>(), value.second, 0.1) << value.first;
      }
  }
}

TEST(LoudnessCommand, Tech3342LoudnessRangeSignals) {
  struct Case {
    const char* name;
    std::vector<Tone> stretches;
    double range;
  };
  const Case cases[] = {
      {"case 1: -20 then -30 dBFS", {{-20, 20}, {-30, 20}}, 10},
      {"case 2: -20 then -15 dBFS", {{-20, 20}, {-15, 20}}, 5},
      {"case 3: -40 then -20 dBFS", {{-40, 20}, {-20, 20}}, 20},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json m = measure(pcm16Wav(dir, "range.wav", tones(c.stretches, STEREO), 2));
    ASSERT_TRUE(m.is_object());
    // Loudness range is allowed a full 1 LU either way; a 20 s then 20 s pair at -20 and -30 dBFS
    // should give 10.
    EXPECT_NEAR(m["loudness_range_lu"].get<double>(), c.range, 1.0);
  }
}

TEST(LoudnessCommand, TruePeakFindsThePeaksBetweenSamples) {
  // A tone at a quarter of the sample rate, sampled 45 degrees off its crests: every sample is
  // 3 dB below the true peak. Tech 3341 allows +0.2 / -0.4 dB.
  struct Case {
    const char* name;
    double peak_dbfs;
    bool float_samples;
  };
  const Case cases[] = {
      {"0.5 FS in 16-bit PCM", -6.02, false},
      {"1.41 FS in float: samples at full scale, the wave above it", 3.01, true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A RATE / 4 tone, 12 kHz, starting at PI / 4 samples the sine only at odd multiples of 45
    // degrees, each ±0.707 of the peak. At -6.02 dBFS (peak about 0.5) the samples are about
    // 0.354; at 3.01 (peak about 1.414) they reach about 1.0.
    const std::vector<double> values = tones({{c.peak_dbfs, 5, RATE / 4.0, PI / 4}}, STEREO);
    const std::string path =
        c.float_samples ? writeWav(dir, "peak.wav", {formatChunk(3, 2, 32), float32Data(values)})
                        : pcm16Wav(dir, "peak.wav", values, 2);
    nlohmann::json m = measure(path);
    ASSERT_TRUE(m.is_object());
    const double true_peak = m["true_peak_dbtp"].get<double>();
    // Together with the next check this is the -0.4 / +0.2 dB window from the comment above.
    EXPECT_GE(true_peak, c.peak_dbfs - 0.4);
    EXPECT_LE(true_peak, c.peak_dbfs + 0.2);
  }
}

TEST(LoudnessCommand, MPEGAudioIsDecodedForTheMeasurement) {
  TempDir dir;
  const std::string pcm = pcm16Wav(dir, "tone.wav", tones({{-23, 10}}, STEREO), 2);
  const std::string mp2 = dir.path("tone_mp2.wav");
  // The tool itself encodes the tone to MP2 at 256 kbit/s, so the measurement has to decode it
  // first.
  RunResult encoded = runTool({"-q", "encode", pcm, mp2, "--codec", "mp2", "--bitrate", "256"});
  ASSERT_EQ(encoded.exit_code, 0) << encoded.err;
  nlohmann::json m = measure(mp2);
  ASSERT_TRUE(m.is_object());
  // The tolerance here is twice the PCM cases' 0.1 LU, for the coded signal.
  EXPECT_NEAR(m["integrated_lufs"].get<double>(), -23, 0.2);
}

TEST(LoudnessCommand, TextFormShowsEveryValueWithItsUnit) {
  TempDir dir;
  const std::string path = pcm16Wav(dir, "tone.wav", tones({{-23, 5}}, STEREO), 2);
  RunResult r = runTool({"loudness", path});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Each value on its labelled line, at -23 within a hundredth or two, with its unit.
  for (const char* line :
       {"  Integrated:         -2[23]\\.[0-9]{2} LUFS\n", "  Loudness range:     0\\.00 LU\n",
        "  True peak:          -2[23]\\.[0-9]{2} dBTP\n",
        "  Max momentary:      -2[23]\\.[0-9]{2} LUFS\n",
        "  Max short-term:     -2[23]\\.[0-9]{2} LUFS\n"})
    EXPECT_TRUE(std::regex_search(r.out, std::regex(line))) << line << "\n" << r.out;
  // rfind with position 0 only finds a match at the start, so this checks that the output opens
  // with the file's path on its own line.
  EXPECT_EQ(r.out.rfind(path + "\n", 0), 0u);
  // Without --write the text form must not report a write.
  EXPECT_EQ(r.out.find("Written"), std::string::npos);
}

TEST(LoudnessCommand, SilenceMeasuresMinusInfinity) {
  TempDir dir;
  // RATE * 2 * 2 zeros is 2 s of stereo silence.
  const std::string path = pcm16Wav(dir, "silence.wav", std::vector<double>(RATE * 2 * 2, 0.0), 2);
  nlohmann::json m = measure(path);
  ASSERT_TRUE(m.is_object());
  // Minus infinity cannot be a JSON number, so it appears as null; the range of silence is a plain
  // 0.
  EXPECT_TRUE(m["integrated_lufs"].is_null());
  EXPECT_TRUE(m["true_peak_dbtp"].is_null());
  EXPECT_EQ(m["loudness_range_lu"].get<double>(), 0.0);
  RunResult r = runTool({"loudness", "--write", path});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("-inf LUFS"), std::string::npos) << r.out;
  // The lowest value the field holds, never the one that means "not measured".
  sonorel::WaveFile wave = sonorel::WaveFile::read(ccxx::String(path));
  ASSERT_TRUE(wave.hasBWFExtension());
  EXPECT_EQ(wave.find<BWFExtensionChunk>()->getLoudnessValue(), -32768);
  EXPECT_EQ(wave.find<BWFExtensionChunk>()->getLoudnessRange(), 0);
}

// The chunks of a file but those of one type, each as stored.
std::vector<std::pair<std::string, Bytes>> without(const std::vector<RawChunk>& chunks,
                                                   const std::string& type) {
  // Type and body pairs are kept in file order, so comparing two such lists checks both the
  // contents and the relative order of every other chunk.
  std::vector<std::pair<std::string, Bytes>> kept;
  for (const RawChunk& c : chunks)
    if (c.type != type) kept.emplace_back(c.type, c.body);
  return kept;
}

SF_BROADCAST_INFO libsndfileBext(const std::string& path) {
  SF_INFO info{};
  SF_BROADCAST_INFO bext{};
  // On failure a zeroed struct comes back and the expectation records the failure; the next
  // expectation requires a bext to be found.
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(sf, nullptr) << sf_strerror(nullptr);
  if (sf == nullptr) return bext;
  EXPECT_EQ(sf_command(sf, SFC_GET_BROADCAST_INFO, &bext, sizeof bext), SF_TRUE);
  sf_close(sf);
  return bext;
}

// A version-1 bext as another producer writes it, with reserved bytes of its own.
Bytes version1Bext() {
  // The fixed part of a bext body is 602 bytes: description at 0, origination date and time at
  // 320, version at 346, UMID at 348, five 16-bit loudness fields at 412 to 421, and reserved
  // bytes up to 602.
  Bytes body(602, 0);
  const Bytes description = bytesOf("Morning promo");
  std::copy(description.begin(), description.end(), body.begin());
  // Date and time fill 18 contiguous bytes from 320, ten for the date and eight for the time.
  const Bytes date = bytesOf("2026-03-0406:07:08");
  std::copy(date.begin(), date.end(), body.begin() + 320);
  body[346] = 1;
  // Index values wrap to one byte (412 gives 156), filling the loudness and reserved area with
  // non-zero bytes that would show if a writer zeroed or moved them.
  for (size_t i = 412; i < 602; ++i) body[i] = static_cast<unsigned char>(i);
  // The coding history follows the fixed part, so the body size is not the bare 602.
  append(body, bytesOf("A=PCM,F=48000,W=16,M=stereo\r\n"));
  return chunk("bext", body);
}

TEST(LoudnessCommand, WriteStoresTheValuesInBextAndCopiesEverythingElse) {
  struct Case {
    const char* name;
    bool with_bext;
  };
  const Case cases[] = {{"a version-1 bext is upgraded", true}, {"a bext is created", false}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An odd-length junk chunk and a LIST INFO chunk after the data check that unrelated chunks
    // survive the rewrite.
    std::vector<Bytes> chunks = {
        formatChunk(1, 2, 16), chunk("junk", bytesOf("odd")),
        pcm16Data(tones({{-20, 6}, {-26, 6}}, STEREO)),
        chunk("LIST", bytesOf(std::string("INFOINAM\x06\0\0\0Promo\0", 18)))};
    if (c.with_bext) chunks.insert(chunks.begin(), version1Bext());
    const std::string path = writeWav(dir, "promo.wav", chunks);
    const std::vector<RawChunk> before = rawChunks(path);

    // The values from a run without --write are the reference that the written ones must match.
    nlohmann::json measured = measure(path);
    ASSERT_TRUE(measured.is_object());
    RunResult r = runTool({"loudness", "--write", "--json", path});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    nlohmann::json m = nlohmann::json::parse(r.out);
    EXPECT_TRUE(m["written"].get<bool>());
    EXPECT_EQ(m["integrated_lufs"], measured["integrated_lufs"]);

    const std::vector<RawChunk> after = rawChunks(path);
    EXPECT_EQ(without(after, "bext"), without(before, "bext"));
    std::vector<std::string> order;
    for (const RawChunk& raw : after) order.push_back(raw.type);
    // An existing bext keeps its place at the front, while a created one goes just before data.
    EXPECT_EQ(order, c.with_bext
                         ? (std::vector<std::string>{"bext", "fmt ", "junk", "data", "LIST"})
                         : (std::vector<std::string>{"fmt ", "junk", "bext", "data", "LIST"}));

    // The bext fields are checked as hundredths: -22.004 becomes -2200.
    const auto hundredths = [&m](const char* key) {
      return static_cast<int>(std::lround(m[key].get<double>() * 100));
    };
    sonorel::WaveFile wave = sonorel::WaveFile::read(ccxx::String(path));
    ccxx::SharedPtr<BWFExtensionChunk> bext = wave.find<BWFExtensionChunk>();
    ASSERT_FALSE(bext.isNull());
    EXPECT_EQ(bext->getVersion(), 2);
    EXPECT_EQ(bext->getLoudnessValue(), hundredths("integrated_lufs"));
    EXPECT_EQ(bext->getLoudnessRange(), hundredths("loudness_range_lu"));
    EXPECT_EQ(bext->getMaxTruePeakLevel(), hundredths("true_peak_dbtp"));
    EXPECT_EQ(bext->getMaxMomentaryLoudness(), hundredths("max_momentary_lufs"));
    EXPECT_EQ(bext->getMaxShortTermLoudness(), hundredths("max_short_term_lufs"));
    // Six seconds each at -20 and -26 dBFS should measure about -22 LUFS with about 6 LU of range.
    EXPECT_NEAR(bext->getLoudnessValue(), -2200, 60);
    EXPECT_NEAR(bext->getLoudnessRange(), 600, 100);

    // libsndfile must read back the same version and values, so the layout agrees with another
    // reader.
    SF_BROADCAST_INFO theirs = libsndfileBext(path);
    EXPECT_EQ(theirs.version, 2);
    EXPECT_EQ(theirs.loudness_value, bext->getLoudnessValue());
    EXPECT_EQ(theirs.loudness_range, bext->getLoudnessRange());
    EXPECT_EQ(theirs.max_true_peak_level, bext->getMaxTruePeakLevel());
    EXPECT_EQ(theirs.max_momentary_loudness, bext->getMaxMomentaryLoudness());
    EXPECT_EQ(theirs.max_shortterm_loudness, bext->getMaxShortTermLoudness());
    if (c.with_bext) {
      // The upgraded chunk keeps every byte but the version and the ten loudness bytes.
      Bytes old_body = version1Bext();
      // The first 8 bytes are the chunk's type and size; dropping them lines the offsets up with
      // the raw body that rawChunks returns.
      old_body.erase(old_body.begin(), old_body.begin() + 8);
      Bytes new_body;
      for (const RawChunk& raw : after)
        if (raw.type == "bext") new_body = raw.body;
      ASSERT_EQ(new_body.size(), old_body.size());
      for (size_t i = 0; i < old_body.size(); ++i) {
        // Byte 346 is the low byte of the version, 1 before and 2 after; bytes 412 to 421 are the
        // five loudness fields. Byte 347 stays zero in both.
        const bool changed = i == 346 || (i >= 412 && i < 422);
        if (!changed) {
          EXPECT_EQ(new_body[i], old_body[i]) << "byte " << i;
        }
      }
      EXPECT_EQ(bext->getDescription(), "Morning promo");
      EXPECT_EQ(std::string(theirs.description), "Morning promo");
    }
  }
}

TEST(LoudnessCommand, AFileThatFailsIsNamedLeftAsItWasAndTheOthersGoOn) {
  TempDir dir;
  const std::string good = pcm16Wav(dir, "good.wav", tones({{-23, 3}}, STEREO), 2);
  // A bext whose date cannot be read is not replaced by a new one.
  Bytes bad_bext = version1Bext();
  // The date's month becomes 13; the 8 skips the chunk header to reach body offset 320.
  std::memcpy(&bad_bext[8 + 320], "2026-13-04", 10);
  const std::string unreadable = writeWav(
      dir, "bad_bext.wav", {bad_bext, formatChunk(1, 2, 16), pcm16Data(tones({{-23, 3}}, STEREO))});
  const std::string alaw =
      writeWav(dir, "alaw.wav", {formatChunk(6, 1, 8), chunk("data", Bytes(800, 0xD5))});
  const std::string missing = dir.path("missing.wav");
  // The bytes are kept so the failed write can be shown to leave the file untouched.
  const Bytes unreadable_before = readFile(unreadable);

  // The three failing files come before the good one, so a success at the end shows that
  // processing goes on after errors.
  RunResult r = runTool({"loudness", "--write", missing, unreadable, alaw, good});
  // A single failure among the files gives exit code 1 even though the last file succeeded.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("sonorel: " + missing + ": "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("sonorel: " + unreadable + ": its bext chunk cannot be read"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("sonorel: " + alaw + ": "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("A-law"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(unreadable), unreadable_before);
  EXPECT_NE(r.out.find(good + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Written to the bext chunk"), std::string::npos) << r.out;
  // A file that fails appears only on stderr, never among the results on stdout.
  EXPECT_EQ(r.out.find(missing), std::string::npos);
}

}  // namespace
