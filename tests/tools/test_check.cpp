// `sonorel check` on a folder of files with known faults: the problems found, the durations,
// the peak and clipping figures, the exit status, and JSON that parses.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ccxx/byte_buffer_data_writer.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "support/bytes.h"
#include "tool_test_support.h"

namespace {

using test_support::Bytes;
using test_support::bytesOf;
using test_support::chunk;
using test_support::concat;
using test_support::le16;
using test_support::le32;

// Mono 16-bit at 8000 Hz takes 16000 bytes a second, so 8000 frames last 1 s and 4000 frames last
// 0.5 s.
constexpr uint32_t RATE = 8000;

// Mono 16-bit samples of a sine at the given amplitude; clipped ones set to full scale.
Bytes samples(size_t frames, double amplitude, size_t clipped = 0) {
  // Steps of 0.05 rad reach close to the sine's crest within a few hundred samples. The peak of
  // amplitude 16000 is then about 20·log10(16000/32768) ≈ -6.23 dBFS.
  Bytes out;
  for (size_t i = 0; i < frames; ++i) {
    int16_t v = static_cast<int16_t>(amplitude * std::sin(static_cast<double>(i) * 0.05));
    // The first `clipped` samples alternate -32768 (even i) and 32767 (odd i), so both ends of the
    // range count as clipped.
    if (i < clipped) v = i % 2 ? 32767 : -32768;
    // Little-endian: low byte first, then the high byte of the two's-complement value.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  return out;
}

// Serialises a scot chunk with only its EOM start cue set, for use as a whole chunk among the WAVE
// chunks.
Bytes scotWithEOM(uint32_t eom_ms) {
  sonorel::ScottChunk scot;
  scot.setEOMStartTime(eom_ms);
  ccxx::ByteBuffer buffer(1024);
  ccxx::ByteBufferDataWriter writer(buffer);
  scot.writeFully(writer);
  // flip sets the limit to the number of bytes written, so exactly the chunk as writeFully
  // produced it is returned.
  buffer.flip();
  return Bytes(buffer.getBase(), buffer.getBase() + buffer.getLimit());
}

// A mono 16-bit PCM WAV with `extra` chunks between fmt and data. A non-zero data_field overrides
// the data chunk's length field, which lets a test state more audio than is present.
Bytes wav(const Bytes& audio, const Bytes& extra = {}, uint32_t data_field = 0) {
  // PCM tag 1, 1 channel, RATE, RATE*2 bytes a second, block align 2, 16 bits.
  Bytes fmt =
      chunk("fmt ", concat({le16(1), le16(1), le32(RATE), le32(RATE * 2), le16(2), le16(16)}));
  Bytes body = concat({bytesOf("WAVE"), fmt, extra, bytesOf("data"),
                       le32(data_field ? data_field : static_cast<uint32_t>(audio.size())), audio});
  // The RIFF length covers "WAVE" and every chunk after it.
  return concat({bytesOf("RIFF"), le32(static_cast<uint32_t>(body.size())), body});
}

// Writes named files into one temporary folder that lives as long as the Folder, and returns their
// paths.
struct Folder {
  tool_test::TempDir dir;
  std::string add(const std::string& name, const Bytes& bytes) {
    std::string p = dir.path(name);
    test_support::writeBytes(p, bytes);
    return p;
  }
};

// Six files are written, but five are reported: the .txt is skipped and the upper-case .WAV is
// checked. Exit status 1 means at least one file has a problem.
TEST(CheckCommand, FindsTheProblemsOfAFolderAndReportsThemAsJson) {
  Folder f;
  f.add("clean1.wav", wav(samples(8000, 16000)));  // 1 s at -6 dBFS
  // An EOM cue at 400 ms lies inside this file's 0.5 s of audio, so no problem is reported.
  f.add("clean2.WAV", wav(samples(4000, 8000), scotWithEOM(400)));
  // 16000 bytes stated, 8000 present: half a second is missing.
  f.add("truncated.wav", wav(samples(4000, 8000), {}, 16000));
  // An EOM cue at 900 ms lies beyond the 0.5 s of audio, which is the one problem expected below.
  f.add("eom.wav", wav(samples(4000, 8000), scotWithEOM(900)));
  f.add("clipped.wav", wav(samples(4000, 8000, 10)));
  f.add("notes.txt", bytesOf("not a wave file"));

  tool_test::RunResult r =
      tool_test::runTool({"check", "--json", "--jobs", "3", f.dir.get().string()});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  nlohmann::json doc = nlohmann::json::parse(r.out);
  ASSERT_EQ(doc["files"].size(), 5u);
  std::map<std::string, nlohmann::json> by_name;
  for (const auto& file : doc["files"])
    by_name[std::filesystem::path(file["path"].get<std::string>()).filename().string()] = file;

  const auto& clean = by_name["clean1.wav"];
  EXPECT_TRUE(clean["problems"].empty());
  // header_seconds comes from the data length field and audio_seconds from the bytes present; here
  // both are 16000 / 16000 = 1.0.
  EXPECT_NEAR(clean["header_seconds"].get<double>(), 1.0, 1e-9);
  EXPECT_NEAR(clean["audio_seconds"].get<double>(), 1.0, 1e-9);
  EXPECT_NEAR(clean["peak_dbfs"].get<double>(), 20 * std::log10(16000 / 32768.0), 0.05);
  EXPECT_EQ(clean["clipped_samples"], 0);
  EXPECT_TRUE(by_name["clean2.WAV"]["problems"].empty());
  EXPECT_EQ(by_name["clean2.WAV"]["chunks"], nlohmann::json::array({"scot"}));

  const auto& truncated = by_name["truncated.wav"];
  // The header states 16000 bytes (1.0 s) while 8000 bytes (0.5 s) are present.
  EXPECT_NEAR(truncated["header_seconds"].get<double>(), 1.0, 1e-9);
  EXPECT_NEAR(truncated["audio_seconds"].get<double>(), 0.5, 1e-9);
  ASSERT_EQ(truncated["problems"].size(), 1u);
  EXPECT_NE(truncated["problems"][0].get<std::string>().find("data chunk longer than the file"),
            std::string::npos);

  const auto& eom = by_name["eom.wav"];
  ASSERT_EQ(eom["problems"].size(), 1u);
  EXPECT_NE(eom["problems"][0].get<std::string>().find("scot EOM start cue at 900 ms"),
            std::string::npos);

  // Clipped samples are counted; clipping alone is reported, not a problem.
  EXPECT_EQ(by_name["clipped.wav"]["clipped_samples"], 10);
  // -32768 is exactly full scale, so the peak is 0 dBFS.
  EXPECT_NEAR(by_name["clipped.wav"]["peak_dbfs"].get<double>(), 0.0, 0.001);
  EXPECT_TRUE(by_name["clipped.wav"]["problems"].empty());

  EXPECT_EQ(doc["summary"]["files"], 5);
  // Only truncated.wav and eom.wav count; clipped.wav has clipped samples but no problem.
  EXPECT_EQ(doc["summary"]["with_problems"], 2);
}

TEST(CheckCommand, CleanFilesPassAndUnreadableOnesFail) {
  Folder f;
  // 800 frames at 8000 Hz is the 0.100 s in the expected line.
  std::string a = f.add("a.wav", wav(samples(800, 1000)));
  std::string b = f.add("b.wav", wav(samples(1600, 1000)));
  tool_test::RunResult ok = tool_test::runTool({"check", a, b});
  EXPECT_EQ(ok.exit_code, 0) << ok.err;
  EXPECT_NE(ok.out.find("a.wav: PCM 16-bit, 1 ch, 8000 Hz; header 0.100 s, audio 0.100 s"),
            std::string::npos)
      << ok.out;
  EXPECT_NE(ok.out.find("2 files checked, 0 with problems"), std::string::npos);

  // A RIFF length of 4 covers only "WAVE", so no fmt chunk can be read.
  std::string bad = f.add("bad.wav", bytesOf("RIFF\x04\x00\x00\x00WAVE"));
  tool_test::RunResult fail =
      tool_test::runTool({"check", "--csv", a, bad, f.dir.path("missing.wav")});
  EXPECT_EQ(fail.exit_code, 1);
  // rfind at position 0 checks that the CSV begins with its header row.
  EXPECT_EQ(fail.out.rfind("path,format,header_seconds", 0), 0u);
  EXPECT_NE(fail.out.find("bad.wav,unknown"), std::string::npos) << fail.out;
  EXPECT_NE(fail.out.find("unreadable header"), std::string::npos);
  // With CSV on stdout, the summary line is expected on stderr.
  EXPECT_NE(fail.err.find("3 files checked, 2 with problems"), std::string::npos) << fail.err;
}

TEST(CheckCommand, TheBundledExamplesAreRead) {
  // The exit status is not checked; only that every bundled example has audio and a known format.
  tool_test::RunResult r = tool_test::runTool({"check", "--json", SONOREL_EXAMPLES_DIR});
  nlohmann::json doc = nlohmann::json::parse(r.out);
  EXPECT_GT(doc["files"].size(), 0u);
  for (const auto& file : doc["files"]) {
    EXPECT_GT(file["audio_seconds"].get<double>(), 0.0) << file.dump();
    EXPECT_NE(file["format"], "unknown");
  }
}

// Integrated loudness of each file as `sonorel loudness` measures it, by file name.
std::map<std::string, nlohmann::json> loudnessOf(const std::vector<std::string>& files) {
  // `loudness --json` prints one JSON document per line, so each line is parsed on its own and
  // filed by file name.
  std::vector<std::string> args = {"loudness", "--json"};
  args.insert(args.end(), files.begin(), files.end());
  tool_test::RunResult r = tool_test::runTool(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, nlohmann::json> by_name;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json doc = nlohmann::json::parse(line);
    by_name[std::filesystem::path(doc["path"].get<std::string>()).filename().string()] = doc;
  }
  return by_name;
}

TEST(CheckCommand, LoudnessThroughTheMultiplexerMatchesTheLoudnessCommandAndTheTargetIsChecked) {
  Folder f;
  std::vector<std::string> files = {f.add("quiet.wav", wav(samples(16000, 2000))),
                                    f.add("loud.wav", wav(samples(16000, 20000)))};
  // The bundled examples bring MPEG audio into the comparison alongside the generated PCM files.
  for (const auto& entry : std::filesystem::directory_iterator(SONOREL_EXAMPLES_DIR))
    if (entry.path().extension() == ".wav") files.push_back(entry.path().string());
  std::map<std::string, nlohmann::json> expected = loudnessOf(files);

  std::vector<std::string> args = {"check", "--json", "--loudness"};
  args.insert(args.end(), files.begin(), files.end());
  tool_test::RunResult r = tool_test::runTool(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  nlohmann::json doc = nlohmann::json::parse(r.out);
  // Each file's integrated loudness and true peak from `check --loudness` must match the
  // `loudness` command within 0.05 LU and 0.1 dB.
  ASSERT_EQ(doc["files"].size(), files.size());
  for (const auto& file : doc["files"]) {
    const std::string name =
        std::filesystem::path(file["path"].get<std::string>()).filename().string();
    SCOPED_TRACE(name);
    // PCM and decoded MPEG audio alike (the examples hold both).
    EXPECT_NEAR(file["integrated_lufs"].get<double>(),
                expected[name]["integrated_lufs"].get<double>(), 0.05);
    EXPECT_NEAR(file["true_peak_dbtp"].get<double>(),
                expected[name]["true_peak_dbtp"].get<double>(), 0.1);
  }

  // A target around the loud file's loudness: the quiet one, 20 dB lower, is flagged.
  const double loud = expected["loud.wav"]["integrated_lufs"].get<double>();
  std::ostringstream target;
  // Default stream precision writes six significant digits, well within the 0.5 tolerance.
  target << loud;
  tool_test::RunResult checked = tool_test::runTool(
      {"check", "--target", target.str(), "--tolerance", "0.5", files[0], files[1]});
  EXPECT_EQ(checked.exit_code, 1);
  EXPECT_NE(checked.out.find("quiet.wav: PCM 16-bit"), std::string::npos) << checked.out;
  EXPECT_NE(checked.out.find("LUFS outside the target"), std::string::npos) << checked.out;
  EXPECT_NE(checked.out.find("1 with problems"), std::string::npos) << checked.out;
}

}  // namespace
