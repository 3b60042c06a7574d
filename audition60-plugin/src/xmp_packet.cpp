/*
 * Converts between a scot record and an XMP packet. build emits a `_PMX` chunk by alternating the
 * fixed PIECES with escaped record values, then writes the chunk size into the header. fill pulls
 * values back out by plain string search for opening tags, reading each value up to the next '<'.
 * Record durations are kept in seconds, hundredths and tenths, while packet markers count frames
 * at a frame rate. build converts milliseconds to frames, and fill turns frames relative to the
 * cue-in back into hundredths. The PIECES order is the order of the tags in the packet, so a value
 * appended out of turn lands in the wrong element.
 */
#include "xmp_packet.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "log_channel.h"
#include "scot_conversions.h"
#include "text_codec.h"
#include "xml_text.h"

namespace sonorel::amio {

namespace {
// Macros let adjacent string literals join into each piece at compile time. Macros ignore the
// namespace and stay defined to the end of the file.
#define AMIO_CRLF "\r\n"
#define AMIO_NS_RDF "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
#define AMIO_NS_XMP "http://ns.adobe.com/xap/1.0/"
#define AMIO_NS_DC "http://purl.org/dc/elements/1.1/"
#define AMIO_NS_XMP_DM "http://ns.adobe.com/xmp/1.0/DynamicMedia/"

// The fixed pieces of the packet, with values between them.
constexpr const char* PIECES[18] = {
    /* 0 */
    "_PMX...."
    "<?xpacket begin=\"\xC3\xAF\xC2\xBB\xC2\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>" AMIO_CRLF
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 5.3-c011 66.145661, "
    "2012/02/06-14:56:27        \">" AMIO_CRLF "<rdf:RDF xmlns:rdf=\"" AMIO_NS_RDF "\">" AMIO_CRLF
    "<rdf:Description rdf:about=\"\" xmlns:xmp=\"" AMIO_NS_XMP "\">" AMIO_CRLF
    "<xmp:CreatorTool>Calvantis Plug-in</xmp:CreatorTool>" AMIO_CRLF
    "<xmp:CreateDate>2012</xmp:CreateDate>" AMIO_CRLF
    "<xmp:MetadataDate>2012-08-13T16:09:08-07:00</xmp:MetadataDate>" AMIO_CRLF "<xmp:ModifyDate>",
    /* 1 */
    "</xmp:ModifyDate>" AMIO_CRLF "</rdf:Description>" AMIO_CRLF
    "<rdf:Description rdf:about=\"\" xmlns:dc=\"" AMIO_NS_DC "\">" AMIO_CRLF "<dc:title>" AMIO_CRLF
    "<rdf:Alt>" AMIO_CRLF "<rdf:li xml:lang=\"x-default\">",
    /* 2 */
    "</rdf:li>" AMIO_CRLF "</rdf:Alt>" AMIO_CRLF "</dc:title>" AMIO_CRLF
    "<dc:format>audio/x-wav</dc:format>" AMIO_CRLF "</rdf:Description>" AMIO_CRLF
    "<rdf:Description rdf:about=\"\" xmlns:xmpDM=\"" AMIO_NS_XMP_DM "\">" AMIO_CRLF
    "<xmpDM:artist>",
    /* 3 */ "</xmpDM:artist>" AMIO_CRLF "<xmpDM:album>",
    /* 4 */
    "</xmpDM:album>" AMIO_CRLF "<xmpDM:genre>Unknown</xmpDM:genre>" AMIO_CRLF
    "<xmpDM:trackNumber>0</xmpDM:trackNumber>" AMIO_CRLF
    "<xmpDM:partOfCompilation>False</xmpDM:partOfCompilation>" AMIO_CRLF "<xmpDM:Tracks>" AMIO_CRLF
    "<rdf:Bag>" AMIO_CRLF "<rdf:li rdf:parseType=\"Resource\">" AMIO_CRLF
    "<xmpDM:trackName>CuePoint Markers</xmpDM:trackName>" AMIO_CRLF
    "<xmpDM:trackType>Cue</xmpDM:trackType>" AMIO_CRLF "<xmpDM:frameRate>f",
    /* 5 */
    "</xmpDM:frameRate>" AMIO_CRLF "<xmpDM:markers>" AMIO_CRLF "<rdf:Seq>" AMIO_CRLF
    "<rdf:li rdf:parseType=\"Resource\">" AMIO_CRLF "<xmpDM:startTime>",
    /* 6 */ "</xmpDM:startTime><xmpDM:name>",
    /* 7 */
    "</xmpDM:name>" AMIO_CRLF "</rdf:li>" AMIO_CRLF "<rdf:li rdf:parseType=\"Resource\">" AMIO_CRLF
    "<xmpDM:startTime>",
    /* 8 */ "</xmpDM:startTime><xmpDM:name>",
    /* 9 */
    "</xmpDM:name>" AMIO_CRLF "</rdf:li>" AMIO_CRLF "<rdf:li rdf:parseType=\"Resource\">" AMIO_CRLF
    "<xmpDM:startTime>",
    /* 10 */ "</xmpDM:startTime><xmpDM:name>",
    /* 11 */
    "</xmpDM:name>" AMIO_CRLF "</rdf:li>" AMIO_CRLF "</rdf:Seq>" AMIO_CRLF
    "</xmpDM:markers>" AMIO_CRLF "</rdf:li>" AMIO_CRLF
    "<rdf:li rdf:parseType=\"Resource\">" AMIO_CRLF
    "<xmpDM:trackName>Subclip Markers</xmpDM:trackName>" AMIO_CRLF
    "<xmpDM:trackType>InOut</xmpDM:trackType>" AMIO_CRLF
    "<xmpDM:frameRate>f44100</xmpDM:frameRate>" AMIO_CRLF "</rdf:li>" AMIO_CRLF
    "</rdf:Bag>" AMIO_CRLF "</xmpDM:Tracks>" AMIO_CRLF "</rdf:Description>" AMIO_CRLF
    "<rdf:Description rdf:about=\"\" "
    "xmlns:Calvantis=\"_68daeca-b9ff-4de8-bc3c-cac2677603e3\">" AMIO_CRLF "<Calvantis:Title>",
    /* 12 */ "</Calvantis:Title>" AMIO_CRLF "<Calvantis:Artist>",
    /* 13 */ "</Calvantis:Artist>" AMIO_CRLF "<Calvantis:Out_Cue>",
    /* 14 */ "</Calvantis:Out_Cue>" AMIO_CRLF "<Calvantis:Start_Date__MM_DD_YY_>",
    /* 15 */ "</Calvantis:Start_Date__MM_DD_YY_>" AMIO_CRLF "<Calvantis:End_Date__MM_DD_YY_>",
    /* 16 */ "</Calvantis:End_Date__MM_DD_YY_>" AMIO_CRLF "<Calvantis:Year__YYYY_>",
    /* 17 */
    "</Calvantis:Year__YYYY_>" AMIO_CRLF
    "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>",
};

// The size field follows the four-character chunk id at the start of PIECES[0]; build overwrites
// its four placeholder bytes in place.
constexpr std::size_t SIZE_OFFSET = 4;
constexpr const char* CUE_IN_NAME = "Cue-in";
constexpr const char* INTRO_NAME = "Intro";
constexpr const char* EOM_NAME = "Eom";
constexpr int64_t MS_PER_SECOND = 1000;
// The EOM_START field counts tenths of a second, so one unit is 100 ms.
constexpr int64_t MS_PER_EOM_TENTH = 100;
constexpr int64_t HUNDREDTHS_PER_SECOND = 100;
constexpr int64_t HUNDREDTHS_PER_TENTH = 10;
constexpr uint32_t MAX_WORD = 0xFFFF;
constexpr std::size_t ROLE_COUNT = 3;
// The record's STEREO field holds one of these letters, 'M' for one channel and 'S' for any other
// count.
constexpr char STEREO = 'S';
constexpr char MONO = 'M';
constexpr char CUE_IN = 'C';
constexpr char INTRO = 'I';
constexpr char EOM = 'E';
// A marker whose name starts with M (any case) fills whichever role is left. It shares its letter
// with MONO, but the two never meet.
constexpr char GENERIC = 'M';
constexpr char NO_NAME = '\0';
// Index order of the times array: 0 cue-in, 1 intro, 2 EOM. fill reads times[0], times[1] and
// times[2] in this order.
constexpr char ROLES[ROLE_COUNT] = {CUE_IN, INTRO, EOM};

// Only these exact opening tags match, so an element written with attributes or another prefix is
// not found and reads as empty.
constexpr const char* TAG_TITLE = "<Calvantis:Title>";
constexpr const char* TAG_ARTIST = "<Calvantis:Artist>";
constexpr const char* TAG_OUT_CUE = "<Calvantis:Out_Cue>";
constexpr const char* TAG_FRAME_RATE = "<xmpDM:frameRate>";
constexpr const char* TAG_MARKERS = "<xmpDM:markers>";
constexpr const char* TAG_MARKERS_END = "</xmpDM:markers>";
constexpr const char* TAG_START_TIME = "<xmpDM:startTime>";
constexpr const char* TAG_NAME = "<xmpDM:name>";
constexpr const char* TAG_START_DATE = "<Calvantis:Start_Date__MM_DD_YY_>";
constexpr const char* TAG_END_DATE = "<Calvantis:End_Date__MM_DD_YY_>";
constexpr const char* TAG_MODIFY_DATE = "<xmp:ModifyDate>";
constexpr const char* TAG_YEAR = "<Calvantis:Year__YYYY_>";

// Seconds and hundredths of a duration, each kept within a 16-bit word.
void setSecondsAndHundredths(ScotRecord& record, ScotField seconds, ScotField hundredths,
                             int64_t value) {
  // For example, 7,000,000 hundredths gives 70,000 s, more than a word holds, so 65,535 s and 99
  // hundredths are stored. A negative value stores 0 and 0.
  if (value < 0) value = 0;
  int64_t whole = value / HUNDREDTHS_PER_SECOND;
  int64_t part = value % HUNDREDTHS_PER_SECOND;
  if (whole > MAX_WORD) {
    whole = MAX_WORD;
    part = HUNDREDTHS_PER_SECOND - 1;
  }
  record.setNumber(seconds, static_cast<uint32_t>(whole));
  record.setNumber(hundredths, static_cast<uint32_t>(part));
}

// The values of every occurrence of `tag` in `text`, in order.
std::vector<std::string> tagValues(const std::string& text, const std::string& tag) {
  std::vector<std::string> values;
  std::size_t from = 0;
  while (true) {
    std::size_t at = text.find(tag, from);
    if (at == std::string::npos) break;
    std::size_t start = at + tag.size();
    // A value ends at the next '<', so an element holding child elements yields an empty value
    // rather than its content.
    std::size_t end = text.find('<', start);
    if (end == std::string::npos) end = text.size();
    values.push_back(text.substr(start, end - start));
    // Restarting just after the tag keeps the search moving forward, so each occurrence is taken
    // once.
    from = start;
  }
  return values;
}

// The role a marker's name gives it: its initial, or NO_NAME.
char roleOfName(const std::string& name) {
  if (name.empty()) return NO_NAME;
  // The match ignores case, so "eom", "End" and "Eom" all give E. A name with any other initial
  // gives NO_NAME, and its marker takes no role and is not generic.
  char initial = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return (initial == CUE_IN || initial == INTRO || initial == EOM || initial == GENERIC) ? initial
                                                                                         : NO_NAME;
}

// Marker times of the cue-in, intro and EOM roles (0 for a role no marker takes).
// A marker named for a role takes it (the first one so named); generic
// markers, in order, then fill the roles left: all of them when there are
// enough, else the last ones, as the EOM matters most and the cue-in least.
std::array<int64_t, ROLE_COUNT> markerRoles(const std::string& markers) {
  // Start times and names are paired by order of occurrence. A marker with no start time counts as
  // time 0, and one with no name is ignored.
  std::vector<std::string> startTimes = tagValues(markers, TAG_START_TIME);
  std::vector<std::string> names = tagValues(markers, TAG_NAME);
  std::size_t count = std::max(startTimes.size(), names.size());
  std::array<int64_t, ROLE_COUNT> times{};
  std::array<bool, ROLE_COUNT> taken{};
  std::vector<int64_t> generic;
  for (std::size_t i = 0; i < count; ++i) {
    int64_t time = i < startTimes.size() ? ScotConversions::leadingNumber(startTimes[i]) : 0;
    char role = roleOfName(i < names.size() ? names[i] : std::string());
    if (role == GENERIC) {
      generic.push_back(time);
      continue;
    }
    for (std::size_t r = 0; r < ROLE_COUNT; ++r) {
      // The taken check keeps the first marker named for a role; later ones with the same initial
      // are skipped.
      if (ROLES[r] == role && !taken[r]) {
        times[r] = time;
        taken[r] = true;
      }
    }
  }
  std::vector<std::size_t> left;
  for (std::size_t r = 0; r < ROLE_COUNT; ++r) {
    if (!taken[r]) left.push_back(r);
  }
  std::size_t filled = std::min(left.size(), generic.size());
  // Generic times fill the last free roles in order. For example, with only the intro named and
  // one generic, left is {0,2} and the generic goes to EOM. With nothing named and four generics,
  // the first three fill cue-in, intro and EOM.
  for (std::size_t g = 0; g < filled; ++g) times[left[left.size() - filled + g]] = generic[g];
  return times;
}

// The 8-bit record text of a UTF-8 packet value, within the field's width.
void setRecordText(ScotRecord& record, ScotField field, const std::string& utf8) {
  // The field's own width bounds the text, so a long title is cut to whole characters rather than
  // overrunning the record.
  record.setText(field, TextCodec::toRecordText(utf8, ScotRecord::getWidth(field)));
}

// The UTF-8 packet value of an 8-bit record text.
std::string packetText(const ScotRecord& record, ScotField field) {
  return TextCodec::fromRecordText(record.getText(field));
}
}  // namespace

// The value is returned as it stands in the packet, still escaped; fill unescapes text fields
// itself.
std::string XmpPacket::tagValue(const std::string& xmp, const std::string& tag) {
  std::size_t at = xmp.find(tag);
  if (at == std::string::npos) return std::string();
  std::size_t start = at + tag.size();
  std::size_t end = xmp.find('<', start);
  if (end == std::string::npos) end = xmp.size();
  return xmp.substr(start, end - start);
}

std::string XmpPacket::build(ScotRecord& record, int32_t fileSampleRate) {
  // Each text is escaped once and inserted twice, once in the standard namespaces and once in the
  // custom one. Trivia goes out as the xmpDM album and as Out_Cue, and fill reads it back from
  // Out_Cue.
  std::string title = XmlText::escape(packetText(record, ScotField::TITLE));
  std::string artist = XmlText::escape(packetText(record, ScotField::ARTIST));
  std::string trivia = XmlText::escape(packetText(record, ScotField::TRIVIA));

  std::string text = PIECES[0];
  text += ScotConversions::recordDateToXmpDateTime(
      record.getText(ScotField::RECORD_DATE),
      static_cast<uint8_t>(record.getNumber(ScotField::RECORD_HOUR)));
  text += PIECES[1];
  text += title;
  text += PIECES[2];
  text += artist;
  text += PIECES[3];
  text += trivia;
  text += PIECES[4];

  // The file's own rate wins over the record's word: the host places the
  // markers by the file's rate, so the packet counts in it.
  int64_t frameRate = std::min<int64_t>(fileSampleRate, ScotConversions::MAX_RATE);
  if (frameRate <= 0)
    frameRate = int64_t{record.getNumber(ScotField::SAMPLE_RATE)} * RATE_WORD_UNIT;
  if (frameRate <= 0) frameRate = DEFAULT_SAMPLE_RATE;
  // The word is rewritten from the chosen rate on every build, so 44100 stores 441, and a word
  // that disagreed with the file's rate is replaced.
  record.setNumber(ScotField::SAMPLE_RATE,
                   static_cast<uint32_t>(std::min<int64_t>(frameRate / RATE_WORD_UNIT, MAX_WORD)));
  text += std::to_string(frameRate);
  text += PIECES[5];

  int64_t audioStart = record.getAudioStartMs();
  int64_t cueIn = ScotConversions::msToSamples(frameRate, audioStart);
  // A cue-in at frame 0 is left out. PIECES[6] and [7] repeat as [8] and [9], so dropping one
  // marker still leaves well-formed list items.
  if (cueIn != 0) {
    text += std::to_string(cueIn);
    text += PIECES[6];
    text += CUE_IN_NAME;
    text += PIECES[7];
  }
  // The intro text's leading number is whole seconds after the audio start. For example, "12" with
  // a 500 ms start places the marker at 12,500 ms.
  int64_t introSeconds = ScotConversions::leadingNumber(record.getText(ScotField::INTRO));
  int64_t intro =
      ScotConversions::msToSamples(frameRate, introSeconds * MS_PER_SECOND + audioStart);
  if (intro != 0) {
    text += std::to_string(intro);
    text += PIECES[8];
    text += INTRO_NAME;
    text += PIECES[9];
  }
  // The EOM marker is always written, even at frame 0, so the marker list never ends up empty. For
  // example, EOM_START 1234 gives 123,400 ms plus the audio start.
  int64_t eom = ScotConversions::msToSamples(
      frameRate, int64_t{record.getNumber(ScotField::EOM_START)} * MS_PER_EOM_TENTH + audioStart);
  text += std::to_string(eom);
  text += PIECES[10];
  text += EOM_NAME;
  text += PIECES[11];

  text += title;
  text += PIECES[12];
  text += artist;
  text += PIECES[13];
  text += trivia;
  text += PIECES[14];
  text += ScotConversions::sixDigitToXmpDate(record.getText(ScotField::START_DATE));
  text += PIECES[15];
  text += ScotConversions::sixDigitToXmpDate(record.getText(ScotField::END_DATE));
  text += PIECES[16];
  text += XmlText::escape(packetText(record, ScotField::YEAR));
  text += PIECES[17];

  // The size must be taken after the last piece is appended. For example, a 3,008-byte chunk
  // stores 3,000, written little-endian as B8 0B 00 00.
  auto size = static_cast<uint32_t>(text.size() - CHUNK_HEADER_SIZE);
  for (std::size_t i = 0; i < 4; ++i)
    text[SIZE_OFFSET + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return text;
}

void XmpPacket::fill(ScotRecord& record, const std::string& xmp, const FileFacts& facts) {
  // Each text is unescaped, then cut to its record field's width.
  setRecordText(record, ScotField::TITLE, XmlText::unescape(tagValue(xmp, TAG_TITLE)));
  setRecordText(record, ScotField::ARTIST, XmlText::unescape(tagValue(xmp, TAG_ARTIST)));
  setRecordText(record, ScotField::TRIVIA, XmlText::unescape(tagValue(xmp, TAG_OUT_CUE)));

  std::string frameRateText = tagValue(xmp, TAG_FRAME_RATE);
  // Non-digits before the number are skipped, so "f44100" reads as 44100. With no digits, the
  // remaining text is empty and the rate falls back to the file's below.
  std::size_t firstDigit = 0;
  while (firstDigit < frameRateText.size() &&
         !std::isdigit(static_cast<unsigned char>(frameRateText[firstDigit]))) {
    ++firstDigit;
  }
  int64_t frameRate = ScotConversions::leadingNumber(frameRateText.substr(firstDigit));
  LogChannel::log("FrameRate(%u) FMT SRate(%u)", static_cast<unsigned>(frameRate),
                  static_cast<unsigned>(facts.sample_rate));
  // The record's rate word always follows the file, never the packet, so a file rate of 48000
  // stores 480.
  int64_t fileRate = facts.sample_rate > 0 ? facts.sample_rate : DEFAULT_SAMPLE_RATE;
  auto rateWord = static_cast<uint32_t>(std::min<int64_t>(fileRate / RATE_WORD_UNIT, MAX_WORD));
  record.setNumber(ScotField::SAMPLE_RATE, rateWord);
  // Marker times count frames at the rate the packet states; without one they
  // are taken to be at the file's rate.
  int64_t rate = frameRate > 0 && frameRate <= ScotConversions::MAX_RATE ? frameRate : fileRate;
  // The frame count is brought to the marker rate so it can be subtracted from marker times in one
  // unit; at equal rates it is used as given.
  int64_t framesToWrite = rate == fileRate
                              ? facts.frames_to_write
                              : ScotConversions::rescale(facts.frames_to_write, fileRate, rate);

  std::array<int64_t, ROLE_COUNT> times{};
  // Only markers between the first markers tag and its closing tag count, so the subclip track is
  // never read. Without both tags, all three times stay 0.
  std::size_t markersAt = xmp.find(TAG_MARKERS);
  std::size_t markersEnd =
      markersAt == std::string::npos ? std::string::npos : xmp.find(TAG_MARKERS_END, markersAt);
  if (markersAt != std::string::npos && markersEnd != std::string::npos) {
    times = markerRoles(xmp.substr(markersAt, markersEnd - markersAt));
  }
  int64_t cue = times[0];
  int64_t intro = times[1];
  int64_t eom = times[2];

  // Computed in 64 bits so that cue-in points beyond 327.67 s are kept.
  setSecondsAndHundredths(record, ScotField::START_SECONDS, ScotField::START_HUNDREDTHS,
                          ScotConversions::samplesToHundredths(cue, rate));
  // Intro and EOM are stored relative to the cue-in. A cue-in at 0.5 s stores 0 seconds and 50
  // hundredths.
  record.setText(ScotField::INTRO, ScotConversions::introDigits(
                                       ScotConversions::samplesToHundredths(intro - cue, rate)));
  int64_t eomHundredths = ScotConversions::samplesToHundredths(eom - cue, rate);
  // EOM_START takes tenths, so 12,345 hundredths store 1234. An EOM before the cue-in gives a
  // negative value, which is clamped to 0.
  record.setNumber(ScotField::EOM_START, static_cast<uint32_t>(std::clamp<int64_t>(
                                             eomHundredths / HUNDREDTHS_PER_TENTH, 0, UINT32_MAX)));
  setSecondsAndHundredths(record, ScotField::LENGTH_SECONDS, ScotField::LENGTH_HUNDREDTHS,
                          ScotConversions::samplesToHundredths(framesToWrite - cue, rate));
  // EOM_LENGTH counts hundredths from the EOM to the last frame written, held within a 16-bit
  // word.
  int64_t eomLength = ScotConversions::samplesToHundredths(framesToWrite - eom, rate);
  record.setNumber(ScotField::EOM_LENGTH,
                   static_cast<uint32_t>(std::clamp<int64_t>(eomLength, 0, MAX_WORD)));

  record.setText(ScotField::START_DATE,
                 ScotConversions::xmpDateToSixDigit(tagValue(xmp, TAG_START_DATE)));
  record.setText(ScotField::END_DATE,
                 ScotConversions::xmpDateToSixDigit(tagValue(xmp, TAG_END_DATE)));
  std::string modifyDate = tagValue(xmp, TAG_MODIFY_DATE);
  record.setText(ScotField::RECORD_DATE, ScotConversions::xmpDateTimeToRecordDate(modifyDate));
  int hour = ScotConversions::xmpDateTimeHour(modifyDate);
  // Without a readable hour, the record keeps whatever hour it already had.
  if (hour >= 0)
    record.setNumber(ScotField::RECORD_HOUR, ScotRecord::HOUR_VALID | static_cast<uint32_t>(hour));
  setRecordText(record, ScotField::YEAR, XmlText::unescape(tagValue(xmp, TAG_YEAR)));

  record.setNumber(ScotField::COMPRESSION, COMPRESSION_WAVE);
  // A channel count of 0 or 2 or more stores STEREO.
  record.setNumber(ScotField::STEREO, static_cast<uint8_t>(facts.channels == 1 ? MONO : STEREO));
  record.setText(ScotField::CART, facts.file_cart);

  // The length text comes from the EOM offset after the cue-in, not from the whole file length.
  std::string length = ScotConversions::lengthText(eomHundredths);
  record.setText(ScotField::LENGTH_TEXT, length);
  // The attributes tell which form the length text has.
  uint32_t attributes = record.getNumber(ScotField::ATTRIBUTES);
  if (length.size() > 2 && length[2] == ':') {
    attributes &= ~uint32_t{ScotRecord::ATTRIBUTE_HOURS_FORM};
  } else {
    attributes |= ScotRecord::ATTRIBUTE_HOURS_FORM;
  }
  record.setNumber(ScotField::ATTRIBUTES, attributes);
}

}  // namespace sonorel::amio
