// The tool on plain MPEG audio files: `info` on files tagged by other encoders and taggers,
// compared with what ffprobe reads from the same files; decoding MP3 and MP2 files to WAV
// against mpg123's own decoding; encoding to .mp3 and .mp2 files that peers read with their tags.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "ccxx/string.h"
#include "sonorel/wave/wave_file.h"
#include "tool_test_support.h"

namespace {

using namespace tool_test;
using nlohmann::json;

// The length of the tone that makeSource has ffmpeg write.
constexpr double SOURCE_SECONDS = 2.0;
// One frame of 1152 samples at 44.1 kHz, about 0.026 s. Durations are compared to within one
// frame.
constexpr double FRAME_SECONDS = 1152.0 / 44100;

// Wraps a path in single quotes so the shell passes it as one word even when it contains spaces.
std::string q(const std::string& path) { return "'" + path + "'"; }

// Standard output of a shell command (stderr dropped); fails the test when it does not exit 0.
std::string shellOutput(const TempDir& dir, const std::string& command) {
  // The output goes to a file in the test folder, overwritten on each call, and is then read back
  // whole.
  std::string out = dir.path("shell_output");
  EXPECT_EQ(runShell(command + " > " + q(out) + " 2>/dev/null"), 0) << command;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// True only when every named program is found; the tests skip otherwise.
bool havePeers(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (!haveProgram(name)) return false;
  return true;
}

// A 2-second stereo 44.1 kHz tone as WAV, written by ffmpeg.
std::string makeSource(const TempDir& dir) {
  // lavfi generates a 440 Hz sine for 2 s; -ac 2 and -ar 44100 make it stereo at 44.1 kHz, and -y
  // overwrites an existing file.
  std::string wav = dir.path("source.wav");
  EXPECT_EQ(runShell("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=2 "
                     "-ac 2 -ar 44100 " +
                     q(wav)),
            0);
  return wav;
}

json infoJson(const std::string& path) {
  RunResult r = runTool({"info", "--json", path});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return json::parse(r.out);
}

// Parses ffprobe's format section, which carries the duration as a string and the tags as an
// object.
json ffprobeFormat(const TempDir& dir, const std::string& path) {
  return json::parse(
             shellOutput(
                 dir,
                 "ffprobe -v error -show_entries format=duration:format_tags -of json " + q(path)))
      .at("format");
}

// Tag keys are compared in lowercase, since a key may come back in any case. Returns an empty
// string when there are no tags or no such key, which matches fixtures that expect no comment.
std::string ffprobeTag(const json& format, const std::string& key) {
  if (!format.contains("tags")) return "";
  for (const auto& item : format.at("tags").items()) {
    std::string lower = item.key();
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == key) return item.value().get<std::string>();
  }
  return "";
}

// One tagger's recipe for an MP3 file and what its tags should read back as.
struct PeerFixture {
  const char* name;
  // Shell commands that make OUT from the source WAV IN (and PLAIN, an untagged MP3).
  std::string command;
  std::string version;
  std::string title;
  std::string artist;
  // The comment of a COMM frame, when the tagger writes one.
  std::string comment;
  // Also an ID3v1 tag at the end.
  bool id3v1;
};

// The test is skipped when any of the five programs is missing. The untagged plain.mp3 is encoded
// once, and taggers that edit an existing file work on copies of it.
TEST(MPEGFiles, InfoReadsTagsOfOtherWritersAsFFprobeDoes) {
  if (!havePeers({"ffmpeg", "ffprobe", "lame", "eyeD3", "id3v2"}))
    GTEST_SKIP() << "ffmpeg, ffprobe, lame, eyeD3 or id3v2 is not installed";
  TempDir dir;
  std::string source = makeSource(dir);
  std::string plain = dir.path("plain.mp3");
  ASSERT_EQ(runShell("lame --quiet " + q(source) + " " + q(plain)), 0);
  // A 200-byte comment checks that a long COMM frame is read whole.
  const std::string long_comment(200, 'c');
  const PeerFixture fixtures[] = {
      {"lame, ID3v2.3 and ID3v1",
       "lame --quiet --add-id3v2 --tt 'Lame Title' --ta 'Lame Artist' --tc 'lame comment' IN OUT",
       "ID3v2.3", "Lame Title", "Lame Artist", "lame comment", true},
      {"eyeD3, ID3v2.4 in UTF-8 with a long comment",
       "cp PLAIN OUT && eyeD3 -Q --to-v2.4 --encoding utf8 -t 'Gr\xC3\xBC\xC3\x9F"
       "e' "
       "-a '\xC3\x84rtist' -c '" +
           long_comment + "' OUT",
       "ID3v2.4",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       "\xC3\x84rtist", long_comment, false},
      {"id3v2, ID3v2.3 and ID3v1",
       "cp PLAIN OUT && id3v2 -t 'Id3v2 Title' -a 'Id3v2 Artist' -c 'id3v2 comment' OUT", "ID3v2.3",
       "Id3v2 Title", "Id3v2 Artist", "id3v2 comment", true},
      {"ffmpeg, ID3v2.3",
       "ffmpeg -nostdin -loglevel error -y -i IN -metadata title='FF Three' -metadata "
       "artist='FF \xC3\x84rtist' -id3v2_version 3 OUT",
       "ID3v2.3", "FF Three", "FF \xC3\x84rtist", "", false},
      {"ffmpeg, ID3v2.4",
       "ffmpeg -nostdin -loglevel error -y -i IN -metadata title='FF Four' -metadata "
       "artist='FF \xC3\x84rtist' -metadata date=2020 -id3v2_version 4 OUT",
       "ID3v2.4", "FF Four", "FF \xC3\x84rtist", "", false},
  };
  // The counter gives each fixture its own output file.
  int n = 0;
  for (const PeerFixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    std::string out = dir.path("fixture" + std::to_string(n++) + ".mp3");
    std::string command = f.command;
    // PLAIN is replaced before IN because "PLAIN" contains "IN". Each placeholder is replaced at
    // every place it occurs with the quoted path.
    for (auto [word, path] :
         {std::pair<std::string, std::string>{"PLAIN", plain}, {"IN", source}, {"OUT", out}})
      for (size_t at; (at = command.find(word)) != std::string::npos;)
        command.replace(at, word.size(), q(path));
    ASSERT_EQ(runShell(command + " >/dev/null 2>&1"), 0) << command;

    json ours = infoJson(out);
    json peer = ffprobeFormat(dir, out);
    // The first tag listed is checked against the fixture and against what ffprobe reads.
    ASSERT_GE(ours.at("tags").size(), 1u);
    const json& tag = ours.at("tags").at(0);
    EXPECT_EQ(tag.at("version"), f.version);
    EXPECT_EQ(tag.at("properties").at("Title"), f.title);
    EXPECT_EQ(tag.at("properties").at("Artist"), f.artist);
    EXPECT_EQ(tag.at("properties").at("Title"), ffprobeTag(peer, "title"));
    EXPECT_EQ(tag.at("properties").at("Artist"), ffprobeTag(peer, "artist"));
    EXPECT_EQ(tag.at("properties").at("Comment"), f.comment);
    // Taggers that also write ID3v1 must yield a second tag, listed after the ID3v2 one.
    EXPECT_EQ(ours.at("tags").size(), f.id3v1 ? 2u : 1u);
    if (f.id3v1) {
      EXPECT_EQ(ours.at("tags").at(1).at("version"), "ID3v1.1");
    }
    const json& audio = ours.at("audio");
    EXPECT_EQ(audio.at("layer"), "Layer III");
    EXPECT_EQ(audio.at("sample_rate"), 44100);
    EXPECT_EQ(audio.at("channels"), 2);
    EXPECT_NEAR(audio.at("duration_seconds").get<double>(),
                std::stod(peer.at("duration").get<std::string>()), FRAME_SECONDS);
  }
}

// The test is skipped when any of the four programs is missing. lame writes a Xing header for
// variable rate and an Info header for constant rate. The MPEG-2 mono file and the twolame Layer
// II file carry neither, so their duration must come from counted frames.
TEST(MPEGFiles, InfoDurationFromHeadersOrFramesAsFFprobeHasIt) {
  if (!havePeers({"ffmpeg", "ffprobe", "lame", "twolame"}))
    GTEST_SKIP() << "ffmpeg, ffprobe, lame or twolame is not installed";
  TempDir dir;
  std::string source = makeSource(dir);
  struct Case {
    const char* name;
    const char* command;
    const char* version;
    const char* source;
    bool vbr;
    int channels;
  };
  const Case cases[] = {
      {"variable rate", "lame --quiet -V2 IN OUT", "MPEG-1", "Xing header", true, 2},
      {"constant rate", "lame --quiet -b 192 IN OUT", "MPEG-1", "Info header", false, 2},
      {"MPEG-2 mono", "lame --quiet -t --resample 22.05 -m m IN OUT", "MPEG-2", "frames counted",
       false, 1},
      {"Layer II", "twolame --quiet IN OUT", "MPEG-1", "frames counted", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases write to the same path, and each encoder overwrites it.
    std::string out = dir.path("duration.mp3");
    std::string command = c.command;
    // Only the first IN and the first OUT are replaced; each command has one of each.
    command.replace(command.find("IN"), 2, q(source));
    command.replace(command.find("OUT"), 3, q(out));
    ASSERT_EQ(runShell(command), 0) << command;
    json audio = infoJson(out).at("audio");
    json peer = ffprobeFormat(dir, out);
    EXPECT_EQ(audio.at("version"), c.version);
    EXPECT_EQ(audio.at("duration_source"), c.source);
    EXPECT_EQ(audio.at("variable_bitrate"), c.vbr);
    EXPECT_EQ(audio.at("channels"), c.channels);
    // An MPEG-2 Layer III frame holds 576 samples. At 22050 Hz that is again about 0.026 s, so the
    // tolerance stays one frame.
    double frame = c.channels == 1 ? 576.0 / 22050 : FRAME_SECONDS;
    EXPECT_NEAR(audio.at("duration_seconds").get<double>(),
                std::stod(peer.at("duration").get<std::string>()), frame);
  }
}

// The file type must come from the content, not the name. twolame writes a Layer II stream under a
// .wav name, and a WAV copy gets a .mp3 name.
TEST(MPEGFiles, InfoTellsFilesApartByContent) {
  if (!havePeers({"ffmpeg", "twolame"})) GTEST_SKIP() << "ffmpeg or twolame is not installed";
  TempDir dir;
  std::string source = makeSource(dir);
  // An MP2 file named .wav, and a WAV file named .mp3.
  std::string mp2 = dir.path("named.wav");
  ASSERT_EQ(runShell("twolame --quiet " + q(source) + " " + q(mp2)), 0);
  std::string wav = dir.path("named.mp3");
  ASSERT_EQ(runShell("cp " + q(source) + " " + q(wav)), 0);
  RunResult r = runTool({"info", mp2});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("No tag"), std::string::npos);
  EXPECT_NE(r.out.find("MPEG-1 Layer II"), std::string::npos);
  EXPECT_NE(r.out.find("frames counted"), std::string::npos);
  json doc = infoJson(mp2);
  // The counted frames must give the source's 2 s to within one frame.
  EXPECT_NEAR(doc.at("audio").at("duration_seconds").get<double>(), SOURCE_SECONDS, FRAME_SECONDS);
  RunResult w = runTool({"info", wav});
  EXPECT_EQ(w.exit_code, 0) << w.err;
  // The WAV is recognised by its RIFF id at offset 0 despite the .mp3 name.
  EXPECT_NE(w.out.find("'RIFF' at offset 0"), std::string::npos);
}

// The samples of a 16-bit PCM WAV file's data chunk.
Bytes dataOf(const std::string& path) {
  // Returns the body of the first data chunk, or empty when there is none, which then shows up as
  // a size mismatch.
  for (const RawChunk& chunk : rawChunks(path))
    if (chunk.type == "data") return chunk.body;
  return {};
}

// The test is skipped when any of the five programs is missing. lame tags the MP3 as it encodes.
// The MP2 is tagged afterwards by eyeD3.
TEST(MPEGFiles, DecodeMatchesMpg123AndCarriesTheTag) {
  if (!havePeers({"ffmpeg", "lame", "twolame", "mpg123", "eyeD3"}))
    GTEST_SKIP() << "ffmpeg, lame, twolame, mpg123 or eyeD3 is not installed";
  TempDir dir;
  std::string source = makeSource(dir);
  std::string mp3 = dir.path("in.mp3");
  std::string mp2 = dir.path("in.mp2");
  ASSERT_EQ(runShell("lame --quiet --tt 'Decoded Title' --ta 'Decoded Artist' --tl 'Album' "
                     "--ty 2011 " +
                     q(source) + " " + q(mp3)),
            0);
  ASSERT_EQ(runShell("twolame --quiet " + q(source) + " " + q(mp2) +
                     " && eyeD3 -Q -t 'Two Title' -a 'Two Artist' " + q(mp2) + " >/dev/null"),
            0);
  struct Case {
    std::string in;
    std::string title;
    std::string artist;
  };
  for (const Case& c :
       {Case{mp3, "Decoded Title", "Decoded Artist"}, Case{mp2, "Two Title", "Two Artist"}}) {
    SCOPED_TRACE(c.in);
    std::string ours = dir.path("ours.wav");
    std::string theirs = dir.path("theirs.wav");
    RunResult r = runTool({"decode", "-q", c.in, ours});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(runShell("mpg123 -q -w " + q(theirs) + " " + q(c.in)), 0);
    Bytes a = dataOf(ours);
    Bytes b = dataOf(theirs);
    // The decoded PCM must equal mpg123's byte for byte, length included.
    EXPECT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "the PCM differs from mpg123's";
    sonorel::WaveFile wave = sonorel::WaveFile::read(ccxx::String(ours));
    // The source's title and artist must be carried into the WAV's LIST INFO items INAM and IART.
    EXPECT_EQ(wave.getInfoText("INAM"), c.title);
    EXPECT_EQ(wave.getInfoText("IART"), c.artist);
  }
}

// The test is skipped when ffprobe or id3v2 is missing. Encoding the example to each codec must
// give a file whose tags ffprobe, id3v2 and our own info all read.
TEST(MPEGFiles, EncodeWritesATaggedMPEGFileThatPeersRead) {
  if (!havePeers({"ffprobe", "id3v2"})) GTEST_SKIP() << "ffprobe or id3v2 is not installed";
  TempDir dir;
  // The example carries a cart chunk (title, artist, cut) and a LIST INFO comment.
  std::string wav = example("station_id.wav");
  struct Case {
    const char* out;
    const char* codec;
  };
  for (const Case& c : {Case{"station.mp3", "mp3"}, Case{"station.mp2", "mp2"}}) {
    SCOPED_TRACE(c.out);
    std::string out = dir.path(c.out);
    RunResult r = runTool({"encode", "-q", wav, out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Bytes bytes = readFile(out);
    ASSERT_GE(bytes.size(), 10u);
    // The file must open with an ID3v2 header whose version bytes are 3 and 0, that is ID3v2.3.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), std::string("ID3\x03\x00", 5));
    json peer = ffprobeFormat(dir, out);
    EXPECT_EQ(ffprobeTag(peer, "title"), "Station ID");
    EXPECT_EQ(ffprobeTag(peer, "artist"), "Sonorel FM");
    // The cart's cut number reaches ffprobe as a tag keyed "cut".
    EXPECT_EQ(ffprobeTag(peer, "cut"), "10001");
    std::string streams = shellOutput(
        dir,
        "ffprobe -v error -show_entries stream=codec_name,start_time,duration -of json " + q(out));
    json stream = json::parse(streams).at("streams").at(0);
    EXPECT_EQ(stream.at("codec_name"), c.codec);
    // The stream's start time is subtracted because it need not be zero. The example's 0.5 s must
    // come out to within one frame.
    double duration = std::stod(stream.at("duration").get<std::string>()) -
                      std::stod(stream.at("start_time").get<std::string>());
    EXPECT_NEAR(duration, 0.5, FRAME_SECONDS);
    std::string listed = shellOutput(dir, "id3v2 -l " + q(out));
    EXPECT_NE(listed.find("TIT2 (Title/songname/content description): Station ID"),
              std::string::npos)
        << listed;
    // Our own reading of what we wrote.
    json ours = infoJson(out);
    EXPECT_EQ(ours.at("tags").at(0).at("properties").at("Artist"), "Sonorel FM");
  }
}

// A .wav output name implies no codec, so encode exits 2 and its message names --codec. Decoding
// to a .mp3 name exits 2 and creates no file.
TEST(MPEGFiles, UsageErrorsOfTheMPEGConversions) {
  TempDir dir;
  std::string wav = example("station_id.wav");
  RunResult no_codec = runTool({"encode", wav, dir.path("out.wav")});
  EXPECT_EQ(no_codec.exit_code, 2);
  EXPECT_NE(no_codec.err.find("--codec"), std::string::npos);
  RunResult decode_to_mp3 = runTool({"decode", wav, dir.path("out.mp3")});
  EXPECT_EQ(decode_to_mp3.exit_code, 2);
  EXPECT_FALSE(fs::exists(dir.path("out.mp3")));
  // An MPEG file without any frame fails and leaves no output.
  std::string empty = dir.path("empty.mp3");
  // Ten bytes form an ID3v2 header with a tag size of zero and no audio frames after it.
  writeFile(empty, Bytes{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0});
  RunResult r = runTool({"decode", empty, dir.path("empty.wav")});
  // Decoding must exit 1, name the input file and leave no partial WAV behind.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("empty.mp3"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path("empty.wav")));
  RunResult info = runTool({"info", empty});
  EXPECT_EQ(info.exit_code, 1);
  EXPECT_NE(info.err.find("no MPEG audio frames found"), std::string::npos);
}

}  // namespace
