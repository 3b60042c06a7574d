/*
 * Converts one audio file to 16-bit PCM or to MPEG-1 Layer II or III. Plain MPEG files go to
 * convertMPEGFile; any other input has its RIFF chunks rewritten around the new audio. convertFile
 * first reads the input's layout and stored format, opens a PCM or MPEG source, and settles the
 * target with targetFormat. Only then does it write a temporary file in the output's folder: the
 * RIFF header, the chunks before the format, a format chunk, a fact chunk for MPEG output, the
 * chunks up to the data, and the pumped audio. It then copies any trailing bytes and renames the
 * temporary file onto the output. Failures come out as ConversionError, naming the input or the
 * output, whichever side failed.
 */
#include "conversion.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ccxx/exception.h"
#include "ccxx/file.h"
#include "converted_riff_file.h"
#include "input_layout.h"
#include "mpeg_conversion.h"
#include "mpeg_source.h"
#include "pcm_source.h"
#include "progress_bar.h"
#include "sample_format.h"
#include "sonorel/riff/fact_chunk.h"
#include "sonorel/riff/riff_chunk.h"
#include "temporary_output.h"

namespace sonorel {
namespace tool {

namespace {

// Samples moved per pump step (16-bit values, channels interleaved).
constexpr size_t PUMP_SAMPLES = 32 * 1024;
// This is the bit depth of PCM output, and it is also given to the MPEG AudioFormat.
constexpr ccxx::uint16 PCM_BITS = 16;
// A rate of 128 kbps becomes 128000 bits per second.
constexpr ccxx::uint32 BITS_PER_KILOBIT = 1000;
constexpr unsigned MPEG_MAX_CHANNELS = 2;
const ccxx::uint32 MPEG_SAMPLE_RATES[] = {32000, 44100, 48000};

}  // namespace

// MPEG data goes to MPEGSource; every other kind goes to PCMSource, which gets the stored format
// to convert from.
std::unique_ptr<AudioSource> openSource(ccxx::File& file, const InputLayout& layout,
                                        const SampleFormat& format) {
  if (format.kind == SampleFormat::MPEG)
    return std::make_unique<MPEGSource>(file, layout.data_offset, layout.data_length);
  return std::make_unique<PCMSource>(file, layout.data_offset, layout.data_length, format);
}

// The format written: 16-bit PCM, or MPEG audio after checking what MPEG-1 can carry.
AudioFormat targetFormat(const AudioSource& source, const ConversionOptions& options,
                         const std::string& input) {
  // Rejected first, because the progress time below divides by both values.
  if (source.getChannels() == 0 || source.getSampleRate() == 0)
    throw ConversionError(input, "the format chunk gives no channels or no sample rate");
  if (options.target == ENCODING_PCM16)
    return AudioFormat(ENCODING_PCM16, source.getChannels(), source.getSampleRate(), PCM_BITS, 0);
  // For example, 22050 Hz fails here and a 3-channel source fails the next check.
  ccxx::uint32 rate = source.getSampleRate();
  if (std::find(std::begin(MPEG_SAMPLE_RATES), std::end(MPEG_SAMPLE_RATES), rate) ==
      std::end(MPEG_SAMPLE_RATES))
    throw ConversionError(input,
                          "MPEG-1 audio needs a sample rate of 32000, 44100 or 48000 Hz, not " +
                              std::to_string(rate));
  if (source.getChannels() > MPEG_MAX_CHANNELS)
    throw ConversionError(input, "MPEG-1 audio holds one or two channels, not " +
                                     std::to_string(source.getChannels()));
  // Stereo Layer II at 32 kbps is not in its list, so the error lists 64 through 384.
  std::vector<unsigned> rates = validBitrates(options.target, source.getChannels());
  if (std::find(rates.begin(), rates.end(), options.bitrate_kbps) == rates.end())
    throw ConversionError(input,
                          "--bitrate " + std::to_string(options.bitrate_kbps) +
                              " is not possible for " +
                              (source.getChannels() == 1 ? "mono" : "stereo") + " MPEG-1 Layer " +
                              (options.target == ENCODING_MPEG1_LAYER2 ? "II" : "III") +
                              "; valid rates: " + bitrateList(rates),
                          true);
  return AudioFormat(options.target, source.getChannels(), rate, PCM_BITS,
                     options.bitrate_kbps * BITS_PER_KILOBIT);
}

// Layer III uses one list for any channel count; a target other than Layer II or III gets an empty
// list, and Layer II with neither 1 nor 2 channels gets the union of both lists.
std::vector<unsigned> validBitrates(Encoding target, unsigned channels) {
  if (target == ENCODING_MPEG1_LAYER3)
    return {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  if (target != ENCODING_MPEG1_LAYER2) return {};
  // Layer II leaves out the lowest rates for two channels and the highest for one.
  if (channels == 1) return {32, 48, 56, 64, 80, 96, 112, 128, 160, 192};
  if (channels == 2) return {64, 96, 112, 128, 160, 192, 224, 256, 320, 384};
  return {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
}

std::string bitrateList(const std::vector<unsigned>& rates) {
  std::string text;
  // Joins with commas: {32, 48} gives "32, 48", and an empty list gives "".
  for (unsigned rate : rates) text += (text.empty() ? "" : ", ") + std::to_string(rate);
  return text;
}

std::string temporaryPrefix(const std::string& output) {
  // The leading dot gives the temporary file a hidden name on Unix-like systems.
  return "." + baseNameOf(output) + ".sonorel-";
}

std::vector<std::string> convertFile(const std::string& input_path, const std::string& output_path,
                                     const ConversionOptions& options) {
  // Plain MPEG files, in or out, have no chunks to carry.
  if (isMPEGConversion(input_path, output_path))
    return convertMPEGFile(input_path, output_path, options);
  // Everything about the input is settled before anything is created.
  std::vector<std::string> warnings;
  // Declared outside the try so that they are still in scope after it.
  InputLayout layout;
  ccxx::File input{ccxx::String(input_path)};
  std::unique_ptr<AudioSource> source;
  SampleFormat stored;
  AudioFormat target;
  try {
    layout = InputLayout::read(input_path);
    stored = SampleFormat::fromChunk(layout.format);
    input.open(ccxx::IO_READ);
    source = openSource(input, layout, stored);
  } catch (const ccxx::Exception& e) {
    throw ConversionError(input_path, e.what());
  }
  // targetFormat throws its own ConversionError, so it needs no wrapping.
  target = targetFormat(*source, options, input_path);
  warnings = layout.notes;
  if (stored.extensible && stored.channel_mask != 0) {
    // 16 bytes hold "0x", eight hex digits of a 32-bit mask and the terminator.
    char mask[16];
    std::snprintf(mask, sizeof mask, "0x%X", static_cast<unsigned>(stored.channel_mask));
    warnings.push_back(std::string("the channel mask ") + mask +
                       " of the extensible format is not kept: the output is plain PCM");
  }

  std::unique_ptr<ConvertedRIFFFile> output;
  std::unique_ptr<TemporaryFileGuard> guard;
  std::string temporary;
  try {
    // The file is made in the output's own folder so that the final rename stays on one file
    // system.
    std::unique_ptr<ccxx::File> file = ccxx::File::createTemporary(
        ccxx::String(folderOf(output_path)), ccxx::String(temporaryPrefix(output_path)),
        ccxx::Permissions::ALL_READ_WRITE);
    temporary = file->getPath().str();
    // The guard holds the temporary path from creation until commit, which is reached only after
    // the rename succeeds.
    guard = std::make_unique<TemporaryFileGuard>(temporary);
    output = std::make_unique<ConvertedRIFFFile>(std::move(file), input);
    // Writes in the input's order; the segments after the data are set before the audio starts.
    output->writeChunk(ChunkPtr(new RIFFChunk()));
    output->writeSegments(layout.before_format);
    // 16-bit PCM that stays 16-bit PCM keeps its fmt chunk as it was; any other gets a new one.
    bool same_audio = target.getEncoding() == ENCODING_PCM16 && !stored.extensible &&
                      stored.kind == SampleFormat::PCM_INTEGER && stored.bits == PCM_BITS;
    // Plain 16-bit integer PCM keeps its original fmt bytes; 24-bit PCM or an extensible format
    // gets a chunk built from target.
    if (same_audio) {
      output->writeSegment(layout.format_chunk);
    } else {
      output->writeChunk(RIFFAudioFile::makeFormatChunk(target));
    }
    if (target.getEncoding() != ENCODING_PCM16) output->writeChunk(ChunkPtr(new FactChunk()));
    output->writeSegments(layout.before_data);
    output->setSegmentsAfterAudioData(layout.after_data);
    output->writeAudioDataInitial(target);
  } catch (const ccxx::Exception& e) {
    throw ConversionError(output_path, e.what());
  }

  ProgressBar progress(options.show_progress,
                       options.target == ENCODING_PCM16 ? "decoding" : "encoding");
  std::vector<ccxx::int16> samples(PUMP_SAMPLES);
  ccxx::uint64 total_values = 0;
  // Only PCM input gives the progress bar the data length as a total; MPEG input passes 0.
  bool pcm_input = stored.kind != SampleFormat::MPEG;
  for (;;) {
    size_t n = 0;
    try {
      n = source->read(samples.data(), samples.size());
    } catch (const ccxx::Exception& e) {
      throw ConversionError(input_path, e.what());
    }
    if (n == 0) break;
    try {
      size_t taken = 0;
      // The output may take fewer samples than offered. A return of 0 would loop for ever, so it
      // is turned into an error.
      while (taken < n) {
        size_t t = output->writeAudioData(samples.data() + taken, n - taken);
        if (t == 0) throw ccxx::IOException("the encoder took no samples");
        taken += t;
      }
    } catch (const ccxx::Exception& e) {
      throw ConversionError(output_path, e.what());
    }
    total_values += n;
    // For example, 88200 values of stereo at 44100 Hz give 1.0 second.
    double seconds =
        static_cast<double>(total_values) / source->getChannels() / source->getSampleRate();
    progress.update(static_cast<ccxx::uint64>(source->getBytesUsed()),
                    pcm_input ? static_cast<ccxx::uint64>(layout.data_length) : 0, seconds);
  }
  try {
    // The audio is finished before the trailing bytes are copied, so they come after it.
    output->writeAudioDataFinal();
    if (layout.trailing_length > 0) {
      output->copyRawBytes(layout.trailing_offset, layout.trailing_length);
      warnings.push_back("copied the " + std::to_string(layout.trailing_length) +
                         " bytes after the end of the RIFF chunk as they are");
    }
    // Closed and released before the rename, so the file is complete when it takes the output's
    // name.
    output->close();
    output.reset();
    progress.finish();
    ccxx::File::rename(ccxx::String(temporary), ccxx::String(output_path));
  } catch (const ccxx::Exception& e) {
    throw ConversionError(output_path, e.what());
  }
  guard->commit();
  // The source's warnings follow the layout notes and the channel-mask warning.
  warnings.insert(warnings.end(), source->getWarnings().begin(), source->getWarnings().end());
  return warnings;
}

}  // namespace tool
}  // namespace sonorel
