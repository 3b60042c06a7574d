/*
 * Converts between MPEG audio (MP3 or MP2) and WAV files, in either direction. The input is opened
 * either as an MPEG stream behind its ID3 tag or as a RIFF/WAVE layout, and read as 16-bit PCM
 * through an AudioSource. Title, artist, album, comment, genre, year and cut are carried across in
 * a Metadata record. The output is written to a temporary file in the output's folder, filled
 * block by block by pump, and then renamed onto the output path. The temporary file's guard is
 * committed only after that rename. Warnings from the tag, the input layout and the source are
 * returned to the caller.
 */
#include "mpeg_conversion.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "ccxx/exception.h"
#include "ccxx/file.h"
#include "ccxx/shared_ptr.h"
#include "ccxx/variant.h"
#include "converted_riff_file.h"
#include "input_layout.h"
#include "mpeg_layout.h"
#include "mpeg_source.h"
#include "progress_bar.h"
#include "sample_format.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/mpeg/id3_v2_3_tag.h"
#include "sonorel/riff/fact_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/riff/riff_chunk.h"
#include "sonorel/wave/wave_file.h"
#include "temporary_output.h"

namespace sonorel {
namespace tool {

namespace {

// Size of the pump buffer, counted in int16 values across all channels; for stereo input, 32768
// values make 16384 frames.
constexpr size_t PUMP_SAMPLES = 32 * 1024;
// The frame of the ID3v2.3 tag that carries the cart's cut number, and its description.
constexpr const char* USER_TEXT_FRAME_ID = "TXXX";
// Only makeTag writes this frame; fromTag reads no cut back from a tag, so an MPEG input always
// yields an empty cut.
constexpr const char* CUT_DESCRIPTION = "CUT";

// The texts a conversion carries between a tag and a WAV file's metadata chunks (UTF-8).
struct Metadata {
  std::string title;
  std::string artist;
  std::string album;
  std::string comment;
  std::string genre;
  std::string cut;
  ccxx::uint32 year = 0;

  // A year of 0 counts as unset. When this is true, an MPEG output is written with no ID3 tag at
  // all.
  bool isEmpty() const {
    return title.empty() && artist.empty() && album.empty() && comment.empty() && genre.empty() &&
           cut.empty() && year == 0;
  }
};

std::string utf8(const ccxx::WString& text) { return ccxx::Variant(text).toString().str(); }
ccxx::WString wide(const std::string& text) {
  return ccxx::Variant(ccxx::String(text)).toWString();
}
// Cart texts are trimmed before use, so an all-blank cart field counts as empty and falls back to
// its LIST INFO item.
std::string trimmed(std::string text) { return ccxx::String(text).trim().str(); }

Metadata fromTag(const ID3Tag& tag) {
  Metadata m;
  m.title = utf8(tag.getTitle());
  m.artist = utf8(tag.getArtist());
  m.album = utf8(tag.getAlbum());
  m.comment = utf8(tag.getComment());
  m.genre = utf8(tag.getGenre());
  m.year = tag.getYear();
  return m;
}

// The cart chunk's title, artist and cut first; the LIST INFO texts for what it leaves empty.
Metadata fromWave(const std::string& path) {
  Metadata m;
  // Reads the WAV file again by its path, separately from the input that is already open.
  WaveFile wave = WaveFile::read(ccxx::String(path));
  ccxx::SharedPtr<CartChunk> cart = wave.find<CartChunk>();
  if (!cart.isNull()) {
    m.title = trimmed(cart->getTitle().str());
    m.artist = trimmed(cart->getArtist().str());
    m.cut = trimmed(cart->getCut().str());
  }
  if (m.title.empty()) m.title = wave.getInfoText("INAM");
  if (m.artist.empty()) m.artist = wave.getInfoText("IART");
  m.album = wave.getInfoText("IPRD");
  m.comment = wave.getInfoText("ICMT");
  m.genre = wave.getInfoText("IGNR");
  // A year that String::toUInt cannot give stays 0, which later means no ICRD item and no tag
  // year.
  m.year = ccxx::String(wave.getInfoText("ICRD")).toUInt();
  return m;
}

ChunkPtr infoChunk(const char* type, const std::string& text) {
  auto chunk = ccxx::makeShared<OpaqueChunk>(ccxx::String(type), 0);
  // For example, the text "Song" becomes a 5-byte chunk.
  chunk->setData(ccxx::Blob(text.c_str(), text.size() + 1));  // INFO texts end with a zero byte
  return chunk;
}

// The LIST INFO chunk and its items; empty when there is nothing to say.
std::vector<ChunkPtr> infoList(const Metadata& m) {
  std::vector<ChunkPtr> chunks;
  const std::pair<const char*, std::string> items[] = {
      {"INAM", m.title}, {"IART", m.artist},
      {"IPRD", m.album}, {"ICRD", m.year ? std::to_string(m.year) : std::string()},
      {"IGNR", m.genre}, {"ICMT", m.comment}};
  for (const auto& item : items)
    if (!item.second.empty()) chunks.push_back(infoChunk(item.first, item.second));
  // The ListChunk goes first so that it precedes the items it holds.
  if (!chunks.empty()) chunks.insert(chunks.begin(), ChunkPtr(new ListChunk()));
  return chunks;
}

std::unique_ptr<ID3v2_3Tag> makeTag(const Metadata& m) {
  auto tag = std::make_unique<ID3v2_3Tag>();
  if (!m.title.empty()) tag->setTitle(wide(m.title));
  if (!m.artist.empty()) tag->setArtist(wide(m.artist));
  if (!m.album.empty()) tag->setAlbum(wide(m.album));
  if (!m.genre.empty()) tag->setGenre(wide(m.genre));
  if (!m.comment.empty()) tag->setComment(wide(m.comment));
  if (m.year != 0) tag->setYear(m.year);
  if (!m.cut.empty()) {
    // A user text frame: encoding, description, terminator, value. Kept as its bytes, since the
    // tag has no handler of its own for it.
    std::string payload = std::string(1, '\0') + CUT_DESCRIPTION + std::string(1, '\0') + m.cut;
    tag->addFrame(ID3v2Frame(USER_TEXT_FRAME_ID, ccxx::Blob(payload.data(), payload.size())));
  }
  return tag;
}

// A plain MPEG audio file written behind its ID3v2 tag.
class TaggedMPEGFile : public MPEG1AudioFile {
 public:
  TaggedMPEGFile(std::unique_ptr<ccxx::File> file, std::unique_ptr<ID3Tag> tag)
      : MPEG1AudioFile(file.release()), tag_(std::move(tag)) {}

 protected:
  // Called when audio writing starts, so the tag lands ahead of the first audio frame. A null tag
  // writes nothing.
  void startWriteAudioData() override {
    if (tag_) tag_->write(getWriter());
  }

 private:
  std::unique_ptr<ID3Tag> tag_;
};

// Compares case-insensitively, so "SONG.MP3" matches ".mp3". A text shorter than the suffix
// returns false before any comparison.
bool endsWithIgnoringCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// Moves all of the source's audio into the output, with progress.
template <typename Output>
void pump(AudioSource& source, Output& output, const std::string& input_path,
          const std::string& output_path, const ConversionOptions& options) {
  ProgressBar progress(options.show_progress,
                       options.target == ENCODING_PCM16 ? "decoding" : "encoding");
  std::vector<ccxx::int16> samples(PUMP_SAMPLES);
  ccxx::uint64 total_values = 0;
  for (;;) {
    size_t n = 0;
    try {
      // Read failures are reported against the input path; write failures below are reported
      // against the output path.
      n = source.read(samples.data(), samples.size());
    } catch (const ccxx::Exception& e) {
      throw ConversionError(input_path, e.what());
    }
    if (n == 0) break;
    try {
      size_t taken = 0;
      // The writer may take fewer values than offered, so the loop repeats until all are taken. A
      // return of 0 throws rather than looping forever.
      while (taken < n) {
        size_t t = output.writeAudioData(samples.data() + taken, n - taken);
        if (t == 0) throw ccxx::IOException("the encoder took no samples");
        taken += t;
      }
    } catch (const ccxx::Exception& e) {
      throw ConversionError(output_path, e.what());
    }
    total_values += n;
    // Elapsed seconds are values divided by channels and by rate; for example, 88200 values of
    // 44.1 kHz stereo give 1 second.
    progress.update(
        0, 0, static_cast<double>(total_values) / source.getChannels() / source.getSampleRate());
  }
  progress.finish();
}

}  // namespace

bool isMPEGOutputPath(const std::string& output) {
  return endsWithIgnoringCase(output, ".mp3") || endsWithIgnoringCase(output, ".mp2");
}

bool isMPEGConversion(const std::string& input, const std::string& output) {
  // A conversion counts as MPEG when the output has an .mp3 or .mp2 suffix, or when the input is
  // detected as MPEG.
  return isMPEGOutputPath(output) || MPEGLayout::isMPEGFile(input);
}

std::vector<std::string> convertMPEGFile(const std::string& input_path,
                                         const std::string& output_path,
                                         const ConversionOptions& options) {
  const bool mpeg_output = isMPEGOutputPath(output_path);
  if (mpeg_output && options.target == ENCODING_PCM16)
    throw ConversionError(output_path, "decode writes WAV files; to write MPEG audio use encode",
                          true);

  // The input: its audio as 16-bit PCM and its metadata.
  std::vector<std::string> warnings;
  ccxx::File input{ccxx::String(input_path)};
  std::unique_ptr<AudioSource> source;
  Metadata metadata;
  MPEGLayout mpeg_layout;
  try {
    input.open(ccxx::IO_READ);
    if (MPEGLayout::isMPEGFile(input_path)) {
      // Tag read errors become warnings rather than failures. The source covers only audio_start
      // to audio_end, so the tags are never decoded as audio.
      mpeg_layout = MPEGLayout::read(input_path);
      for (const std::string& e : mpeg_layout.tag_errors) warnings.push_back(e);
      if (mpeg_layout.tag != nullptr) metadata = fromTag(*mpeg_layout.tag);
      source = std::make_unique<MPEGSource>(input, mpeg_layout.audio_start,
                                            mpeg_layout.audio_end - mpeg_layout.audio_start);
    } else {
      InputLayout layout = InputLayout::read(input_path);
      // This replaces the warning list, which is still empty at this point.
      warnings = layout.notes;
      source = openSource(input, layout, SampleFormat::fromChunk(layout.format));
      metadata = fromWave(input_path);
    }
  } catch (const ccxx::Exception& e) {
    throw ConversionError(input_path, e.what());
  }
  // The target format depends on the opened source, so it is chosen only after the input branch
  // succeeds.
  AudioFormat target = targetFormat(*source, options, input_path);

  std::unique_ptr<TemporaryFileGuard> guard;
  std::string temporary;
  try {
    std::unique_ptr<ccxx::File> file = ccxx::File::createTemporary(
        ccxx::String(folderOf(output_path)), ccxx::String(temporaryPrefix(output_path)),
        ccxx::Permissions::ALL_READ_WRITE);
    temporary = file->getPath().str();
    // The guard is set up right after the temporary file exists, before anything is written to it.
    guard = std::make_unique<TemporaryFileGuard>(temporary);
    if (mpeg_output) {
      std::unique_ptr<ID3Tag> tag;
      if (!metadata.isEmpty()) tag = makeTag(metadata);
      // The tag is null when there is no metadata, and startWriteAudioData then writes nothing.
      TaggedMPEGFile output(std::move(file), std::move(tag));
      output.writeAudioDataInitial(target);
      pump(*source, output, input_path, output_path, options);
      output.writeAudioDataFinal();
      output.close();
    } else {
      ConvertedRIFFFile output(std::move(file), input);
      // Chunks are written in this order: RIFF, fmt, fact (only for non-PCM16 targets), then the
      // LIST INFO items. writeChunkFinal is called only after a LIST INFO was written, and audio
      // data comes last.
      output.writeChunk(ChunkPtr(new RIFFChunk()));
      output.writeChunk(RIFFAudioFile::makeFormatChunk(target));
      if (target.getEncoding() != ENCODING_PCM16) output.writeChunk(ChunkPtr(new FactChunk()));
      std::vector<ChunkPtr> list = infoList(metadata);
      for (const ChunkPtr& chunk : list) output.writeChunk(chunk);
      if (!list.empty()) output.writeChunkFinal();
      output.writeAudioDataInitial(target);
      pump(*source, output, input_path, output_path, options);
      output.writeAudioDataFinal();
      output.close();
    }
    // The output is closed before the rename, so output_path is touched only by this rename.
    ccxx::File::rename(ccxx::String(temporary), ccxx::String(output_path));
  } catch (const ccxx::Exception& e) {
    throw ConversionError(output_path, e.what());
  }
  // Committed outside the try block, so only a completed rename reaches it.
  guard->commit();
  // Source warnings are collected after all audio has been read, and are appended after those from
  // the tag or the layout.
  warnings.insert(warnings.end(), source->getWarnings().begin(), source->getWarnings().end());
  return warnings;
}

}  // namespace tool
}  // namespace sonorel
