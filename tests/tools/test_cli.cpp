// The `sonorel` tool run as a program: info (text and JSON), decode, encode, failures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/riff/riff_audio_file.h"
#include "sonorel/riff/riff_chunk.h"
#include "tool_test_support.h"

namespace {

using namespace tool_test;

// Bundled example files, turned into paths by example().
const char* const EXAMPLES[] = {"station_id.wav", "traffic_bed.wav", "weather_promo.wav"};

// The chunk types in file order, so that two files' layouts compare as plain string lists.
std::vector<std::string> chunkTypes(const std::vector<RawChunk>& chunks) {
  std::vector<std::string> types;
  for (const RawChunk& c : chunks) types.push_back(c.type);
  return types;
}

// The chunks that a conversion must carry over unchanged: all but fmt, fact and data.
std::vector<RawChunk> metadataChunks(const std::string& path) {
  std::vector<RawChunk> out;
  for (const RawChunk& c : rawChunks(path))
    if (c.type != "fmt " && c.type != "fact" && c.type != "data") out.push_back(c);
  return out;
}

// The size of the first data chunk's body in bytes, or 0 when the file has none.
size_t dataLength(const std::string& path) {
  for (const RawChunk& c : rawChunks(path))
    if (c.type == "data") return c.body.size();
  return 0;
}

// Sorted, so the comparison with an expected list does not depend on the order of directory
// entries.
std::vector<std::string> filesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.get()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A small PCM file with a cart whose title is Latin-1 and whose artist is not valid UTF-8.
std::string writeLatin1File(const TempDir& dir) {
  // The RIFF chunk is written first, then the cart, then four mono samples at 8000 Hz through the
  // initial, data and final audio calls.
  std::string p = dir.path("latin1.wav");
  sonorel::RIFFAudioFile f{ccxx::String(p)};
  f.open(ccxx::IO_WRITE);
  f.writeChunk(sonorel::ChunkPtr(new sonorel::RIFFChunk()));
  auto cart = ccxx::makeShared<sonorel::CartChunk>();
  cart->setTitle("Caf\xe9 del Mar");
  cart->setArtist("\xff\xfe\xc3(");
  f.writeChunk(cart);
  f.writeAudioDataInitial(sonorel::AudioFormat(sonorel::ENCODING_PCM16, 1, 8000, 16, 0));
  ccxx::int16 pcm[4] = {1, 2, 3, 4};
  f.writeAudioData(pcm, 4);
  f.writeAudioDataFinal();
  return p;
}

// One `info` run over all three examples must succeed silently on stderr, print each path on a
// line of its own and show every needle somewhere in the output.
TEST(CliTest, InfoShowsEveryChunkOfTheExamples) {
  std::vector<std::string> args = {"info"};
  for (const char* e : EXAMPLES) args.push_back(example(e));
  RunResult r = runTool(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (const char* e : EXAMPLES) EXPECT_NE(r.out.find(example(e) + "\n"), std::string::npos) << e;
  for (const char* needle :
       {"'cart' at offset 12, length 2050", "'scot' at offset", "'bext' at offset",
        "'LIST' at offset", "      'INAM' at offset", "Title:              Station ID",
        "        Text:               Station ID", "Format Tag:         0x50 (MPEG)", "Audio format",
        "Encoding:           MPEG-1 Layer II", "Duration:           1.500 s"}) {
    EXPECT_NE(r.out.find(needle), std::string::npos) << needle;
  }
}

// The middle path does not exist. Its error text comes from the system, so only its prefix is
// checked below.
TEST(CliTest, InfoGoesOnAfterAnUnreadableFileAndFailsAtTheEnd) {
  TempDir dir;
  RunResult r = runTool(
      {"info", fixture("missing_data.wav"), dir.path("no_such.wav"), example("station_id.wav")});
  EXPECT_EQ(r.exit_code, 1);
  // The readable file after the two failing ones is still reported before the run exits with 1.
  EXPECT_NE(r.out.find(example("station_id.wav")), std::string::npos);
  std::istringstream lines(r.err);
  std::vector<std::string> err;
  for (std::string l; std::getline(lines, l);) err.push_back(l);
  ASSERT_EQ(err.size(), 2u) << r.err;
  EXPECT_EQ(err[0], "sonorel: " + fixture("missing_data.wav") + ": no audio data found");
  EXPECT_EQ(err[1].rfind("sonorel: " + dir.path("no_such.wav") + ": ", 0), 0u) << err[1];
}

// `info --json` prints one document per file, one per line, and each must parse even though the
// cart's artist holds bytes that are not UTF-8.
TEST(CliTest, JsonIsValidWhateverTheTextBytes) {
  TempDir dir;
  std::string latin1 = writeLatin1File(dir);
  RunResult r = runTool(
      {"info", "--json", latin1, example("traffic_bed.wav"), fixture("length_4gb_cart.wav")});
  EXPECT_EQ(r.exit_code, 1);
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> docs;
  for (std::string l; std::getline(lines, l);) docs.push_back(nlohmann::json::parse(l));
  ASSERT_EQ(docs.size(), 3u);
  EXPECT_EQ(docs[0]["path"], latin1);
  // The first top-level chunk is the RIFF chunk, and its first child is the cart.
  const nlohmann::json& cart = docs[0]["chunks"][0]["children"][0];
  EXPECT_EQ(cart["type"], "cart");
  std::string dump = cart["dump"].dump();
  // The cart's text must appear in the JSON re-encoded as UTF-8, not as the raw byte written by
  // writeLatin1File.
  EXPECT_NE(dump.find("Caf\xc3\xa9 del Mar"), std::string::npos) << dump;
  EXPECT_EQ(docs[0]["format"]["encoding"], "PCM16");
  EXPECT_EQ(docs[1]["format"]["encoding"], "MPEG-1 Layer II");
  // traffic_bed.wav holds six chunks inside its RIFF chunk.
  EXPECT_EQ(docs[1]["chunks"][0]["children"].size(), 6u);
  // The items of a LIST INFO chunk carry their text.
  for (const nlohmann::json& chunk : docs[1]["chunks"][0]["children"]) {
    if (chunk["type"] == "LIST") {
      EXPECT_EQ(chunk["children"][0]["text"], "Traffic Bed");
    }
  }
  // The fixture's two errors are separate entries in the JSON but join into one stderr line,
  // separated by "; ".
  EXPECT_EQ(docs[2]["errors"].size(), 2u);
  // The file with two problems gets one line on stderr.
  EXPECT_EQ(
      r.err,
      "sonorel: " + fixture("length_4gb_cart.wav") +
          ": chunk 'cart' at offset 38: read beyond the end of the context; no audio data found\n");
}

TEST(CliTest, ConversionsKeepEveryMetadataChunkInPlace) {
  TempDir dir;
  struct Step {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string output;
    unsigned format_tag;
  };
  const std::string mp2 = dir.path("station_id.mp2.wav");
  const std::string mp3 = dir.path("station_id.mp3.wav");
  // The steps run in order: the two decode-back steps read the files written by the two encode
  // steps. The last field is the format tag each output's fmt must carry, 1 for decoded PCM.
  const Step steps[] = {
      {"encode mp2",
       {"encode", example("station_id.wav"), mp2, "--codec", "mp2", "--bitrate", "128"},
       example("station_id.wav"),
       mp2,
       80},
      {"encode mp3",
       {"encode", example("station_id.wav"), mp3, "--codec", "mp3"},
       example("station_id.wav"),
       mp3,
       85},
      {"decode mp2 back", {"decode", mp2, dir.path("back.wav")}, mp2, dir.path("back.wav"), 1},
      {"decode mp3 back", {"decode", mp3, dir.path("back3.wav")}, mp3, dir.path("back3.wav"), 1},
      {"decode MPEG example",
       {"decode", example("traffic_bed.wav"), dir.path("bed.wav")},
       example("traffic_bed.wav"),
       dir.path("bed.wav"),
       1},
      {"decode PCM with LIST after data",
       {"decode", example("weather_promo.wav"), dir.path("promo.wav")},
       example("weather_promo.wav"),
       dir.path("promo.wav"),
       1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    RunResult r = runTool(s.args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Not a terminal: no progress bar, nothing on stderr.
    EXPECT_EQ(r.err, "");
    std::vector<RawChunk> in = metadataChunks(s.input);
    std::vector<RawChunk> out = metadataChunks(s.output);
    // Every chunk other than fmt, fact and data comes through in the same order with an identical
    // body.
    ASSERT_EQ(chunkTypes(out), chunkTypes(in));
    for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i].body, in[i].body) << in[i].type;
    std::vector<RawChunk> all = rawChunks(s.output);
    ASSERT_FALSE(all.empty());
    std::vector<std::string> in_types = chunkTypes(rawChunks(s.input));
    std::vector<std::string> out_types = chunkTypes(all);
    // fmt and data keep their places among the other chunks; MPEG audio has its fact chunk.
    in_types.erase(std::remove(in_types.begin(), in_types.end(), "fact"), in_types.end());
    out_types.erase(std::remove(out_types.begin(), out_types.end(), "fact"), out_types.end());
    EXPECT_EQ(out_types, in_types);
    for (const RawChunk& c : all) {
      if (c.type == "fmt ") {
        // The format tag is the first two bytes of the fmt body, read little-endian.
        EXPECT_EQ(c.body[0] | c.body[1] << 8, static_cast<int>(s.format_tag));
      }
    }
  }
  // PCM to PCM keeps the samples; MPEG round trips keep at least the input's length.
  EXPECT_EQ(readFile(dir.path("promo.wav")), readFile(example("weather_promo.wav")));
  // For the MPEG round trips, only a lower bound on the decoded length is checked.
  EXPECT_GE(dataLength(dir.path("back.wav")), dataLength(example("station_id.wav")));
  EXPECT_GE(dataLength(dir.path("back3.wav")), dataLength(example("station_id.wav")));
  // The listing also proves that no temporary file is left behind.
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"back.wav", "back3.wav", "bed.wav", "promo.wav",
                                                    "station_id.mp2.wav", "station_id.mp3.wav"}));
}

// A failed conversion names the input, leaves no partial output and keeps an existing file.
TEST(CliTest, FailedConversionLosesNothing) {
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
  };
  const std::string out = dir.path("out.wav");
  // An empty reason matches any message, so the missing-input case checks only the "sonorel:
  // <input>: " prefix.
  const Case cases[] = {
      {"no data chunk", {"decode", fixture("missing_data.wav"), out}, "no audio data found"},
      {"missing input", {"decode", dir.path("absent.wav"), out}, ""},
      {"rate the codec refuses",
       {"encode", example("weather_promo.wav"), out, "--codec", "mp2"},
       "MPEG-1 audio needs a sample rate of 32000, 44100 or 48000 Hz, not 8000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The existing output is refilled before each case, so each case shows on its own that a
    // failure leaves it untouched.
    writeFile(out, {'k', 'e', 'e', 'p'});
    RunResult r = runTool(c.args);
    EXPECT_EQ(r.exit_code, 1);
    // args[1] is the input path in every case, and the message must start by naming it.
    EXPECT_EQ(r.err.rfind("sonorel: " + c.args[1] + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(readFile(out), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"out.wav"});
  }
}

// Exit status 0 for help and version, 2 for usage errors. The expected text may be on either
// stream, so both are searched together.
TEST(CliTest, UsageHelpAndVersion) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    const char* in_output;
  };
  const Case cases[] = {
      {"help", {"--help"}, 0, "info"},
      {"version", {"--version"}, 0, "sonorel 0.1.0"},
      {"no command", {}, 2, "subcommand"},
      {"unknown codec", {"encode", "a.wav", "b.wav", "--codec", "flac"}, 2, "codec"},
      {"info without files", {"info"}, 2, "FILE"},
      {"unknown option", {"info", "--frobnicate", "x.wav"}, 2, "frobnicate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = runTool(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_NE((r.out + r.err).find(c.in_output), std::string::npos) << r.out << r.err;
  }
}

// An MP2-in-WAV written by `sonorel encode` decodes to the same number of samples with
// `sonorel decode` and with ffmpeg.
TEST(CliTest, EncodedFileDecodesAlikeWithFfmpeg) {
  if (!haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir dir;
  const std::string mp2 = dir.path("mp2.wav");
  ASSERT_EQ(runTool({"encode", example("station_id.wav"), mp2, "--codec", "mp2"}).exit_code, 0);
  ASSERT_EQ(runTool({"decode", mp2, dir.path("ours.wav")}).exit_code, 0);
  // ffmpeg writes raw little-endian 16-bit samples with no header. Equal byte counts then mean the
  // same number of decoded samples.
  ASSERT_EQ(runShell("ffmpeg -nostdin -loglevel error -y -i '" + mp2 +
                     "' -f s16le -acodec pcm_s16le '" + dir.path("ffmpeg.raw") + "'"),
            0);
  size_t ours = dataLength(dir.path("ours.wav"));
  size_t theirs = fs::file_size(dir.path("ffmpeg.raw"));
  EXPECT_GT(ours, 0u);
  EXPECT_EQ(ours, theirs);
}

// An interrupted conversion leaves neither the output nor its temporary file.
TEST(CliTest, InterruptedConversionLeavesNoFile) {
  // 300 s of 44.1 kHz stereo 16-bit is 300 × 176400 = 52,920,000 bytes, enough for the MP3 encode
  // to be still running when the signal comes.
  TempDir dir;
  const std::string big = dir.path("big.wav");
  {
    sonorel::RIFFAudioFile f{ccxx::String(big)};
    f.open(ccxx::IO_WRITE);
    sonorel::AudioFormat format(sonorel::ENCODING_PCM16, 2, 44100, 16, 0);
    f.writeAudioDataInitial(format);
    std::vector<ccxx::int16> second(44100 * 2);
    for (size_t i = 0; i < second.size(); ++i)
      second[i] = static_cast<ccxx::int16>(3000 * std::sin(i * 0.01));
    for (int s = 0; s < 300; ++s) f.writeAudioData(second.data(), second.size());
    f.writeAudioDataFinal();
  }
  const std::string out = dir.path("out.wav");
  // Runs the program directly rather than through runTool, so the test has the child's pid to
  // signal. 127 marks an exec that failed.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(SONOREL_CLI_PATH, SONOREL_CLI_PATH, "encode", big.c_str(), out.c_str(), "--codec", "mp3",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // SIGINT arrives after 300 ms. A child that had already finished with status 0 makes the test
  // skip instead of fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) GTEST_SKIP() << "finished before the signal";
  // The child must end by the signal itself, not by a normal exit, and the folder must hold only
  // the input.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"big.wav"});
}

}  // namespace
