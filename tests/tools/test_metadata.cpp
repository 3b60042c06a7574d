// Metadata as data: the field vocabulary's value parsers, `sonorel get`/`set`, and the table
// export and import. Every write must change exactly the fields asked for: the other chunks and
// the audio are compared byte for byte with an independent chunk walker.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "csv_table.h"
#include "metadata_vocabulary.h"
#include "sonorel/broadcast/av10_chunk.h"
#include "sonorel/wave/wave_file_writer.h"
#include "support/bytes.h"
#include "tool_test_support.h"

namespace {

using namespace tool_test;
using nlohmann::json;
using sonorel::tool::CsvTable;
using sonorel::tool::FieldError;
using sonorel::tool::MetadataVocabulary;

// The sample rate handed to the vocabulary on every parse in these tests, so conversions between
// time and samples use it. For example, 1 s is 44100 samples and 529200 samples are 12 s.
constexpr ccxx::uint32 RATE = 44100;

// Looks the field up by name and parses the text as that field's type. An unknown name throws
// FieldError from find before any parsing starts.
json parse(const std::string& name, const std::string& text) {
  return MetadataVocabulary::parse(MetadataVocabulary::find(name), text, RATE);
}

// Returns the FieldError message for a refused value, or "(accepted)" when the value parses. An
// accepted value then fails the caller's text checks instead of ending the test early.
std::string refusal(const std::string& name, const std::string& text) {
  try {
    parse(name, text);
  } catch (const FieldError& e) {
    return e.what();
  }
  return "(accepted)";
}

// Each field converts text by its own type. "12.3s" is 12300 in a millisecond field but 12.3 ×
// 44100 = 542430 in a sample field. "1:02:03" is 3600 + 120 + 3 = 3723 s, which is 3723000 ms.
// "529200smp" in a millisecond field is 529200 / 44100 = 12 s, which is 12000 ms. Bare numbers
// take the field's own unit. Empty text gives null for time and loudness fields but an empty
// string for text fields. Values as large as 2^64 − 1 and as low as −2^31 come through unchanged.
TEST(MetadataVocabularyTest, ValuesParseByTheirFieldsType) {
  struct Case {
    const char* name;
    const char* text;
    json expected;
  } cases[] = {
      {"scot.eom_start_ms", "12.3s", 12300},
      {"scot.eom_start_ms", "00:00:12.300", 12300},
      {"scot.eom_start_ms", "1:02:03", 3723000},
      {"scot.eom_start_ms", "529200smp", 12000},
      {"scot.eom_start_ms", "12300", 12300},
      {"scot.eom_start_ms", "12300ms", 12300},
      {"cart.timers[0].samples", "12.3s", 542430},
      {"cart.timers[0].samples", "00:00:01.000", 44100},
      {"cart.timers[0].samples", "529200smp", 529200},
      {"cart.timers[0].samples", "529200", 529200},
      {"cart.timers[0].samples", "", nullptr},
      {"scot.hook_start_ms", "", nullptr},
      {"bext.time_reference", "18446744073709551615", 18446744073709551615ull},
      {"cart.level_reference", "-2147483648", -2147483648ll},
      {"scot.compression_type", "255", 255},
      {"cart.air_start", "2026-01-31T06:00:00", "2026-01-31T06:00:00"},
      {"cart.air_start", "2026-01-31 06:00", "2026-01-31T06:00:00"},
      {"cart.air_start", "2024-02-29", "2024-02-29T00:00:00"},
      {"scot.stereo", "yes", true},
      {"scot.stereo", "FALSE", false},
      {"cart.title", "", ""},
      {"info.INAM", "Any length of text", "Any length of text"},
      {"bext.loudness_value_lufs", "-23", -23.0},
      {"bext.loudness_value_lufs", "-22.95", -22.95},
      {"bext.max_true_peak_level_dbtp", "+1.5", 1.5},
      {"bext.loudness_range_lu", "", nullptr},
  };
  // The cases share one assertion, so the trace puts the field and its text into any failure
  // message.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.text);
    EXPECT_EQ(parse(c.name, c.text), c.expected);
  }
}

// Each refused value must give a message that names both the field and the reason. "1.2345s" is
// 1234.5 ms, which is not a whole millisecond. "00:61:00" has 61 minutes and is not a time. "-400"
// lies below −327.68, the lowest loudness the field holds. An empty eom_start_ms is refused,
// although hook_start_ms and the timer samples take empty text as null.
TEST(MetadataVocabularyTest, ValuesThatDoNotFitAreRefusedWithTheReason) {
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"cart.title", std::string(65, 'x'), "is 65 bytes long; the field holds at most 64"},
      {"scot.title", std::string(44, 'x'), "the field holds at most 43"},
      {"cart.timers[0].label", "ABCDE", "the field holds at most 4"},
      {"scot.eom_start_ms", "1.2345s", "is not a whole number of milliseconds"},
      {"scot.eom_start_ms", "twelve", "is not a time"},
      {"scot.eom_start_ms", "00:61:00", "is not a time"},
      {"scot.eom_start_ms", "-5", "is not a time"},
      {"scot.eom_start_ms", "5000000000", "is beyond the field's largest value"},
      {"scot.eom_start_ms", "", "is not a time"},
      {"cart.timers[0].samples", "1.5smp", "is not a whole number of samples"},
      {"scot.compression_type", "256", "outside the field's range, 0 to 255"},
      {"scot.sample_rate_hz", "-1", "outside the field's range"},
      {"cart.level_reference", "2147483648", "outside the field's range"},
      {"bext.version", "1.5", "is not a whole number"},
      {"cart.air_start", "2026-02-30", "is not a date-time"},
      {"cart.air_start", "31/01/2026", "is not a date-time"},
      {"cart.air_start", "2026-01-31T25:00:00", "is not a date-time"},
      {"scot.stereo", "maybe", "is not a flag"},
      {"bext.loudness_value_lufs", "-23.456", "has more than two decimals"},
      {"bext.loudness_value_lufs", "-400", "outside the field's range, -327.68 to 327.66"},
      {"bext.loudness_value_lufs", "loud", "is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.text);
    // A parse that succeeds returns "(accepted)", which contains neither the name nor the reason,
    // so both checks below fail for it.
    std::string why = refusal(c.name, c.text);
    EXPECT_NE(why.find(c.name), std::string::npos) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  // Unknown names are refused by find itself. The cart chunk has no such field, and "TOOLONG" is
  // longer than the four characters of a RIFF INFO item id.
  EXPECT_THROW(MetadataVocabulary::find("cart.nothing"), FieldError);
  EXPECT_THROW(MetadataVocabulary::find("info.TOOLONG"), FieldError);
  // Samples given to a millisecond field need the file's rate.
  EXPECT_THROW(
      MetadataVocabulary::parse(MetadataVocabulary::find("scot.eom_start_ms"), "100smp", 0),
      FieldError);
}

// Cells that force quoting must come back from parse exactly as writeRow wrote them. These include
// a comma in a path, embedded double quotes, CR LF breaks inside a cell, spaces at both ends and
// an empty cell.
TEST(CsvTableTest, CellsThatSpreadsheetsQuoteRoundTrip) {
  std::vector<CsvTable::Row> rows = {
      {"path", "cart.title", "bext.coding_history"},
      {"a, b.wav", "Say \"hi\"", "A=PCM\r\nF=44100\r\n"},
      {"c.wav", "", " leading and trailing "},
  };
  // All rows go into one text so the parser also has to find the row boundaries between quoted
  // multi-line cells.
  std::ostringstream out;
  for (const auto& row : rows) CsvTable::writeRow(out, row);
  EXPECT_EQ(CsvTable::parse(out.str()), rows);
  // A byte order mark and LF line ends, as some spreadsheets save.
  EXPECT_EQ(CsvTable::parse("\xEF\xBB\xBFpath,x\nf.wav,1\n\n"),
            (std::vector<CsvTable::Row>{{"path", "x"}, {"f.wav", "1"}}));
  // An opening quote that is never closed is an error rather than a cell running to the end of the
  // text.
  EXPECT_THROW(CsvTable::parse("path\n\"open"), std::runtime_error);
}

// A copy of an example in the test's folder.
std::string copyExample(const TempDir& dir, const std::string& name) {
  // The test may rewrite the copy while the shared example stays as it was. The copy's path is
  // returned.
  writeFile(dir.path(name), readFile(example(name)));
  return dir.path(name);
}

// Runs `get --json` with the listed names and parses standard output. A non-zero exit is recorded
// as a failure, but the output is still parsed.
json getJson(const std::string& file, const std::vector<std::string>& names) {
  std::vector<std::string> args{"get", "--json", file};
  args.insert(args.end(), names.begin(), names.end());
  RunResult r = runTool(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return json::parse(r.out);
}

// The chunks whose bytes differ between two versions of a file, by type; the lists must hold the
// same types in the same order.
std::vector<std::string> changedChunks(const std::vector<RawChunk>& before,
                                       const std::vector<RawChunk>& after) {
  // Compares the chunks at each index. When the counts differ, the size check fails and only the
  // common leading chunks are compared. A type mismatch at an index fails without stopping the
  // walk. The result keeps file order.
  std::vector<std::string> changed;
  EXPECT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    EXPECT_EQ(before[i].type, after[i].type);
    if (before[i].body != after[i].body) changed.push_back(before[i].type);
  }
  return changed;
}

// A WAV file with an av10 chunk besides the audio.
std::string writeAV10File(const TempDir& dir) {
  // The av10 chunk is written before startAudio, so it precedes the audio. Its cart "1234" gives
  // the later test a field it never sets and can check for being kept.
  const std::string path = dir.path("av10.wav");
  sonorel::WaveFileWriter writer{ccxx::String(path)};
  auto av10 = ccxx::makeShared<sonorel::AV10Chunk>();
  av10->setCart("1234");
  av10->setAudioEndTime(500);
  writer.writeChunk(av10);
  writer.startAudio(sonorel::AudioFormat(sonorel::ENCODING_PCM16, 1, RATE, 16, 0));
  // RATE / 2 = 22050 mono samples, all holding 100, which is half a second of audio.
  std::vector<ccxx::int16> pcm(RATE / 2, 100);
  writer.writeAudio(pcm.data(), pcm.size());
  writer.close();
  return path;
}

// All assignments go to one set call, and one get reads them back. "00:00:00.500" in a sample
// field is 0.5 × 44100 = 22050. "529200smp" in bext.time_reference stays 529200 samples.
TEST(MetadataSetTest, EveryFieldTypeIsSetAndReadBackWithTheOtherChunksUntouched) {
  TempDir dir;
  const std::string file = copyExample(dir, "station_id.wav");
  const std::vector<RawChunk> before = rawChunks(file);
  struct Case {
    const char* assignment;
    const char* name;
    json expected;
  } cases[] = {
      {"cart.title=Morning Drive", "cart.title", "Morning Drive"},
      {"cart.level_reference=-120", "cart.level_reference", -120},
      {"cart.air_end=2027-06-30T23:59:59", "cart.air_end", "2027-06-30T23:59:59"},
      {"cart.timers[2].label=SEG1", "cart.timers[2].label", "SEG1"},
      {"cart.timers[2].samples=00:00:00.500", "cart.timers[2].samples", 22050},
      {"scot.eom_start_ms=0.5s", "scot.eom_start_ms", 500},
      {"scot.hook_start_ms=100", "scot.hook_start_ms", 100},
      {"scot.hook_eom_ms=300", "scot.hook_eom_ms", 300},
      {"scot.hook_end_ms=600", "scot.hook_end_ms", 600},
      {"scot.voice_track=true", "scot.voice_track", true},
      {"scot.triggers[1].id=3", "scot.triggers[1].id", 3},
      {"scot.triggers[1].ms=12.3s", "scot.triggers[1].ms", 12300},
      {"bext.time_reference=529200smp", "bext.time_reference", 529200},
      {"bext.origination=2026-03-01T08:15:30", "bext.origination", "2026-03-01T08:15:30"},
      {"info.IGNR=Station ID", "info.IGNR", "Station ID"},
  };
  std::vector<std::string> args{"set", file};
  std::vector<std::string> names;
  for (const Case& c : cases) {
    args.push_back(c.assignment);
    names.push_back(c.name);
  }
  RunResult r = runTool(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  json got = getJson(file, names);
  for (const Case& c : cases) EXPECT_EQ(got[c.name], c.expected) << c.name;
  // Only the four chunks holding edited fields may differ, listed in the file's chunk order. The
  // fmt chunk, the data chunk and any other chunk must keep every byte.
  EXPECT_EQ(changedChunks(before, rawChunks(file)),
            (std::vector<std::string>{"cart", "scot", "bext", "LIST"}));

  // Unsetting: a hook without a time, a timer slot cleared by an empty label.
  r = runTool({"set", file, "scot.hook_start_ms=", "scot.hook_eom_ms=", "scot.hook_end_ms=",
               "cart.timers[2].label="});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // An empty label clears the whole timer slot, so its sample count also reads back as null
  // although only the label was assigned.
  got = getJson(file, {"scot.hook_start_ms", "cart.timers[2].label", "cart.timers[2].samples"});
  EXPECT_TRUE(got["scot.hook_start_ms"].is_null());
  EXPECT_TRUE(got["cart.timers[2].label"].is_null());
  EXPECT_TRUE(got["cart.timers[2].samples"].is_null());

  // av10 fields, on a file that has that chunk.
  const std::string av10 = writeAV10File(dir);
  const std::vector<RawChunk> av10_before = rawChunks(av10);
  // "2s" given to a millisecond field is stored as 2000.
  r = runTool({"set", av10, "av10.category=NEWS", "av10.eom_start_ms=400", "av10.intro_end_ms=2s"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  got = getJson(av10, {"av10.category", "av10.eom_start_ms", "av10.intro_end_ms", "av10.cart"});
  EXPECT_EQ(got, json({{"av10.category", "NEWS"},
                       {"av10.eom_start_ms", 400},
                       {"av10.intro_end_ms", 2000},
                       {"av10.cart", "1234"}}));
  // The fmt chunk, the data chunk and the audio stay byte for byte; only the av10 chunk may
  // change.
  EXPECT_EQ(changedChunks(av10_before, rawChunks(av10)), std::vector<std::string>{"av10"});
}

// Every refused set must leave the file byte for byte as it was. A value the file cannot take
// exits 1; a command line naming no field or lacking '=' exits 2. The scot layout stores times at
// a coarser step: 1234 ms would be held as 1200 and 06:30 as 06:00. Such values are refused rather
// than rounded.
TEST(MetadataSetTest, ValuesThatDoNotFitLeaveTheFileAsItWas) {
  TempDir dir;
  const std::string file = copyExample(dir, "weather_promo.wav");
  const Bytes original = readFile(file);
  struct Case {
    std::vector<std::string> assignments;
    int exit_code;
    const char* message;
  } cases[] = {
      // Too long for a fixed-width field: the width is named, nothing is cut.
      {{"cart.title=" + std::string(70, 'T')}, 1, "the field holds at most 64"},
      // All or none: a good value beside a bad one is not written either.
      {{"cart.title=Fine", "scot.cart=12345"}, 1, "the field holds at most 4"},
      {{"scot.eom_start_ms=soon"}, 1, "is not a time"},
      {{"cart.air_start=yesterday"}, 1, "is not a date-time"},
      {{"scot.stereo=2"}, 1, "is not a flag"},
      // Values the chunk's layout cannot store as given.
      {{"scot.eom_start_ms=1234"}, 1, "does not fit the field, which would hold '1200'"},
      {{"scot.air_start=2026-01-01T06:30:00"}, 1, "would hold '2026-01-01T06:00:00'"},
      {{"scot.air_start=2060-01-01"}, 1, "does not fit the field"},
      {{"cart.timers[5].samples=100"}, 1, "has no label"},
      {{"scot.play_level_permille=500"}, 1, "cannot be set"},
      {{"av10.cart=1"}, 1, "the file has no av10 chunk"},
      {{"nothing.here=1"}, 2, "no field is named 'nothing.here'"},
      {{"cart.title"}, 2, "is not NAME=VALUE"},
  };
  // One file serves every case, since each case must leave it equal to the original read before
  // the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignments[0]);
    std::vector<std::string> args{"set", file};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());
    RunResult r = runTool(args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(readFile(file), original);
  }
  // A cart of another version has no room for a URL.
  ASSERT_EQ(runTool({"set", file, "cart.version=0100"}).exit_code, 0);
  RunResult r = runTool({"set", file, "cart.url=http://example.org"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("kept only by a cart of version 0101"), std::string::npos) << r.err;
}

TEST(MetadataSetTest, ReadOnlyFileAndFullDiskFailCleanly) {
  TempDir dir;
  const std::string file = copyExample(dir, "weather_promo.wav");
  const Bytes original = readFile(file);
  // Mode 0444 removes write permission for everyone. The tool must report the file as read-only,
  // exit 1 and leave the bytes alone.
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  RunResult r = runTool({"set", file, "cart.title=Changed"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(file), original);
  // Write permission comes back as 0640, a mode chosen so the last check can see it survive a
  // rewrite.
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);

  // A file size limit stands in for a full disk: the temporary file cannot be completed.
  const std::string command = "trap '' XFSZ; ulimit -f 16; exec '" + std::string(SONOREL_CLI_PATH) +
                              "' set '" + file + "' cart.title=Changed 2>/dev/null";
  // trap '' XFSZ makes the shell, and the tool it execs, ignore SIGXFSZ. Writing past the ulimit
  // -f size limit then fails with an error the tool can report, instead of the signal killing it.
  // The tool must exit 1 and leave the original file intact.
  EXPECT_EQ(runShell(command), 1);
  EXPECT_EQ(readFile(file), original);
  // After the failed write only the copied example may remain in the folder, so the temporary file
  // must have been removed.
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(dir.get())) entries += entry.exists();
  EXPECT_EQ(entries, 1u);  // no temporary file left behind

  // Through a symbolic link, the file it names is changed and the link stays.
  const std::string link = dir.path("link.wav");
  // Setting through the link must change the file it names. The link itself must still be a
  // symbolic link afterwards, not a regular file put in its place.
  fs::create_symlink(file, link);
  ASSERT_EQ(runTool({"set", link, "cart.title=Through a link"}).exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(getJson(file, {"cart.title"})["cart.title"], "Through a link");
  fs::remove(link);

  // The file keeps its permissions when it is rewritten.
  ASSERT_EQ(runTool({"set", file, "cart.title=Changed"}).exit_code, 0);
  // The mode is masked to its permission bits, so the file type bits do not enter the comparison
  // with 0640.
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Builds a string from a fixed-width char array. It stops at the first NUL, or at the array's end
// when a field uses every byte and has no terminator.
template <size_t N>
std::string field(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

// The fixture has neither a cart nor a bext chunk, so set must create both. libsndfile, reading
// independently, must then find the values.
TEST(MetadataSetTest, CartAndBextCreatedBySetAreReadByLibsndfile) {
  TempDir dir;
  const std::string file = dir.path("plain.wav");
  writeFile(file, readFile(fixture("valid_pcm16.wav")));
  const std::vector<RawChunk> before = rawChunks(file);
  RunResult r = runTool({"set", file, "cart.title=Created Cart", "cart.artist=Sonorel",
                         "cart.cut_id=4711", "bext.description=Created bext",
                         "bext.originator=Sonorel", "bext.time_reference=1234567",
                         "bext.loudness_value_lufs=-23.5", "bext.max_true_peak_level_dbtp=-1.25"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<RawChunk> after = rawChunks(file);
  // The chunks that were there keep their bytes and places; the new ones follow them.
  ASSERT_EQ(after.size(), before.size() + 2);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].type, before[i].type);
    EXPECT_EQ(after[i].body, before[i].body);
  }

  SF_INFO info{};
  SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
  ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
  SF_CART_INFO cart{};
  // SFC_GET_CART_INFO fills the struct and returns SF_TRUE only when the file has a cart chunk
  // that libsndfile can read.
  ASSERT_EQ(sf_command(sf, SFC_GET_CART_INFO, &cart, sizeof cart), SF_TRUE);
  // A cart created by set gets version 0101.
  EXPECT_EQ(field(cart.version), "0101");
  EXPECT_EQ(field(cart.title), "Created Cart");
  EXPECT_EQ(field(cart.artist), "Sonorel");
  EXPECT_EQ(field(cart.cut_id), "4711");
  SF_BROADCAST_INFO bext{};
  ASSERT_EQ(sf_command(sf, SFC_GET_BROADCAST_INFO, &bext, sizeof bext), SF_TRUE);
  EXPECT_EQ(field(bext.description), "Created bext");
  EXPECT_EQ(field(bext.originator), "Sonorel");
  // The 64-bit time reference is split into two 32-bit halves. 1234567 is below 2^32, so the high
  // half is 0.
  EXPECT_EQ(bext.time_reference_low, 1234567u);
  EXPECT_EQ(bext.time_reference_high, 0u);
  // A loudness value makes the chunk version 2; the others stay "not measured".
  EXPECT_EQ(bext.version, 2);
  // Loudness values are stored in hundredths, so −23.5 becomes −2350 and −1.25 becomes −125. The
  // loudness range, never set, stays 0x7FFF.
  EXPECT_EQ(bext.loudness_value, -2350);
  EXPECT_EQ(bext.max_true_peak_level, -125);
  EXPECT_EQ(bext.loudness_range, 0x7FFF);
  sf_close(sf);
}

// Copies the characters unchanged as bytes, with no change of encoding or line ends.
void writeText(const std::string& path, const std::string& text) {
  writeFile(path, Bytes(text.begin(), text.end()));
}

std::string readText(const std::string& path) {
  Bytes b = readFile(path);
  return std::string(b.begin(), b.end());
}

// The test is skipped when ffprobe is missing. The duration must still be 1.5 s after the edit. A
// time reference of 2s becomes 16000 samples, which is 2 s at 8000 samples a second. The
// origination date is shown as 2026/04/01. The comment tag comes from an INFO item the set did not
// touch.
TEST(MetadataSetTest, FfprobeReadsTheEditedInfoAndBextWithTheAudioUnchanged) {
  if (!haveProgram("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  TempDir dir;
  const std::string file = copyExample(dir, "weather_promo.wav");
  RunResult r = runTool({"set", file, "info.INAM=Rain Later", "info.IGNR=Promo",
                         "bext.time_reference=2s", "bext.origination=2026-04-01T09:00:00"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string out = dir.path("probe.json");
  ASSERT_EQ(runShell("ffprobe -v error -show_entries format=duration:format_tags -of json '" +
                     file + "' > '" + out + "'"),
            0);
  json format = json::parse(readText(out))["format"];
  EXPECT_EQ(format["duration"], "1.500000");
  EXPECT_EQ(format["tags"]["title"], "Rain Later");
  EXPECT_EQ(format["tags"]["genre"], "Promo");
  EXPECT_EQ(format["tags"]["time_reference"], "16000");
  EXPECT_EQ(format["tags"]["date"], "2026/04/01");
  EXPECT_EQ(format["tags"]["comment"], "Weather promo, stereo PCM, LIST after the audio");
}

// The file is built by hand. The fmt chunk is PCM (format 1), one channel, 8000 Hz, 16000 bytes a
// second, block align 2 and 16 bits. The data chunk is 8 zero bytes, four samples. The LIST INFO
// chunk holds an item with the id "[x]." and two INAM items.
TEST(MetadataInfoTest, ListInfoItemsOfAnyIdAreShownAndTheFirstOfTwinsIsTheValue) {
  using test_support::bytesOf;
  using test_support::chunk;
  using test_support::concat;
  using test_support::le16;
  using test_support::le32;
  TempDir dir;
  const std::string file = dir.path("info.wav");
  test_support::Bytes fmt = concat({le16(1), le16(1), le32(8000), le32(16000), le16(2), le16(16)});
  test_support::Bytes list =
      concat({bytesOf("INFO"), chunk("[x].", bytesOf(std::string("odd\0", 4))),
              chunk("INAM", bytesOf(std::string("First\0", 6))),
              chunk("INAM", bytesOf(std::string("Second\0", 7)))});
  test_support::Bytes body =
      concat({bytesOf("WAVE"), chunk("fmt ", fmt), chunk("data", test_support::Bytes(8, 0)),
              chunk("LIST", list)});
  // The RIFF size field counts everything after it, which here is exactly the body.
  test_support::writeBytes(
      file, concat({bytesOf("RIFF"), le32(static_cast<ccxx::uint32>(body.size())), body}));

  RunResult r = runTool({"info", "--json", file});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  json info = json::parse(r.out)["fields"]["info"];
  // An item with an unusual id is shown under that id, with its trailing NUL dropped.
  EXPECT_EQ(info["[x]."], "odd");
  // When two INAM items exist, both info and get take the first as the value.
  EXPECT_EQ(info["INAM"], "First");
  EXPECT_EQ(getJson(file, {"info.INAM"})["info.INAM"], "First");
  // Setting changes the first; the others keep their bytes.
  ASSERT_EQ(runTool({"set", file, "info.INAM=Changed"}).exit_code, 0) << r.err;
  r = runTool({"info", "--json", file});
  EXPECT_EQ(json::parse(r.out)["fields"]["info"]["INAM"], "Changed");
  // The LIST chunk is last in the built file, so the rewritten one must be last as well.
  std::vector<RawChunk> chunks = rawChunks(file);
  ASSERT_EQ(chunks.back().type, "LIST");
  const std::string after(chunks.back().body.begin(), chunks.back().body.end());
  EXPECT_NE(after.find(std::string("Second\0", 7)), std::string::npos);
  // The "[x]." item must keep its id, its size of 4 and its body, 12 bytes in all.
  EXPECT_NE(after.find(std::string("[x].\4\0\0\0odd\0", 12)), std::string::npos);
}

// The cells of an exported CSV table by path and column.
std::map<std::pair<std::string, std::string>, std::string> cellsOf(const std::string& csv) {
  std::vector<CsvTable::Row> rows = CsvTable::parse(readText(csv));
  std::map<std::pair<std::string, std::string>, std::string> cells;
  for (size_t r = 1; r < rows.size(); ++r) {
    for (size_t c = 1; c < rows[r].size(); ++c) cells[{rows[r][0], rows[0][c]}] = rows[r][c];
  }
  return cells;
}

// Replaces the cell of a file's row and a column in a CSV table.
std::string editCell(const std::string& csv, const std::string& path, const std::string& column,
                     const std::string& value) {
  std::vector<CsvTable::Row> rows = CsvTable::parse(csv);
  // When the column is missing, col equals the header's size. The expectation then fails, and the
  // col < row.size() check keeps the edit loop from writing out of bounds.
  size_t col = std::find(rows[0].begin(), rows[0].end(), column) - rows[0].begin();
  EXPECT_LT(col, rows[0].size()) << column;
  for (auto& row : rows) {
    if (row[0] == path && col < row.size()) row[col] = value;
  }
  std::ostringstream out;
  for (const auto& row : rows) CsvTable::writeRow(out, row);
  return out.str();
}

// The flow is export, edit two cells, dry run, import, then export again. The two exports must
// differ in exactly the edited cells, and each file in exactly the chunk holding its edited field.
TEST(MetadataTableTest, ExportEditImportChangesExactlyTheEditedCells) {
  TempDir dir;
  fs::create_directory(dir.path("library"));
  std::vector<std::string> files;
  for (const char* name : {"station_id.wav", "traffic_bed.wav", "weather_promo.wav"}) {
    files.push_back(dir.path("library/") + name);
    writeFile(files.back(), readFile(example(name)));
  }
  std::vector<std::vector<RawChunk>> before;
  for (const auto& f : files) before.push_back(rawChunks(f));

  const std::string first = dir.path("first.csv");
  RunResult r = runTool({"export-meta", "--csv", "-o", first, dir.path("library")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string table = readText(first);
  // The new title contains a comma, so writeRow must quote it and import must read it back as a
  // single cell.
  table = editCell(table, files[0], "cart.title", "Station ID, new cut");
  table = editCell(table, files[2], "scot.eom_start_ms", "1000");
  const std::string edited = dir.path("edited.csv");
  writeText(edited, table);

  // A dry run shows the two changes and touches nothing.
  r = runTool({"import-meta", edited, "--dry-run"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // A dry run prints each change as the old value then the new one. 1200 is the eom start that
  // weather_promo had in the first export. traffic_bed, which has no edits, is reported as
  // unchanged.
  EXPECT_NE(r.out.find("cart.title: 'Station ID' -> 'Station ID, new cut'"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("scot.eom_start_ms: 1200 -> 1000"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(files[1] + ": no change"), std::string::npos) << r.out;
  // The dry run must write nothing to any of the three files.
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_TRUE(changedChunks(before[i], rawChunks(files[i])).empty());

  r = runTool({"import-meta", edited});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string second = dir.path("second.csv");
  // The second export is read as CSV too, and every cell except the two edited ones must match the
  // first export.
  ASSERT_EQ(runTool({"export-meta", "-o", second, dir.path("library")}).exit_code, 0);
  auto a = cellsOf(first);
  auto b = cellsOf(second);
  ASSERT_EQ(a.size(), b.size());
  std::vector<std::string> differing;
  for (const auto& cell : a) {
    if (b[cell.first] != cell.second) differing.push_back(cell.first.second);
  }
  // The map iterates by (path, column). station_id's row sorts before weather_promo's, which gives
  // this order.
  EXPECT_EQ(differing, (std::vector<std::string>{"cart.title", "scot.eom_start_ms"}));
  EXPECT_EQ(changedChunks(before[0], rawChunks(files[0])), std::vector<std::string>{"cart"});
  EXPECT_TRUE(changedChunks(before[1], rawChunks(files[1])).empty());
  EXPECT_EQ(changedChunks(before[2], rawChunks(files[2])), std::vector<std::string>{"scot"});

  // The JSON form round-trips the same way.
  const std::string exported = dir.path("meta.json");
  // The JSON export is an array with one object per file, holding its path and typed values, so
  // scot.stereo is a boolean rather than text.
  ASSERT_EQ(runTool({"export-meta", "--json", "-o", exported, files[1]}).exit_code, 0);
  json doc = json::parse(readText(exported));
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_EQ(doc[0]["path"], files[1]);
  EXPECT_TRUE(doc[0]["scot.stereo"].is_boolean());
  // The time reference is written as a JSON number. Afterwards only bext may differ from the
  // chunks read at the start, since the CSV import left this file unchanged.
  doc[0]["bext.time_reference"] = 44100;
  writeText(exported, doc.dump());
  ASSERT_EQ(runTool({"import-meta", exported}).exit_code, 0);
  EXPECT_EQ(getJson(files[1], {"bext.time_reference"})["bext.time_reference"], 44100);
  EXPECT_EQ(changedChunks(before[1], rawChunks(files[1])), std::vector<std::string>{"bext"});
}

// The rows name a missing file, a file with a TOOLONG scot.cart beside a valid title, and a good
// file. Import goes on past failing rows, reports each with its path and exits 1. The bad row
// writes nothing, not even the valid title "Fine".
TEST(MetadataTableTest, FilesThatCannotBeChangedAreReportedAndTheOthersDone) {
  TempDir dir;
  const std::string good = copyExample(dir, "weather_promo.wav");
  const std::string bad = copyExample(dir, "station_id.wav");
  const Bytes bad_before = readFile(bad);
  const std::string table = dir.path("t.csv");
  writeText(table, "path,cart.title,scot.cart\r\n" + dir.path("missing.wav") + ",X,\r\n" + bad +
                       ",Fine," + "TOOLONG\r\n" + good + ",Imported,\r\n");
  RunResult r = runTool({"import-meta", table});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("missing.wav: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(bad + ": scot.cart: 'TOOLONG' is 7 bytes long; the field holds at most 4"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(readFile(bad), bad_before);
  EXPECT_EQ(getJson(good, {"cart.title"})["cart.title"], "Imported");

  // A column that names no field is refused before any file is touched.
  writeText(table, "path,cart.titel\r\n" + good + ",Again\r\n");
  // A column that names no field fails the whole import with exit 2 before any row is applied, so
  // the good file keeps "Imported".
  r = runTool({"import-meta", table});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("no field is named 'cart.titel'"), std::string::npos) << r.err;
  EXPECT_EQ(getJson(good, {"cart.title"})["cart.title"], "Imported");
}

}  // namespace
