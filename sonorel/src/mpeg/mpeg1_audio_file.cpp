// Reads MPEG-1 audio files. startReadAudioData feeds raw chunks from the start of the file to an
// MPEG1AudioDecoder until it finds a frame header, then fills the AudioFormat from it. readID3
// takes the tag at the start of the file (ID3v1, or ID3v2.2 to 2.4) and, when there is none, the
// ID3v1 tag at the end. Both methods rewind first.
#define LOG_SOURCE "mpeg1_audio_file"

#include "sonorel/mpeg/mpeg1_audio_file.h"

#include "ccxx/buffer.h"
#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "id3_text.h"
#include "sonorel/mpeg/id3_v2_2_tag.h"
#include "sonorel/mpeg/id3_v2_3_tag.h"
#include "sonorel/mpeg/id3_v2_4_tag.h"
#include "sonorel/mpeg/mpeg1_audio_decoder.h"

namespace sonorel {

namespace {
constexpr size_t SCAN_BUFFER_SIZE = 1024;
constexpr size_t MARKER_SIZE = 3;
constexpr ccxx::uint16 BITS_PER_SAMPLE = 16;
}  // namespace

MPEG1AudioFile::MPEG1AudioFile(ccxx::File* file) : AudioFile(file) {}

MPEG1AudioFile::MPEG1AudioFile(const ccxx::String& path) : AudioFile(path) {}

MPEG1AudioFile::~MPEG1AudioFile() = default;

// Chunks are scanned until decoder.scan succeeds. The encoding is set to the layer only when the
// decoder reports 16-bit PCM output and a layer of 1 to 3; otherwise it is ENCODING_UNSUPPORTED,
// while channels and sample rate are copied anyway.
void MPEG1AudioFile::startReadAudioData(AudioFormat& format) {
  rewind();
  MPEG1AudioDecoder decoder;
  decoder.open();
  ccxx::Buffer<ccxx::uint8> buffer(SCAN_BUFFER_SIZE);
  rewind();
  for (;;) {
    buffer.clear();
    // A file that ends before a frame header has shown itself holds no MPEG audio.
    if (readRawData(buffer) == 0) throw ccxx::IOException("no MPEG audio frame found");
    buffer.flip();
    if (decoder.scan(buffer)) break;
  }
  CCXX_LOG(ccxx::Log::TRACE, "finished scanning");
  Encoding encoding = ENCODING_UNSUPPORTED;
  if (decoder.isPCM16()) {
    switch (decoder.getLayer()) {
      case 1:
        encoding = ENCODING_MPEG1_LAYER1;
        break;
      case 2:
        encoding = ENCODING_MPEG1_LAYER2;
        break;
      case 3:
        encoding = ENCODING_MPEG1_LAYER3;
        break;
      default:
        break;
    }
  }
  format.setEncoding(encoding);
  format.setChannels(decoder.getChannels());
  format.setSampleRate(decoder.getSampleRate());
  format.setBitsPerSample(BITS_PER_SAMPLE);
  decoder.close();
  CCXX_LOG(ccxx::Log::TRACE, "channels: %d, sample rate: %d", decoder.getChannels(),
           static_cast<int>(decoder.getSampleRate()));
  // The probe leaves the file positioned at its start.
  rewind();
}

void MPEG1AudioFile::readID3() {
  // All tag state is cleared first, so a second call never keeps an older tag.
  tag_.reset();
  end_tag_.reset();
  tag_at_end_ = false;
  rewind();
  ccxx::StreamDataReader& reader = getReader();
  reader.setEndianness(ccxx::ENDIAN_BIG);
  ccxx::uint8 marker[MARKER_SIZE] = {};
  size_t got = reader.readAvailable(marker, MARKER_SIZE);
  // On a file shorter than the marker, got is below MARKER_SIZE and the shorter string matches
  // neither marker.
  const std::string start(reinterpret_cast<const char*>(marker), got);
  std::unique_ptr<ID3Tag> tag;
  if (start == ID3v1Tag::MARKER) {
    tag = std::make_unique<ID3v1Tag>();
  } else if (start == ID3v2Tag::MARKER) {
    ccxx::uint8 major = 0;
    ccxx::uint8 revision = 0;
    reader >> major >> revision;
    // Only revision 0 of a known major version yields a tag; anything else falls through to the
    // end-of-file tag or the exception.
    if (revision == 0) {
      if (major == ID3v2_2Tag::MAJOR_VERSION) tag = std::make_unique<ID3v2_2Tag>();
      if (major == ID3v2_3Tag::MAJOR_VERSION) tag = std::make_unique<ID3v2_3Tag>();
      if (major == ID3v2_4Tag::MAJOR_VERSION) tag = std::make_unique<ID3v2_4Tag>();
    }
  }
  CCXX_LOG(ccxx::Log::TRACE, "decoded the header");
  if (tag) {
    CCXX_LOG(ccxx::Log::TRACE, "decoding the tag body");
    // What a failing tag read before it fails stays available.
    tag_ = std::move(tag);
    tag_->read(reader);
    CCXX_LOG(ccxx::Log::TRACE, "decoded the tag body");
  }
  // Every tagger writes ID3v1 at the end of the file; it stands in when the start has no tag.
  ccxx::int64 after_tag = reader.getOffset();
  readEndID3v1Tag();
  if (!tag_ && end_tag_) {
    tag_ = std::make_unique<ID3v1Tag>(*end_tag_);
    tag_at_end_ = true;
  }
  if (!tag_) throw ccxx::IOException("Unsupported ID3 tag version");
  // readEndID3v1Tag moved the reader near the end of the file. The offset after a starting tag is
  // restored; a tag taken from the end leaves the reader after that tag.
  if (!tag_at_end_) reader.setOffset(after_tag);
  CCXX_LOG(ccxx::Log::TRACE, "artist: %s", id3_text::toLatin1(tag_->getArtist()).c_str());
}

// A file shorter than a tag, a short read or a different marker leaves end_tag_ empty. end_tag_ is
// set only after the body reads without throwing.
void MPEG1AudioFile::readEndID3v1Tag() {
  ccxx::StreamDataReader& reader = getReader();
  ccxx::int64 size = getSize();
  if (size < static_cast<ccxx::int64>(ID3v1Tag::TAG_SIZE)) return;
  reader.setOffset(size - static_cast<ccxx::int64>(ID3v1Tag::TAG_SIZE));
  ccxx::uint8 marker[MARKER_SIZE] = {};
  if (reader.readAvailable(marker, MARKER_SIZE) != MARKER_SIZE ||
      std::string(reinterpret_cast<const char*>(marker), MARKER_SIZE) != ID3v1Tag::MARKER)
    return;
  auto tag = std::make_unique<ID3v1Tag>();
  tag->read(reader);
  end_tag_ = std::move(tag);
}

}  // namespace sonorel
