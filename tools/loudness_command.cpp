/*
 * Measures the loudness of WAV files and can store it in the bext chunk. measureLoudness reads the
 * structure with WaveFile, opens an MPEG or PCM source over the data chunk and feeds its blocks to
 * a LoudnessMeter. writeLoudness rereads the file and saves it with a bext chunk that carries the
 * values in hundredths. runLoudness does both for each path and prints text or one JSON line per
 * file; it reports failures on stderr and goes on with the next file.
 */
#include "loudness_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "ccxx/exception.h"
#include "ccxx/file.h"
#include "json_text.h"
#include "mpeg_source.h"
#include "pcm_source.h"
#include "sample_format.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/riff/riff_chunk.h"
#include "sonorel/wave/wave_file.h"

namespace sonorel {
namespace tool {

namespace {

// runLoudness returns EXIT_FAILED when any file failed.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
// Values taken from the audio in one step (interleaved, whole frames).
constexpr size_t STEP_VALUES = 32 * 1024;
constexpr double HUNDREDTHS = 100.0;
constexpr unsigned TOP_LEVEL = 1;

// The file as the walk finds it; bodies without a class of their own are copied, never kept.
WaveFile readWave(const std::string& path) {
  WaveFile::Limits limits;
  limits.max_opaque_bytes = 0;
  WaveFile wave = WaveFile::read(ccxx::String(path), limits);
  if (wave.getChunks().empty() || wave.getChunks().front().type != RIFFChunk::TYPE_ID)
    throw ccxx::IOException("not a RIFF file");
  // When the walk recorded errors, the first of them is reported instead of the generic message.
  if (!wave.hasAudio() || wave.getFormatChunk().isNull())
    throw ccxx::IOException(wave.getErrors().empty() ? "no format and audio data to measure"
                                                     : wave.getErrors().front());
  return wave;
}

template <typename Source, typename Value>
void measureFrom(Source& source, LoudnessMeter& meter, FileLoudness& file,
                 size_t (Source::*read)(Value*, size_t)) {
  // One buffer is reused for every read; STEP_VALUES counts values, not frames.
  std::vector<Value> values(STEP_VALUES);
  for (;;) {
    size_t n = (source.*read)(values.data(), values.size());
    // A read of zero values marks the end of the audio.
    if (n == 0) break;
    // The values are interleaved, so 32768 stereo values are 16384 frames, and the meter is given
    // that frame count.
    size_t frames = n / source.getChannels();
    meter.addFrames(values.data(), frames);
    file.frames += frames;
  }
}

std::string valueText(double value, const char* unit) {
  // Negative infinity is shown as "-inf LUFS"; other values get two decimals, so -23.456 prints as
  // "-23.46 LUFS".
  if (std::isinf(value) && value < 0) return std::string("-inf ") + unit;
  char text[48];
  std::snprintf(text, sizeof text, "%.2f %s", value, unit);
  return text;
}

nlohmann::json jsonValue(double value) {
  // NaN and the infinities become JSON null, since JSON has no numbers for them.
  if (!std::isfinite(value)) return nullptr;
  // Hundredths, as the bext chunk stores them.
  return std::round(value * HUNDREDTHS) / HUNDREDTHS;
}

}  // namespace

FileLoudness measureLoudness(const std::string& path) {
  FileLoudness file;
  file.path = path;
  WaveFile wave = readWave(path);
  // The stored sample format picks the source: MPEG data is decoded, and anything else is read as
  // PCM through readFloat.
  const SampleFormat stored = SampleFormat::fromChunk(*wave.getFormatChunk());
  ccxx::File input{ccxx::String(path)};
  input.open(ccxx::IO_READ);
  if (stored.kind == SampleFormat::MPEG) {
    // Both branches take the same steps and differ only in the source type and its read method,
    // which measureFrom receives as a member pointer.
    MPEGSource source(input, wave.getDataOffset(), wave.getDataLength());
    LoudnessMeter meter(source.getChannels(), source.getSampleRate());
    measureFrom(source, meter, file, &MPEGSource::read);
    file.loudness = meter.getLoudness();
    file.channels = source.getChannels();
    file.sample_rate = source.getSampleRate();
    file.warnings = source.getWarnings();
  } else {
    PCMSource source(input, wave.getDataOffset(), wave.getDataLength(), stored);
    LoudnessMeter meter(source.getChannels(), source.getSampleRate());
    measureFrom(source, meter, file, &PCMSource::readFloat);
    file.loudness = meter.getLoudness();
    file.channels = source.getChannels();
    file.sample_rate = source.getSampleRate();
    file.warnings = source.getWarnings();
  }
  return file;
}

// NaN becomes LOUDNESS_NOT_SET. Any other value is rounded to hundredths and clamped to -32768 up
// to LOUDNESS_NOT_SET - 1, so a measured value never reads as unset: -23.456 gives -2346, and
// negative infinity gives -32768.
ccxx::int16 toHundredths(double value) {
  constexpr double LOWEST = -32768;
  constexpr double HIGHEST = BWFExtensionChunk::LOUDNESS_NOT_SET - 1;
  if (std::isnan(value)) return BWFExtensionChunk::LOUDNESS_NOT_SET;
  double rounded = std::round(value * HUNDREDTHS);
  return static_cast<ccxx::int16>(std::min(std::max(rounded, LOWEST), HIGHEST));
}

void writeLoudness(const std::string& path, const Loudness& loudness) {
  WaveFile wave = readWave(path);
  // Only a bext chunk at the top level counts; one that could not be read is not replaced.
  ccxx::SharedPtr<BWFExtensionChunk> bext;
  // Only the first bext chunk among the RIFF chunk's children is used.
  for (const ChunkNode& node : wave.getChunks().front().children) {
    if (node.kind != ChunkNode::Kind::CHUNK || node.type != BWFExtensionChunk::TYPE_ID) continue;
    bext = ccxx::dynamicPointerCast<BWFExtensionChunk>(node.chunk);
    if (bext.isNull())
      throw ccxx::IOException("its bext chunk cannot be read" +
                              (node.error.empty() ? std::string() : ": " + node.error));
    break;
  }
  // A bext chunk that was found is copied, so its other fields stay as they were and only the five
  // loudness values change; without one, a default chunk is made.
  ccxx::SharedPtr<BWFExtensionChunk> written = bext.isNull()
                                                   ? ccxx::makeShared<BWFExtensionChunk>()
                                                   : ccxx::makeShared<BWFExtensionChunk>(*bext);
  written->setLoudnessValue(toHundredths(loudness.integrated));
  written->setLoudnessRange(toHundredths(loudness.range));
  written->setMaxTruePeakLevel(toHundredths(loudness.true_peak));
  written->setMaxMomentaryLoudness(toHundredths(loudness.max_momentary));
  written->setMaxShortTermLoudness(toHundredths(loudness.max_short_term));
  wave.saveWithChunk(ccxx::String(path), written);
}

void printLoudness(std::ostream& os, const FileLoudness& file) {
  const Loudness& l = file.loudness;
  Chunk::indent(os, 0) << terminalSafe(file.path) << "\n";
  Chunk::label(os, TOP_LEVEL, "Integrated:") << valueText(l.integrated, "LUFS") << "\n";
  Chunk::label(os, TOP_LEVEL, "Loudness range:") << valueText(l.range, "LU") << "\n";
  Chunk::label(os, TOP_LEVEL, "True peak:") << valueText(l.true_peak, "dBTP") << "\n";
  Chunk::label(os, TOP_LEVEL, "Max momentary:") << valueText(l.max_momentary, "LUFS") << "\n";
  Chunk::label(os, TOP_LEVEL, "Max short-term:") << valueText(l.max_short_term, "LUFS") << "\n";
  if (file.written) Chunk::indent(os, TOP_LEVEL) << "Written to the bext chunk\n";
}

void writeLoudnessJson(std::ostream& os, const FileLoudness& file) {
  const Loudness& l = file.loudness;
  nlohmann::ordered_json doc;
  doc["path"] = toValidUtf8(file.path);
  doc["integrated_lufs"] = jsonValue(l.integrated);
  doc["loudness_range_lu"] = jsonValue(l.range);
  doc["true_peak_dbtp"] = jsonValue(l.true_peak);
  doc["max_momentary_lufs"] = jsonValue(l.max_momentary);
  doc["max_short_term_lufs"] = jsonValue(l.max_short_term);
  doc["channels"] = file.channels;
  doc["sample_rate"] = file.sample_rate;
  doc["frames"] = file.frames;
  doc["written"] = file.written;
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  for (const std::string& warning : file.warnings) warnings.push_back(toValidUtf8(warning));
  doc["warnings"] = warnings;
  os << doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int runLoudness(const std::vector<std::string>& files, bool write, bool json) {
  // first becomes false only after a file is printed, so blank lines separate text reports and
  // never come before the first one.
  int status = EXIT_OK;
  bool first = true;
  for (const std::string& path : files) {
    const std::string shown_path = terminalSafe(path);
    FileLoudness file;
    try {
      // A file whose measurement or write throws is reported and skipped; the status becomes
      // EXIT_FAILED while later files still run.
      file = measureLoudness(path);
      if (write) {
        writeLoudness(path, file.loudness);
        // written is set only after writeLoudness returns, so a report never claims a write that
        // threw.
        file.written = true;
      }
    } catch (const std::exception& e) {
      std::cerr << "sonorel: " << shown_path << ": " << terminalSafe(e.what()) << std::endl;
      status = EXIT_FAILED;
      continue;
    }
    if (json) {
      writeLoudnessJson(std::cout, file);
      std::cout << "\n";
    } else {
      if (!first) std::cout << "\n";
      printLoudness(std::cout, file);
    }
    first = false;
    // stdout is flushed before the warnings go to stderr, so on a shared terminal each file's
    // warnings follow its report.
    std::cout.flush();
    for (const std::string& warning : file.warnings)
      std::cerr << "sonorel: " << shown_path << ": warning: " << terminalSafe(warning) << std::endl;
  }
  return status;
}

}  // namespace tool
}  // namespace sonorel
