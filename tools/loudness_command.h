#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ccxx/types.h"
#include "loudness_meter.h"

namespace sonorel {
namespace tool {

// The loudness of one WAV file's audio and what became of it.
struct FileLoudness {
  std::string path;
  Loudness loudness;
  // Sample frames measured, and their rate.
  ccxx::uint64 frames = 0;
  ccxx::uint32 sample_rate = 0;
  ccxx::uint16 channels = 0;
  // Whether the values were stored in the file's bext chunk.
  bool written = false;
  // What was skipped or could not be read exactly, for people.
  std::vector<std::string> warnings;
};

// Measures the audio of a RIFF/WAVE file: linear PCM of any width the conversions read, at the
// precision stored, or MPEG audio, decoded. Throws ccxx::IOException naming what went wrong.
FileLoudness measureLoudness(const std::string& path);

// A measured value in hundredths as the bext chunk stores it: rounded, kept inside the signed
// 16-bit range without reaching the value that means "not set"; silence (minus infinity) is the
// lowest value, and not-a-number is "not set".
ccxx::int16 toHundredths(double value);

// Stores the measurement in the file's bext chunk (created when there is none, version 2 from
// then on), written anew through a temporary file that replaces the file when complete; every
// other part of the file is copied byte for byte. Throws ccxx::IOException, leaving the file as
// it was.
void writeLoudness(const std::string& path, const Loudness& loudness);

// The text form: the path, then one labelled line a value, with units.
void printLoudness(std::ostream& os, const FileLoudness& file);
// The JSON form, one line without a line end; minus infinity is null.
void writeLoudnessJson(std::ostream& os, const FileLoudness& file);

// `sonorel loudness [--write] [--json] FILE...`: every file measured (and written); a file that
// fails gets a line "sonorel: FILE: reason" on stderr and the others go on. Returns the exit
// status: 0 when every file was measured (and written), 1 otherwise.
int runLoudness(const std::vector<std::string>& files, bool write, bool json);

}  // namespace tool
}  // namespace sonorel
