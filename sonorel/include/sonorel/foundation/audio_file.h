#pragma once

#include <memory>

#include "ccxx/buffer.h"
#include "ccxx/file.h"
#include "ccxx/stream_data_reader.h"
#include "ccxx/stream_data_writer.h"
#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_decoder.h"
#include "sonorel/foundation/audio_encoder.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/foundation/encoding.h"

namespace sonorel {

// Base of every audio file kind. Owns the file, a typed reader and writer on it and the stream's
// format, and moves audio as 16-bit PCM whatever the encoding on disk: raw bytes for PCM16, the
// codecs for compressed encodings. A subclass only finds the audio data when reading
// (startReadAudioData) and lays out the headers when writing (startWriteAudioData,
// finishWriteAudioData).
class SONOREL_API AudioFile {
 public:
  // Bytes staged between the file and a codec.
  static constexpr size_t INTERNAL_BUFFER_SIZE = 4096;

  virtual ~AudioFile();

  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;

  // Opens for reading (IO_READ: an existing file) or writing (IO_WRITE: created or truncated).
  // IO_READ_WRITE throws "unsupported mode"; an open file is left as it is. Throws IOException
  // naming the path when the file cannot be opened. Every operation below throws IOException when
  // the file cannot be read or written.
  void open(ccxx::IOMode mode);
  // Closes the file. A subclass first completes what is open of a file being written (see
  // RIFFAudioFile::close).
  virtual void close();
  void flush();
  // Back to the start of the file for reading; ends the reading or writing phase.
  virtual void rewind();

  ccxx::int64 getSize() const;
  ccxx::int64 getAudioDataOffset() const { return audio_data_offset_; }
  const AudioFormat& getAudioFormat() const { return audio_format_; }
  bool isAudioIOInitiated() const { return audio_io_initiated_; }

  // Finds the audio data and its format; later calls return the format found first. Throws
  // IOException when the file is not open for reading or holds no audio data.
  const AudioFormat& readAudioDataInitial();
  // Reads up to count 16-bit values (channels interleaved); returns how many. A return of 0 ends
  // the reading phase. Throws IOException before readAudioDataInitial(), for an encoding without
  // a decoder ("unsupported encoding type: <n>") and when the decoder fails.
  size_t readAudioData(ccxx::int16* dest, size_t count);
  size_t readAudioData(ccxx::ShortBuffer& buffer);

  // Writes the headers for the given format and positions the file at the start of the audio.
  // The writing calls throw IOException on a file that is not open for writing.
  void writeAudioDataInitial(const AudioFormat& format);
  // Takes up to count 16-bit values; returns how many were taken. Throws IOException before
  // writeAudioDataInitial(), for an encoding without an encoder and when the encoder fails.
  size_t writeAudioData(const ccxx::int16* src, size_t count);
  size_t writeAudioData(ccxx::ShortBuffer& buffer);
  // Drains the encoder and completes the headers.
  void writeAudioDataFinal();
  // Sample frames (one value per channel) taken by writeAudioData since writeAudioDataInitial.
  ccxx::uint64 getSampleFramesWritten() const;

  // Moves reading to the given time from the start of the audio. Throws IOException before
  // readAudioDataInitial().
  void seekAudioData(ccxx::uint32 milliseconds);

  // Asynchronous transfers at absolute file offsets, for applications that move the audio bytes
  // themselves; they require the audio phase to have been initiated (else IOException). The task
  // reports completion and the byte count; dest or src stays the caller's and must stay valid
  // until the task has completed.
  void readRawAudioData(ccxx::uint8* dest, size_t size, ccxx::int64 offset,
                        ccxx::AsyncIOTask& task);
  void writeRawAudioData(const ccxx::uint8* src, size_t size, ccxx::int64 offset,
                         ccxx::AsyncIOTask& task);

 protected:
  // Takes ownership of file, which is deleted with this object.
  explicit AudioFile(ccxx::File* file);
  explicit AudioFile(const ccxx::String& path);

  virtual void startReadAudioData(AudioFormat& format) = 0;
  // Bytes left to read in the reader's current context (the audio data while streaming).
  virtual ccxx::int64 getRemainingData() const;
  virtual void startWriteAudioData() = 0;
  virtual void finishWriteAudioData() = 0;

  // Up to size bytes, bounded by what remains in the reader's current context.
  size_t readRawData(ccxx::uint8* dest, size_t size);
  size_t readRawData(ccxx::ByteBuffer& buffer);
  size_t writeRawData(const ccxx::uint8* src, size_t size);
  size_t writeRawData(ccxx::ByteBuffer& buffer);

  // The codec for an encoding, unopened; throws "unsupported encoding type: <n>".
  virtual std::unique_ptr<AudioDecoder> makeDecoder(Encoding encoding);
  virtual std::unique_ptr<AudioEncoder> makeEncoder(Encoding encoding);

  // Absolute file offset of the reader (0 before the file is open).
  ccxx::int64 getReadPosition() const;

  ccxx::File& getFile() { return *file_; }
  const ccxx::File& getFile() const { return *file_; }
  // The coders exist once the file is open; before that these throw IOException.
  ccxx::StreamDataReader& getReader();
  ccxx::StreamDataWriter& getWriter();
  AudioFormat& audioFormat() { return audio_format_; }

 private:
  void initCoders();
  void limitReaderToFile();
  bool isReadable() const;
  bool isWritable() const;
  size_t decodePCM16(AudioDecoder& decoder, ccxx::int16* dest, size_t count);
  size_t encodePCM16(AudioEncoder& encoder, const ccxx::int16* src, size_t count);
  // Writes what the internal buffer holds (position 0 to its position) and empties it.
  void writeInternalBuffer();
  // Writes the encoder's stream header over the start of the audio data, if it has one.
  void writeStreamHeader(AudioEncoder& encoder);
  AudioDecoder& decoder();
  // Moves the reader (and so the file) to an absolute offset within the current context.
  void moveReaderTo(ccxx::int64 absolute);

  std::unique_ptr<ccxx::File> file_;
  AudioFormat audio_format_;
  std::unique_ptr<ccxx::StreamDataReader> reader_;
  std::unique_ptr<ccxx::StreamDataWriter> writer_;
  ccxx::ByteBuffer internal_buffer_;
  std::unique_ptr<AudioDecoder> decoder_;
  std::unique_ptr<AudioEncoder> encoder_;
  ccxx::int64 audio_data_offset_;
  bool audio_io_initiated_;
  bool refill_needed_;
  // 16-bit values taken by writeAudioData, channels interleaved.
  ccxx::uint64 values_written_ = 0;
};

}  // namespace sonorel
