// Writes a WAVE file in order. The constructor opens the file and writes the RIFF container,
// chunks given before startAudio go straight to the file, and writeAudio appends samples. Chunks
// given after the audio has started are held until close() hands them to the file to follow the
// audio data. close() acts only once; the destructor calls it and logs a failure instead of
// throwing.
#define LOG_SOURCE "wave_file_writer"

#include "sonorel/wave/wave_file_writer.h"

#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "sonorel/riff/riff_chunk.h"

namespace sonorel {

WaveFileWriter::WaveFileWriter(const ccxx::String& path)
    : path_(path), file_(new RIFFAudioFile(path)) {
  file_->open(ccxx::IO_WRITE);
  open_ = true;
  file_->writeChunk(ChunkPtr(new RIFFChunk()));
}

WaveFileWriter::~WaveFileWriter() {
  try {
    close();
  } catch (const std::exception& e) {
    CCXX_LOG(ccxx::Log::ERROR, "file \"%s\" left incomplete: %s", path_.c_str(), e.what());
  }
}

void WaveFileWriter::writeChunk(const ChunkPtr& chunk) {
  if (!chunk) throw ccxx::IOException("null chunk");
  if (!audio_started_) {
    file_->writeChunk(chunk);
    return;
  }
  // The audio data stays open until the file is completed; what comes after it waits till then.
  after_.push_back(chunk);
}

void WaveFileWriter::startAudio(const AudioFormat& format) {
  if (audio_started_) throw ccxx::IOException("the audio has started already");
  file_->writeAudioDataInitial(format);
  audio_started_ = true;
}

size_t WaveFileWriter::writeAudio(const ccxx::int16* values, size_t count) {
  if (!audio_started_) throw ccxx::IOException("audio data writing not initiated");
  return file_->writeAudioData(values, count);
}

void WaveFileWriter::close() {
  if (!open_) return;
  // Cleared before the closing calls, so that a close() that throws is not run again by the
  // destructor.
  open_ = false;
  file_->setChunksAfterAudioData(after_);
  after_.clear();
  file_->close();
}

}  // namespace sonorel
