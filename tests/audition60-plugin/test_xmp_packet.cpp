/*
 * Tests ScotRecord's fixed byte layout and XmpPacket. build turns a record into a _PMX chunk
 * holding an XMP packet, and fill reads packet text plus FileFacts about the audio file back into
 * a record. build writes cue-in, intro and EOM as markers counted in samples at a chosen rate, and
 * writes that rate's word back into the record. fill reads markers, texts and dates from the
 * packet and takes cart, channel count and length from the facts. The helpers below build records
 * and host-style packets, so each test can compare markers, tags or raw body bytes at fixed
 * offsets.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scot_record.h"
#include "xmp_packet.h"

using sonorel::amio::ScotField;
using sonorel::amio::ScotRecord;
using sonorel::amio::XmpPacket;

namespace {
// The record stores the rate divided by 100, so 441 means 44100 Hz, as the rate-word tests show.
constexpr uint32_t RATE_WORD = 441;

// Cue is whole seconds plus hundredths, intro is whole seconds after the cue, and EOM is tenths
// after the cue. The title's ampersand exercises escaping, and hour byte 0x80|14 marks 14:00 as
// present.
ScotRecord recordWith(uint32_t startSeconds, uint32_t startHundredths, const char* intro,
                      uint32_t eomTenths) {
  ScotRecord record;
  record.setText(ScotField::TITLE, "Rock & Roll");
  record.setText(ScotField::ARTIST, "Smith");
  record.setNumber(ScotField::SAMPLE_RATE, RATE_WORD);
  record.setNumber(ScotField::START_SECONDS, startSeconds);
  record.setNumber(ScotField::START_HUNDREDTHS, startHundredths);
  record.setText(ScotField::INTRO, intro);
  record.setNumber(ScotField::EOM_START, eomTenths);
  record.setText(ScotField::RECORD_DATE, "061525");
  record.setNumber(ScotField::RECORD_HOUR, 0x80 | 14);
  return record;
}

// Matches one marker's time and name as build writes them, without the list opening, so it can
// find markers after the first.
std::string marker(int64_t samples, const char* name) {
  return "<xmpDM:startTime>" + std::to_string(samples) + "</xmpDM:startTime><xmpDM:name>" + name +
         "</xmpDM:name>";
}

// The text build writes before the first marker's time; a search that begins with it proves which
// marker comes first.
const std::string MARKERS_OPEN =
    "<xmpDM:markers>\r\n<rdf:Seq>\r\n<rdf:li rdf:parseType=\"Resource\">\r\n<xmpDM:startTime>";

// A packet as the host could send it: three markers and the other values.
std::string hostPacket(const std::string& markers, const std::string& extra = "") {
  // Host packets have no line breaks, unlike build's output, and always state f44100.
  return "<x:xmpmeta><xmpDM:frameRate>f44100</xmpDM:frameRate><xmpDM:markers><rdf:Seq>" + markers +
         "</rdf:Seq></xmpDM:markers>" + extra + "</x:xmpmeta>";
}

std::string hostMarker(int64_t samples, const char* name) {
  return "<rdf:li rdf:parseType=\"Resource\"><xmpDM:startTime>" + std::to_string(samples) +
         "</xmpDM:startTime><xmpDM:name>" + name + "</xmpDM:name></rdf:li>";
}

// Defaults to 600 s of frames at 44100 Hz, long enough for every marker the tests place; file_cart
// 1234 is what fill puts in CART.
XmpPacket::FileFacts facts(int64_t frames = 44100 * 600) {
  XmpPacket::FileFacts f;
  f.sample_rate = 44100;
  f.frames_to_write = frames;
  f.channels = 2;
  f.file_cart = "1234";
  return f;
}
}  // namespace

TEST(ScotRecord, FreshRecordIsZeroExceptItsFixedMarks) {
  ScotRecord record;
  const uint8_t* bytes = record.getRecord();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "scot");
  // Little-endian size 432, the size of the body that follows the 8-byte header.
  EXPECT_EQ(bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (bytes[7] << 24), 432);
  const uint8_t* body = record.getBody();
  for (std::size_t i = 0; i < ScotRecord::BODY_SIZE; ++i) {
    uint8_t expected = 0;
    if (i == 1) expected = 0x82;
    if (i == 79) expected = 'A';
    if (i == 91) expected = 0x02;  // 0x200 at 90, little-endian
    if (i >= 428) expected = static_cast<uint8_t>("AUDN"[i - 428]);
    EXPECT_EQ(body[i], expected) << "body offset " << i;
  }
}

TEST(ScotRecord, TextsAreCutAndPaddedWithSpaces) {
  ScotRecord record;
  record.setText(ScotField::CART, "123456");
  // CART is four bytes at body offset 47, so 123456 is cut to 1234.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.getBody()) + 47, 4), "1234");
  record.setText(ScotField::YEAR, "26");
  // YEAR at offset 338 is padded with spaces, and getText strips the padding; an untouched text
  // field reads as empty.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.getBody()) + 338, 4), "26  ");
  EXPECT_EQ(record.getText(ScotField::YEAR), "26");
  EXPECT_EQ(record.getText(ScotField::TITLE), "");
}

TEST(XmpPacketBuild, CarriesCueInIntroAndEomMarkersAndItsOwnSize) {
  ScotRecord record = recordWith(2, 50, "07", 1800);
  std::string chunk = XmpPacket::build(record, 44100);
  EXPECT_EQ(chunk.substr(0, 4), "_PMX");
  uint32_t size = static_cast<uint8_t>(chunk[4]) | (static_cast<uint8_t>(chunk[5]) << 8) |
                  (static_cast<uint8_t>(chunk[6]) << 16) | (static_cast<uint8_t>(chunk[7]) << 24);
  // The size field counts the bytes after the 8-byte header.
  EXPECT_EQ(size, chunk.size() - 8);
  EXPECT_EQ(chunk.substr(8, 17), "<?xpacket begin=\"");
  // The begin attribute's value is pinned byte for byte.
  EXPECT_EQ(chunk.substr(25, 6), "\xC3\xAF\xC2\xBB\xC2\xBF");
  // A cue of 2.50 s is 110250 samples. Intro 07 is 7 s after the cue, so 9.5 s or 441 × 950. EOM
  // 1800 tenths is 180 s after the cue, so 182.5 s or 441 × 18250.
  EXPECT_NE(chunk.find(MARKERS_OPEN + "110250</xmpDM:startTime><xmpDM:name>Cue-in"),
            std::string::npos);
  EXPECT_NE(chunk.find(marker(441 * 950, "Intro")), std::string::npos);
  EXPECT_NE(chunk.find(marker(441 * 18250, "Eom")), std::string::npos);
  EXPECT_NE(chunk.find("<xmpDM:frameRate>f44100</xmpDM:frameRate>"), std::string::npos);
  EXPECT_NE(chunk.find("<Calvantis:Title>Rock &amp; Roll</Calvantis:Title>"), std::string::npos);
  EXPECT_NE(chunk.find("<xmp:ModifyDate>2025-06-15T14:00:00-07:00</xmp:ModifyDate>"),
            std::string::npos);
  EXPECT_EQ(chunk.substr(chunk.size() - 19), "<?xpacket end=\"w\"?>");
}

TEST(XmpPacketBuild, WithoutCueInTheNextMarkerFollowsTheMarkerListDirectly) {
  ScotRecord withIntro = recordWith(0, 0, "05", 300);
  std::string chunk = XmpPacket::build(withIntro, 44100);
  // With the cue at zero no Cue-in marker is written, so Intro at 5 s opens the list; when the
  // intro is also 00, Eom at 30 s comes first.
  EXPECT_EQ(chunk.find("Cue-in"), std::string::npos);
  EXPECT_NE(
      chunk.find(MARKERS_OPEN + std::to_string(441 * 500) + "</xmpDM:startTime><xmpDM:name>Intro"),
      std::string::npos);

  ScotRecord eomOnly = recordWith(0, 0, "00", 300);
  chunk = XmpPacket::build(eomOnly, 44100);
  EXPECT_EQ(chunk.find("Intro"), std::string::npos);
  EXPECT_NE(
      chunk.find(MARKERS_OPEN + std::to_string(441 * 3000) + "</xmpDM:startTime><xmpDM:name>Eom"),
      std::string::npos);
}

TEST(XmpPacketBuild, RecordWithoutRateTakesTheFileRateOr44100) {
  struct Case {
    int32_t file_rate;
    const char* frame_rate;
    uint32_t word;
  };
  for (const Case& c : {Case{48000, "f48000<", 480}, Case{0, "f44100<", 441}}) {
    ScotRecord record;
    // build takes the record by reference and writes back the rate word it used: 480 for a 48000
    // Hz file, and 441 when neither the record nor the file gives a rate.
    std::string chunk = XmpPacket::build(record, c.file_rate);
    EXPECT_NE(chunk.find(std::string("<xmpDM:frameRate>") + c.frame_rate), std::string::npos)
        << c.file_rate;
    EXPECT_EQ(record.getNumber(ScotField::SAMPLE_RATE), c.word);
  }
}

TEST(XmpPacketFill, BuiltPacketFillsTheSameValuesBack) {
  ScotRecord source = recordWith(2, 50, "07", 1800);
  source.setText(ScotField::START_DATE, "010226");
  source.setText(ScotField::END_DATE, "123126");
  source.setText(ScotField::YEAR, "2026");
  source.setText(ScotField::TRIVIA, "It's <live>");
  std::string chunk = XmpPacket::build(source, 44100);
  ScotRecord filled;
  // substr(8) drops the _PMX header, because fill reads only the packet text.
  XmpPacket::fill(filled, chunk.substr(8), facts());
  for (ScotField field :
       {ScotField::TITLE, ScotField::ARTIST, ScotField::TRIVIA, ScotField::START_DATE,
        ScotField::END_DATE, ScotField::YEAR, ScotField::RECORD_DATE, ScotField::INTRO}) {
    EXPECT_EQ(filled.getText(field), source.getText(field)) << static_cast<int>(field);
  }
  for (ScotField field : {ScotField::START_SECONDS, ScotField::START_HUNDREDTHS,
                          ScotField::EOM_START, ScotField::RECORD_HOUR, ScotField::SAMPLE_RATE}) {
    EXPECT_EQ(filled.getNumber(field), source.getNumber(field)) << static_cast<int>(field);
  }
  // These values come from the facts, not the packet: cart 1234, STEREO S for two channels, and a
  // 180 s length (the EOM's distance from the cue), giving " 3:00".
  EXPECT_EQ(filled.getText(ScotField::CART), "1234");
  EXPECT_EQ(filled.getNumber(ScotField::COMPRESSION), 10u);
  EXPECT_EQ(filled.getNumber(ScotField::STEREO), static_cast<uint32_t>('S'));
  EXPECT_EQ(filled.getText(ScotField::LENGTH_TEXT), " 3:00");
}

TEST(XmpPacketFill, GenericMarkerNamesTakeTheLastRolesInOrder) {
  struct Case {
    const char* name;
    const char* names[3];
    int64_t cue_hundredths;
    const char* intro;
    uint32_t eom_tenths;
  };
  // Marker times: 1 s, 4 s and 30 s at 44100 Hz.
  const Case cases[] = {
      {"three generic names", {"Marker 01", "Marker 02", "Marker 03"}, 100, "03", 290},
      {"cue-in named, two generic", {"Cue-in", "Marker 01", "Marker 02"}, 100, "03", 290},
      {"one generic is the EOM", {"Cue-in", "Intro", "Marker 01"}, 100, "03", 290},
      {"lower-case initials", {"cue", "intro", "eom"}, 100, "03", 290},
      {"named out of order", {"Eom", "Cue-in", "Intro"}, 400, "26", 0},
  };
  // Cue 100 is the first marker at 1 s, intro 03 is 4 − 1 s, and EOM 290 tenths is 30 − 1 s. Named
  // out of order, Cue-in at 4 s and Intro at 30 s give intro 26, and Eom at 1 s, before the cue,
  // gives 0.
  for (const Case& c : cases) {
    std::string markers = hostMarker(44100, c.names[0]) + hostMarker(4 * 44100, c.names[1]) +
                          hostMarker(30 * 44100, c.names[2]);
    ScotRecord record;
    XmpPacket::fill(record, hostPacket(markers), facts());
    EXPECT_EQ(record.getNumber(ScotField::START_SECONDS) * 100 +
                  record.getNumber(ScotField::START_HUNDREDTHS),
              c.cue_hundredths)
        << c.name;
    EXPECT_EQ(record.getText(ScotField::INTRO), c.intro) << c.name;
    EXPECT_EQ(record.getNumber(ScotField::EOM_START), c.eom_tenths) << c.name;
  }
}

TEST(XmpPacketFill, CueInBeyond327SecondsIsKept) {
  std::string markers = hostMarker(int64_t{44100} * 400 + 441 * 25, "Cue-in") +
                        hostMarker(int64_t{44100} * 410, "Eom");
  ScotRecord record;
  XmpPacket::fill(record, hostPacket(markers), facts());
  // The cue at 400.25 s splits into 400 seconds and 25 hundredths; the EOM at 410 s is measured
  // from the cue and cut to whole tenths.
  EXPECT_EQ(record.getNumber(ScotField::START_SECONDS), 400u);
  EXPECT_EQ(record.getNumber(ScotField::START_HUNDREDTHS), 25u);
  EXPECT_EQ(record.getNumber(ScotField::EOM_START), 97u);  // 9.75 s
}

TEST(XmpPacketFill, LengthTextAndItsAttributeBit) {
  struct Case {
    const char* name;
    int64_t eom_hundredths;
    const char* text;
    uint32_t attributes;
  };
  const Case cases[] = {
      {"5:30.71 after the cue", 33071, " 5:31", 0x80},
      {"5:30.70 after the cue", 33070, " 5:30", 0x80},
      {"two hours in the hours form", 720000, "20000", 0x82},
  };
  for (const Case& c : cases) {
    std::string markers =
        hostMarker(44100, "Cue-in") + hostMarker(44100 + 441 * c.eom_hundredths, "Eom");
    ScotRecord record;
    // Three hours of frames keep the two-hour EOM inside the file. The length text takes 5 bytes
    // at body offset 52, and only the hours-form case adds 0x02 to the attributes' 0x80.
    XmpPacket::fill(record, hostPacket(markers), facts(int64_t{44100} * 3 * 3600));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.getBody()) + 52, 5), c.text)
        << c.name;
    EXPECT_EQ(record.getNumber(ScotField::ATTRIBUTES), c.attributes) << c.name;
  }
}

TEST(XmpPacketFill, MissingTagsGiveBlankTextsZeroDatesAndZeroTimes) {
  ScotRecord record;
  XmpPacket::fill(record, "<x:xmpmeta></x:xmpmeta>", facts(441 * 1000));
  // The title, 43 bytes at body offset 4, becomes all spaces. Length comes from the frame count:
  // 441000 frames at 44100 Hz is 10 s, so LENGTH_SECONDS is 10 and EOM_LENGTH is 1000.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.getBody()) + 4, 43),
            std::string(43, ' '));
  EXPECT_EQ(record.getText(ScotField::START_DATE), "000000");
  EXPECT_EQ(record.getText(ScotField::END_DATE), "000000");
  EXPECT_EQ(record.getText(ScotField::RECORD_DATE), "000000");
  EXPECT_EQ(record.getNumber(ScotField::START_SECONDS), 0u);
  EXPECT_EQ(record.getNumber(ScotField::EOM_START), 0u);
  EXPECT_EQ(record.getNumber(ScotField::LENGTH_SECONDS), 10u);
  EXPECT_EQ(record.getNumber(ScotField::EOM_LENGTH), 1000u);
  EXPECT_EQ(record.getText(ScotField::INTRO), "00");
}

TEST(XmpPacketFill, UnescapesTextsAndTakesTheFirstOccurrence) {
  ScotRecord record;
  XmpPacket::fill(
      record,
      "<Calvantis:Title>Rock &amp; Roll</Calvantis:Title><Calvantis:Title>Second</Calvantis:Title>"
      "<Calvantis:Artist>AT&T</Calvantis:Artist><Calvantis:Out_Cue>caf&#233;</Calvantis:Out_Cue>",
      facts());
  // The first Title wins, AT&T's bare ampersand survives, and the numeric reference in Out_Cue
  // becomes a caret in TRIVIA.
  EXPECT_EQ(record.getText(ScotField::TITLE), "Rock & Roll");
  EXPECT_EQ(record.getText(ScotField::ARTIST), "AT&T");
  EXPECT_EQ(record.getText(ScotField::TRIVIA), "caf^");
}

TEST(XmpPacketFill, MonoFileIsMarkedMono) {
  ScotRecord record;
  XmpPacket::FileFacts mono = facts();
  mono.channels = 1;
  // An empty packet is accepted; the channel count alone decides STEREO, and 1 gives M.
  XmpPacket::fill(record, "", mono);
  EXPECT_EQ(record.getNumber(ScotField::STEREO), static_cast<uint32_t>('M'));
}

TEST(XmpPacketFill, NamedMarkersWinTheirRolesAndGenericOnesFillTheRest) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> markers;  // second and name
    int64_t cue_hundredths;
    const char* intro;
    uint32_t eom_tenths;
  };
  const Case cases[] = {
      {"generic first, then intro and EOM",
       {{1, "Marker 01"}, {4, "Intro"}, {30, "Eom"}},
       100,
       "03",
       290},
      {"generic between cue-in and EOM is the intro",
       {{1, "Cue-in"}, {4, "Marker 01"}, {30, "Eom"}},
       100,
       "03",
       290},
      {"generic after a named EOM is the cue-in",
       {{1, "Intro"}, {30, "Eom"}, {0, "Marker 01"}},
       0,
       "01",
       300},
      {"one generic beside a named EOM takes the intro",
       {{4, "Marker 01"}, {30, "Eom"}},
       0,
       "04",
       300},
      {"more than three generic markers: the first three",
       {{1, "Marker 01"}, {4, "Marker 02"}, {30, "Marker 03"}, {40, "Marker 04"}},
       100,
       "03",
       290},
      {"three generic markers and a named EOM",
       {{1, "Marker 01"}, {4, "Marker 02"}, {30, "Marker 03"}, {40, "Eom"}},
       100,
       "03",
       390},
      {"a user marker added before the EOM",
       {{1, "Cue-in"}, {4, "Intro"}, {20, "Marker 04"}, {30, "Eom"}},
       100,
       "03",
       290},
      {"a user marker named otherwise before the EOM",
       {{1, "Cue-in"}, {4, "Intro"}, {20, "Bumper"}, {30, "Eom"}},
       100,
       "03",
       290},
      {"a user marker added after the EOM",
       {{1, "Cue-in"}, {4, "Intro"}, {30, "Eom"}, {31, "Marker 04"}},
       100,
       "03",
       290},
      {"the first of two markers named alike",
       {{1, "Cue-in"}, {30, "Eom"}, {35, "Eom"}},
       100,
       "00",
       290},
  };
  // In these cases a lone generic marker beside a named Eom becomes the intro, not the cue, while
  // beside named Intro and Eom at 0 s it becomes the cue. A user marker between named ones, or one
  // with another name, changes nothing. With three generics and an Eom at 40 s, the EOM is 40 − 1
  // = 39 s, or 390; of two Eom markers the first, at 30 s, gives 290.
  for (const Case& c : cases) {
    std::string markers;
    for (const auto& m : c.markers) markers += hostMarker(int64_t{44100} * m.first, m.second);
    ScotRecord record;
    XmpPacket::fill(record, hostPacket(markers), facts());
    EXPECT_EQ(record.getNumber(ScotField::START_SECONDS) * 100 +
                  record.getNumber(ScotField::START_HUNDREDTHS),
              c.cue_hundredths)
        << c.name;
    EXPECT_EQ(record.getText(ScotField::INTRO), c.intro) << c.name;
    EXPECT_EQ(record.getNumber(ScotField::EOM_START), c.eom_tenths) << c.name;
  }
}

TEST(XmpPacketBuild, FileRateWinsOverTheRecordsRateWord) {
  struct Case {
    const char* name;
    uint32_t word;
    int32_t file_rate;
    int64_t rate;  // the packet's
  };
  const Case cases[] = {
      {"word of 44.1 kHz in a 32 kHz file", 441, 32000, 32000},
      {"word of 4 in a 44.1 kHz file", 4, 44100, 44100},
      {"right word", 480, 48000, 48000},
      {"no file rate: the word's", 320, 0, 32000},
      {"neither: 44.1 kHz", 0, 0, 44100},
  };
  // In each case the file's rate decides when one is given, even against a word such as 4. Without
  // a file rate the word × 100 is used, and with neither 44100. Marker times are 2.5 s, 9.5 s and
  // 182.5 s at that rate, and the word is rewritten as rate / 100.
  for (const Case& c : cases) {
    ScotRecord record = recordWith(2, 50, "07", 1800);
    record.setNumber(ScotField::SAMPLE_RATE, c.word);
    std::string chunk = XmpPacket::build(record, c.file_rate);
    EXPECT_NE(chunk.find("<xmpDM:frameRate>f" + std::to_string(c.rate) + "<"), std::string::npos)
        << c.name;
    EXPECT_NE(chunk.find(MARKERS_OPEN + std::to_string(c.rate * 5 / 2) +
                         "</xmpDM:startTime><xmpDM:name>Cue-in"),
              std::string::npos)
        << c.name;
    EXPECT_NE(chunk.find(marker(c.rate * 95 / 10, "Intro")), std::string::npos) << c.name;
    EXPECT_NE(chunk.find(marker(c.rate * 1825 / 10, "Eom")), std::string::npos) << c.name;
    EXPECT_EQ(record.getNumber(ScotField::SAMPLE_RATE), static_cast<uint32_t>(c.rate / 100))
        << c.name;
  }
}

TEST(XmpPacket, DatesAndTheirSentinelsSurviveBuildingAndFillingByteForByte) {
  struct Case {
    const char* name;
    const char* start;
    const char* end;
    const char* record;
    uint8_t hour;
    const char* packet_start;  // as the packet carries them
    const char* packet_end;
    const char* modify_date;
  };
  const Case cases[] = {
      {"ordinary dates", "010226", "123126", "061525", 0x80 | 14, "01/02/26", "12/31/26",
       "2025-06-15T14:00:00-07:00"},
      {"no date and forever", "000000", "999999", "000000", 0x00, "00/00/00", "99/99/99",
       "1900-01-01"},
      {"forever record date at midnight", "000000", "999999", "999999", 0x80, "00/00/00",
       "99/99/99", "9999-12-31T00:00:00-07:00"},
      {"month 13 is kept", "130124", "011399", "022924", 0x80 | 23, "13/01/24", "01/13/99",
       "2024-02-29T23:00:00-07:00"},
  };
  // Start and end dates travel as MM/DD/YY and keep sentinels and month 13 unchanged, while the
  // record date becomes a ModifyDate, with 000000 and 999999 giving 1900-01-01 and 9999-12-31.
  // After filling, the 12 bytes at offset 65 and the 7 at offset 343 must match the source
  // exactly.
  for (const Case& c : cases) {
    ScotRecord source = recordWith(2, 50, "07", 1800);
    source.setText(ScotField::START_DATE, c.start);
    source.setText(ScotField::END_DATE, c.end);
    source.setText(ScotField::RECORD_DATE, c.record);
    source.setNumber(ScotField::RECORD_HOUR, c.hour);
    std::string chunk = XmpPacket::build(source, 44100);
    EXPECT_EQ(XmpPacket::tagValue(chunk, "<Calvantis:Start_Date__MM_DD_YY_>"), c.packet_start)
        << c.name;
    EXPECT_EQ(XmpPacket::tagValue(chunk, "<Calvantis:End_Date__MM_DD_YY_>"), c.packet_end)
        << c.name;
    EXPECT_EQ(XmpPacket::tagValue(chunk, "<xmp:ModifyDate>"), c.modify_date) << c.name;
    ScotRecord filled;
    XmpPacket::fill(filled, chunk.substr(8), facts());
    const uint8_t* want = source.getBody();
    const uint8_t* got = filled.getBody();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got) + 65, 12),
              std::string(reinterpret_cast<const char*>(want) + 65, 12))
        << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got) + 343, 7),
              std::string(reinterpret_cast<const char*>(want) + 343, 7))
        << c.name;
  }
}

TEST(XmpPacket, RecordTextsAreLatin1OrUtf8AndThePacketIsUtf8) {
  struct Case {
    const char* name;
    std::string record;  // the title's bytes in the record
    std::string packet;  // the title in the packet (UTF-8, escaped)
  };
  const Case cases[] = {
      {"ASCII", "Rock & Roll", "Rock &amp; Roll"},
      {"Latin-1", "Caf\xE9 M\xFCller \xBD", "Caf\xC3\xA9 M\xC3\xBCller \xC2\xBD"},
      {"multi-byte UTF-8",
       "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x8E\xB5",
       "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 \xE6\x9D\xB1\xE4\xBA\xAC "
       "\xF0\x9F\x8E\xB5"},
      {"Latin-1 and UTF-8 mixed in the record: Latin-1", "\xE9\xC3\xA9",
       "\xC3\xA9\xC3\x83\xC2\xA9"},
  };
  // Record text in the Latin-1 range is widened to UTF-8 and escaped, valid UTF-8 passes through
  // unchanged, and a record mixing both is read wholly as Latin-1. The title appears in its own
  // tag and in the x-default entry, and filling back must restore its 43 bytes exactly.
  for (const Case& c : cases) {
    ScotRecord source;
    source.setText(ScotField::TITLE, c.record);
    source.setText(ScotField::ARTIST, c.record.substr(0, 34));
    std::string chunk = XmpPacket::build(source, 44100);
    EXPECT_EQ(XmpPacket::tagValue(chunk, "<Calvantis:Title>"), c.packet) << c.name;
    EXPECT_EQ(XmpPacket::tagValue(chunk, "<rdf:li xml:lang=\"x-default\">"), c.packet) << c.name;
    ScotRecord filled;
    XmpPacket::fill(filled, chunk.substr(8), facts());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(filled.getBody()) + 4, 43),
              std::string(reinterpret_cast<const char*>(source.getBody()) + 4, 43))
        << c.name;
  }
}

TEST(XmpPacketFill, TextsAreCutToTheFieldWithoutSplittingACharacter) {
  struct Case {
    const char* name;
    std::string packet;  // UTF-8
    std::string field;   // the 43 bytes of the title field
  };
  const std::string tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";  // two 3-byte characters
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "\xE9\x9F\xB3";  // 45 bytes
  std::string twentyTwo;
  for (int i = 0; i < 22; ++i) twentyTwo += "\xC3\xA9";  // 44 bytes in UTF-8, 22 in Latin-1
  const Case cases[] = {
      {"three-byte characters: 14 fit", fifteen, fifteen.substr(0, 42) + " "},
      {"a 4-byte character at the cut", std::string(40, 'a') + "\xF0\x9F\x8E\xB5",
       std::string(40, 'a') + "   "},
      {"a 2-byte character across the cut", std::string(39, 'a') + tokyo.substr(0, 3) + "\xC3\xA9",
       std::string(39, 'a') + tokyo.substr(0, 3) + " "},
      {"a 3-byte character ends exactly at the cut", std::string(40, 'a') + tokyo,
       std::string(40, 'a') + tokyo.substr(0, 3)},
      {"Latin-1 range: one byte each", twentyTwo, std::string(22, '\xE9') + std::string(21, ' ')},
      {"Latin-1 range cut at 43 characters", std::string(42, 'a') + "\xC3\xA9\xC3\xA9",
       std::string(42, 'a') + "\xE9"},
  };
  // The 43-byte title field takes only whole characters: fifteen 3-byte characters fill 42 bytes
  // plus one space, and a 4-byte character after 40 bytes would need 44, so it is dropped for
  // three spaces. Text whose characters all fit Latin-1 is stored one byte each, so 44 such
  // characters cut at 43 keep 42 a's and one byte.
  for (const Case& c : cases) {
    ScotRecord record;
    XmpPacket::fill(record, "<Calvantis:Title>" + c.packet + "</Calvantis:Title>", facts());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.getBody()) + 4, 43), c.field)
        << c.name;
  }
}
