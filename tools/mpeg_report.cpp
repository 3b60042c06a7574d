/*
 * Gathers what is shown about an MPEG audio file and renders it as indented text or as a
 * single-line JSON document. inspect uses MPEGLayout for the tags and the audio bounds, and turns
 * each tag into an MPEGReport::Tag through showV1 or showV2. It then reopens the file and has
 * MPEGStreamInfo::analyse scan the bytes between the tags. Failures and stream warnings are
 * collected instead of thrown, so print and writeJson always render a complete report.
 */
#include "mpeg_report.h"

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <nlohmann/json.hpp>

#include "ccxx/date_time.h"
#include "ccxx/exception.h"
#include "ccxx/file.h"
#include "ccxx/variant.h"
#include "json_text.h"
#include "mpeg_layout.h"
#include "sonorel/mpeg/id3_v1_tag.h"
#include "sonorel/mpeg/id3_v2_4_tag.h"
#include "sonorel/mpeg/id3_v2_tag.h"
#include "sonorel/mpeg/mpeg1_audio_file.h"
#include "sonorel/riff/chunk.h"

namespace sonorel {
namespace tool {

namespace {

// Indentation depths for Chunk::indent and Chunk::label: the path, then a tag or the audio
// section, then its fields, then the frames under a tag's Frames heading.
constexpr unsigned PATH_LEVEL = 0;
constexpr unsigned SECTION_LEVEL = 1;
constexpr unsigned FIELD_LEVEL = 2;
constexpr unsigned FRAME_LEVEL = 3;

std::string utf8(const ccxx::WString& text) { return ccxx::Variant(text).toString().str(); }

std::string dateText(ccxx::int64 time) {
  return ccxx::DateTimeFormat("%0Y-%0m-%0dT%0H%:0M%:0S").format(ccxx::DateTime(time)).str();
}

// A frame's value for people.
std::string frameValueText(const std::string& id, const ccxx::Variant& value) {
  // The rendering is chosen by the value's type. Maps are comment-style values with lang, desc and
  // comment keys, shown as "[eng] desc: text", or as "[eng] text" when desc is empty.
  switch (value.getType()) {
    case ccxx::Variant::TYPE_NULL:
      return "(empty)";
    case ccxx::Variant::TYPE_WSTRING:
    case ccxx::Variant::TYPE_STRING:
      return value.toString().str();
    case ccxx::Variant::TYPE_MAP: {
      std::string lang = value.get("lang").toString().str();
      std::string desc = utf8(value.get("desc").toWString());
      std::string text = "[" + lang + "] ";
      if (!desc.empty()) text += desc + ": ";
      return text + utf8(value.get("comment").toWString());
    }
    case ccxx::Variant::TYPE_BLOB: {
      ccxx::Blob blob = value.toBlob();
      // Text and URL frames without a handler of their own are still texts.
      bool user_text = id == "TXXX" || id == "TXX";
      // Every ID starting with T is decoded as text; for TXXX and TXX the first " / " in it
      // becomes ": ", so "a / b" reads "a: b".
      if (!id.empty() && id[0] == 'T') {
        std::string text = utf8(ID3v2Tag::decodeTextPayload(blob));
        size_t separator = text.find(" / ");
        if (user_text && separator != std::string::npos) text.replace(separator, 3, ": ");
        return text;
      }
      // URL frames other than the user-defined WXXX and WXX are shown as their raw bytes; any
      // other blob is shown by its size only.
      if (!id.empty() && id[0] == 'W' && id != "WXXX" && id != "WXX")
        return std::string(reinterpret_cast<const char*>(blob.getData()), blob.getLength());
      return "(" + std::to_string(blob.getLength()) + " bytes of binary data)";
    }
    default:
      // Other values print as they convert to text, except the timestamp frame, whose integer is
      // shown as a date.
      if (id == ID3v2_4Tag::TIMESTAMP_FRAME_ID) return dateText(value.toInt64());
      return value.toString().str();
  }
}

void addProperties(MPEGReport::Tag& shown, const ID3Tag& tag) {
  // The order matters: showV1 replaces entry 3, Genre, by position.
  shown.properties = {{"Title", utf8(tag.getTitle())},
                      {"Artist", utf8(tag.getArtist())},
                      {"Album", utf8(tag.getAlbum())},
                      {"Genre", utf8(tag.getGenre())},
                      {"Comment", utf8(tag.getComment())},
                      {"Year", std::to_string(tag.getYear())},
                      {"Track", std::to_string(tag.getTrackNumber())}};
}

MPEGReport::Tag showV1(const ID3v1Tag& tag, ccxx::int64 offset) {
  MPEGReport::Tag shown;
  shown.version = tag.getUseTrackNumber() ? "ID3v1.1" : "ID3v1";
  shown.offset = offset;
  shown.length = ID3v1Tag::TAG_SIZE;
  addProperties(shown, tag);
  // ID3v1 stores a genre number, so the Genre entry shows that code instead of the name.
  shown.properties[3].second = std::to_string(tag.getGenreCode()) + " (genre code)";
  return shown;
}

MPEGReport::Tag showV2(const ID3v2Tag& tag, ccxx::int64 length) {
  MPEGReport::Tag shown;
  shown.version = "ID3v2." + std::to_string(tag.getMajorVersion());
  // An ID3v2 tag is taken only from the start of the file, so its offset is 0; its length is
  // start_tag_length, header and footer included.
  shown.offset = 0;
  shown.length = length;
  for (const auto& entry : tag.getFrames())
    shown.frames.emplace_back(entry.first.str(),
                              frameValueText(entry.first.str(), entry.second.getValue()));
  addProperties(shown, tag);
  return shown;
}

std::string durationText(const MPEGStreamInfo& s) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f s", s.duration_seconds);
  return text;
}

}  // namespace

bool MPEGReport::looksLikeMPEG(const ccxx::uint8* bytes, size_t length) {
  // An ID3v2 marker alone is enough, without checking the audio behind it. Otherwise frames must
  // start at byte 0: two headers of one stream, or one frame filling the buffer exactly.
  if (length >= 3 && std::memcmp(bytes, ID3v2Tag::MARKER, 3) == 0) return true;
  return MPEGStreamInfo::startsWithFrames(bytes, length);
}

MPEGReport MPEGReport::inspect(const std::string& path) {
  MPEGReport report;
  report.path_ = path;
  try {
    MPEGLayout layout = MPEGLayout::read(path);
    report.errors_ = layout.tag_errors;
    if (const auto* v2 = dynamic_cast<const ID3v2Tag*>(layout.tag)) {
      report.tags_.push_back(showV2(*v2, layout.start_tag_length));
    } else if (const auto* v1 = dynamic_cast<const ID3v1Tag*>(layout.tag)) {
      // A v1 tag reported at the end is skipped here; the next step lists the end tag, so it is
      // not shown twice.
      if (!layout.file->isTagAtEnd()) report.tags_.push_back(showV1(*v1, 0));
    }
    if (const ID3v1Tag* end_tag = layout.file->getEndID3v1Tag())
      report.tags_.push_back(showV1(*end_tag, layout.audio_end));
    ccxx::File file{ccxx::String(path)};
    file.open(ccxx::IO_READ);
    report.stream_ = MPEGStreamInfo::analyse(file, layout.audio_start, layout.audio_end);
    report.warnings_ = report.stream_.warnings;
    // Tags without any frames still make a report, but this error makes isOk false.
    if (!report.stream_.found) report.errors_.push_back("no MPEG audio frames found");
  } catch (const ccxx::Exception& e) {
    // Any ccxx exception, whether from opening, tag reading or analysis, ends inspection; whatever
    // was gathered before it is kept.
    report.errors_.push_back(e.what());
  }
  return report;
}

void MPEGReport::print(std::ostream& os) const {
  Chunk::indent(os, PATH_LEVEL) << terminalSafe(path_) << "\n";
  if (tags_.empty()) Chunk::indent(os, SECTION_LEVEL) << "No tag\n";
  for (const Tag& tag : tags_) {
    Chunk::indent(os, SECTION_LEVEL)
        << tag.version << " tag at offset " << tag.offset << ", length " << tag.length << "\n";
    if (!tag.frames.empty()) Chunk::indent(os, FIELD_LEVEL) << "Frames\n";
    for (const auto& frame : tag.frames)
      Chunk::label(os, FRAME_LEVEL, terminalSafe(frame.first).c_str())
          << terminalSafe(frame.second) << "\n";
    for (const auto& property : tag.properties)
      Chunk::label(os, FIELD_LEVEL, (property.first + ":").c_str())
          << terminalSafe(property.second) << "\n";
  }
  for (const std::string& warning : warnings_)
    Chunk::label(os, SECTION_LEVEL, "Warning:") << terminalSafe(warning) << "\n";
  if (!stream_.found) return;
  const MPEGStreamInfo& s = stream_;
  Chunk::indent(os, SECTION_LEVEL) << "Audio\n";
  Chunk::label(os, FIELD_LEVEL, "Format:") << s.versionName() << " " << s.layerName() << "\n";
  Chunk::label(os, FIELD_LEVEL, "Bit rate:")
      << (s.vbr ? "variable, average " : "") << s.bitrate_kbps << " kbit/s\n";
  Chunk::label(os, FIELD_LEVEL, "Mode:") << s.modeName() << "\n";
  Chunk::label(os, FIELD_LEVEL, "Sample rate:") << s.sample_rate << "\n";
  Chunk::label(os, FIELD_LEVEL, "Channels:") << s.channels << "\n";
  Chunk::label(os, FIELD_LEVEL, "First frame at:") << s.first_frame_offset << "\n";
  Chunk::label(os, FIELD_LEVEL, "Frames:") << s.frames << "\n";
  Chunk::label(os, FIELD_LEVEL, "Duration:") << durationText(s) << " (" << s.samples << " samples, "
                                             << MPEGStreamInfo::sourceName(s.source) << ")\n";
}

void MPEGReport::writeJson(std::ostream& os) const {
  nlohmann::json doc;
  // nlohmann::json needs UTF-8 strings, and a path need not be UTF-8, so it is repaired first.
  doc["path"] = toValidUtf8(path_);
  doc["type"] = "mpeg";
  nlohmann::json tags = nlohmann::json::array();
  for (const Tag& tag : tags_) {
    nlohmann::json frames = nlohmann::json::array();
    for (const auto& frame : tag.frames)
      frames.push_back({{"id", terminalSafe(frame.first)}, {"value", terminalSafe(frame.second)}});
    nlohmann::json properties = nlohmann::json::object();
    for (const auto& property : tag.properties)
      properties[property.first] = terminalSafe(property.second);
    tags.push_back({{"version", tag.version},
                    {"offset", tag.offset},
                    {"length", tag.length},
                    {"frames", frames},
                    {"properties", properties}});
  }
  doc["tags"] = tags;
  if (stream_.found) {
    const MPEGStreamInfo& s = stream_;
    doc["audio"] = {{"version", s.versionName()},
                    {"layer", s.layerName()},
                    {"bitrate_kbps", s.bitrate_kbps},
                    {"variable_bitrate", s.vbr},
                    {"mode", s.modeName()},
                    {"sample_rate", s.sample_rate},
                    {"channels", s.channels},
                    {"first_frame_offset", s.first_frame_offset},
                    {"frames", s.frames},
                    {"samples", s.samples},
                    {"duration_seconds", s.duration_seconds},
                    {"duration_source", MPEGStreamInfo::sourceName(s.source)}};
  } else {
    // The key is set to null rather than left out, so readers always find it.
    doc["audio"] = nullptr;
  }
  nlohmann::json errors = nlohmann::json::array();
  for (const std::string& e : errors_) errors.push_back(terminalSafe(e));
  doc["errors"] = errors;
  nlohmann::json warnings = nlohmann::json::array();
  for (const std::string& w : warnings_) warnings.push_back(terminalSafe(w));
  doc["warnings"] = warnings;
  // The dump is compact, on one line; the replace handler substitutes any invalid UTF-8 still left
  // instead of throwing.
  os << doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tool
}  // namespace sonorel
