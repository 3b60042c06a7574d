#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "sonorel/riff/chunk.h"
#include "wav_report.h"

namespace sonorel {
namespace tool {

// Text fields of broadcast chunks are bytes, mostly Latin-1 or UTF-8. Valid UTF-8 is kept as it
// is; anything else is read as Latin-1, so the result is always valid UTF-8 and loses no byte.
std::string toValidUtf8(const std::string& bytes);

// Text from a file made safe to show: converted as toValidUtf8 does, then every control
// character but tab written as a visible escape, so that it can neither move the cursor, recolour
// a terminal nor start a line of its own: "\n" and "\r" for line feed and carriage return, "\xNN"
// for the other C0 characters and DEL, "\u00NN" for the C1 characters U+0080 to U+009F.
std::string terminalSafe(const std::string& bytes);

// The lines of a chunk's dump (indent level 0, without line ends), each made terminal-safe. The
// line ends that the dump writes itself end lines; line feeds inside the values of fields are
// escaped like any other control character.
std::vector<std::string> dumpLines(const Chunk& chunk);

// Writes the JSON form of a report as one line without a line end: path, chunks (kind, type,
// offset, length, dump lines, children, error, text), format, the typed metadata fields nested by
// their names (MetadataVocabulary), errors and warnings. Every string
// in it is valid UTF-8, and the ones that come from the file are terminal-safe as in the text
// form. The document is written as it is made, so it takes no memory besides the report's.
void writeReportJson(std::ostream& os, const WavReport& report);

}  // namespace tool
}  // namespace sonorel
