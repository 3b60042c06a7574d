/*
 * Gives the automation-metadata chunk its constructor and a dump that prints the fields it shares
 * with its subclasses, one labelled line each: the air dates through a month/day/year format, the
 * four time fields as TimeSpan text, and the text fields as stored. AV10Chunk's dump calls this
 * first and appends its own lines after it.
 */
#include "sonorel/broadcast/automation_metadata_chunk.h"

namespace sonorel {

using ccxx::DateTime;
using ccxx::String;
using ccxx::TimeSpan;
using ccxx::uint32;

namespace {

// Built on first use rather than at load time, so that no static initialisation order is assumed.
// Dumps show date-times as month/day/year hours:minutes:seconds.
String formatDumpDateTime(const DateTime& date_time) {
  // The format object is built once and then reused by every dump of every chunk.
  static const ccxx::DateTimeFormat format("%0m/%0d/%0Y %0H:%0M:%0S");
  return format.format(date_time);
}

}  // namespace

AutomationMetadataChunk::AutomationMetadataChunk(const String& type, uint32 length)
    : Chunk(type, length) {}

AutomationMetadataChunk::~AutomationMetadataChunk() = default;

void AutomationMetadataChunk::dump(std::ostream& os, unsigned indent) const {
  label(os, indent, "Air Start Date:") << formatDumpDateTime(air_start_date_) << '\n';
  label(os, indent, "Air End Date:") << formatDumpDateTime(air_end_date_) << '\n';
  label(os, indent, "Audio Start Time:") << TimeSpan(audio_start_time_).toString() << '\n';
  label(os, indent, "Audio End Time:") << TimeSpan(audio_end_time_).toString() << '\n';
  label(os, indent, "Intro End Time:") << TimeSpan(intro_end_time_).toString() << '\n';
  label(os, indent, "EOM Start Time:") << TimeSpan(eom_start_time_).toString() << '\n';
  label(os, indent, "Category:") << category_ << '\n';
  label(os, indent, "Cart:") << cart_ << '\n';
  label(os, indent, "Artist:") << artist_ << '\n';
  label(os, indent, "Title:") << title_ << '\n';
  // std::endl ends the shared block and flushes the stream; a subclass dump writes its lines after
  // this one.
  label(os, indent, "Out Cue:") << out_cue_ << std::endl;
}

}  // namespace sonorel
