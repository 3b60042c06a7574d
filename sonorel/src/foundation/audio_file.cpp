// Reads and writes audio data in a file through a little-endian stream reader and a writer made on
// first use, with the framing done by startReadAudioData, startWriteAudioData and
// finishWriteAudioData. Callers open the file, call readAudioDataInitial or writeAudioDataInitial,
// then read or write values; writing ends with writeAudioDataFinal. PCM16 values move straight
// between the caller's array and the stream. Other encodings pass through a decoder or encoder
// from CodecFactory, with internal_buffer_ carrying compressed bytes between file and codec.
// audio_data_offset_ records where the audio begins, for seeking and for rewriting an encoder's
// stream header.
#define LOG_SOURCE "audio_file"

#include "sonorel/foundation/audio_file.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "sonorel/foundation/audio_decoder.h"
#include "sonorel/foundation/audio_encoder.h"
#include "sonorel/foundation/codec_factory.h"

namespace sonorel {

using ccxx::int16;
using ccxx::int64;
using ccxx::IOException;
using ccxx::uint8;

namespace {
// The largest single raw read, so that a count always fits a signed 32-bit result.
constexpr int64 MAX_RAW_READ = INT32_MAX;
// Converts counts of int16 values into the byte counts the codecs and the stream use.
constexpr size_t BYTES_PER_SAMPLE = 2;
// Room for the largest header frame an encoder writes over the start of its stream.
constexpr size_t MAX_STREAM_HEADER = 8192;
}  // namespace

// file_ holds the given file and releases it in the destructor; coders are made now only if the
// file is already open, otherwise open makes them.
AudioFile::AudioFile(ccxx::File* file)
    : file_(file),
      internal_buffer_(INTERNAL_BUFFER_SIZE),
      audio_data_offset_(-1),
      audio_io_initiated_(false),
      refill_needed_(true) {
  if (file_->isOpen()) initCoders();
}

AudioFile::AudioFile(const ccxx::String& path)
    : file_(new ccxx::File(path)),
      internal_buffer_(INTERNAL_BUFFER_SIZE),
      audio_data_offset_(-1),
      audio_io_initiated_(false),
      refill_needed_(true) {
  if (file_->isOpen()) initCoders();
}

// The coders take the stream's position and size when they are made, so they are made on an
// open file only. A file opened for reading never writes, so its writer (and the writer's
// buffer) is only made if something asks for it.
void AudioFile::initCoders() {
  // Both coders are rebuilt so they take the file's current position and size.
  writer_.reset();
  reader_.reset();
  reader_.reset(new ccxx::StreamDataReader(*file_));
  reader_->setEndianness(ccxx::ENDIAN_LITTLE);
  if (file_->isWritable()) getWriter();
}

ccxx::StreamDataReader& AudioFile::getReader() {
  // reader_ exists only once initCoders has run on an open file.
  if (!reader_) throw IOException("file is not open");
  return *reader_;
}

ccxx::StreamDataWriter& AudioFile::getWriter() {
  if (!writer_) {
    // The writer is made on first use, and only while the file is open.
    if (!file_->isOpen()) throw IOException("file is not open");
    writer_.reset(new ccxx::StreamDataWriter(*file_));
    *writer_ << ccxx::SetEndianness(ccxx::ENDIAN_LITTLE);
  }
  return *writer_;
}

// Flushing and closing swallow every exception so destruction never throws; only an IOException
// from flush is logged.
AudioFile::~AudioFile() {
  try {
    flush();
  } catch (const IOException& e) {
    CCXX_LOG(ccxx::Log::TRACE, "Exception when flushing file: %s", e.what());
  } catch (...) {
  }
  try {
    close();
  } catch (...) {
  }
  // Codecs first: they may refer to nothing else, but the file must outlive its reader and writer.
  decoder_.reset();
  encoder_.reset();
  reader_.reset();
  writer_.reset();
  file_.reset();
}

bool AudioFile::isReadable() const { return file_->isOpen() && file_->isReadable(); }
bool AudioFile::isWritable() const { return file_->isOpen() && file_->isWritable(); }

void AudioFile::open(ccxx::IOMode mode) {
  // Only plain read or write is accepted, and a file that is already open is kept as is, with its
  // coders, whatever mode is asked.
  if (mode != ccxx::IO_READ && mode != ccxx::IO_WRITE) throw IOException("unsupported mode");
  if (file_->isOpen()) return;
  if (mode == ccxx::IO_READ) {
    file_->open(ccxx::IO_READ, ccxx::FO_OPEN, ccxx::Permissions::USER_READ_WRITE);
  } else {
    // Write mode truncates any existing file.
    file_->open(ccxx::IO_WRITE, ccxx::FO_CREATE_OR_TRUNCATE, ccxx::Permissions::USER_READ_WRITE);
  }
  initCoders();
  if (mode == ccxx::IO_READ) limitReaderToFile();
  // Writing is deliberately left unbounded: the file grows as chunks are written.
}

void AudioFile::close() {
  flush();
  if (file_->isOpen()) file_->close(ccxx::IO_READ_WRITE);
}

void AudioFile::flush() {
  // Does nothing without a writer, as for a file only read so far.
  if (isWritable() && writer_) writer_->flush();
}

void AudioFile::rewind() {
  // Clearing the flag makes the next readAudioDataInitial run startReadAudioData again from the
  // start of the file.
  audio_io_initiated_ = false;
  if (!reader_) return;
  reader_->reset();
  // Endianness and the size limit are set again after the reset.
  reader_->setEndianness(ccxx::ENDIAN_LITTLE);
  if (file_->isOpen()) limitReaderToFile();
}

// The reader knows the file's size from when it was made (or, sharing the file with the writer,
// asks the file): no further system call.
void AudioFile::limitReaderToFile() {
  int64 size = reader_->getRemaining();
  // A size of zero or less, or an unbounded stream, sets no limit.
  if (size > 0 && size != ccxx::DataEncoder::UNBOUNDED) reader_->setLimit(size);
}

int64 AudioFile::getSize() const { return file_->getSize(); }

const AudioFormat& AudioFile::readAudioDataInitial() {
  if (!isReadable()) throw IOException("file is not open for reading");
  // Only the first call parses the header; later calls return the cached format until rewind or
  // the end of the data clears the flag.
  if (!audio_io_initiated_) {
    startReadAudioData(audio_format_);
    audio_io_initiated_ = true;
    // The reader's offset right after the header is where the audio data starts.
    audio_data_offset_ = reader_->getCumulativeOffset();
    refill_needed_ = true;
    internal_buffer_.clear();
  }
  return audio_format_;
}

size_t AudioFile::readAudioData(int16* dest, size_t count) {
  if (!audio_io_initiated_) throw IOException("audio data reading not initiated");
  if (audio_format_.getEncoding() == ENCODING_PCM16) {
    int64 remaining = getRemainingData();
    // Only whole values count; for example, 7 bytes remaining give 3 values.
    size_t available = remaining > 0 ? static_cast<size_t>(remaining / BYTES_PER_SAMPLE) : 0;
    size_t n = std::min(count, available);
    if (n == 0) {
      // At the end of the data the reading phase ends, so further reads throw until
      // readAudioDataInitial runs again.
      audio_io_initiated_ = false;
      return 0;
    }
    // Set again before each read so the samples are taken as little-endian whatever the reader was
    // left in.
    reader_->setEndianness(ccxx::ENDIAN_LITTLE);
    reader_->read(dest, n);
    return n;
  }
  return decodePCM16(decoder(), dest, count);
}

size_t AudioFile::readAudioData(ccxx::ShortBuffer& buffer) {
  size_t n = readAudioData(buffer.getPointer(), buffer.getRemaining());
  buffer.bump(n);
  return n;
}

AudioDecoder& AudioFile::decoder() {
  if (!decoder_) {
    // The decoder is stored only after open returns, so an open that throws leaves decoder_ empty
    // and the next call tries again.
    std::unique_ptr<AudioDecoder> made = makeDecoder(audio_format_.getEncoding());
    made->open();
    decoder_ = std::move(made);
  }
  return *decoder_;
}

// Asks the decoder for up to count values, and feeds it from internal_buffer_ each time it reports
// no more output. The buffer is refilled from the file only once the previous fill is used up.
// Stops when count reaches zero or the file yields no bytes, and returns the values produced.
size_t AudioFile::decodePCM16(AudioDecoder& decoder, int16* dest, size_t count) {
  if (!isReadable()) throw IOException("file is not open for reading");
  size_t total = 0;
  while (count != 0) {
    // The cap keeps the byte count within uint32; for example, count 10 asks for 20 bytes.
    ccxx::uint32 request = static_cast<ccxx::uint32>(
        std::min<size_t>(count, UINT32_MAX / BYTES_PER_SAMPLE) * BYTES_PER_SAMPLE);
    ccxx::uint32 produced = 0;
    bool more = decoder.out(reinterpret_cast<uint8*>(dest), request, &produced);
    size_t n = produced / BYTES_PER_SAMPLE;
    total += n;
    dest += n;
    count -= n;
    if (!more) {
      CCXX_LOG(ccxx::Log::TRACE, "decoder needs more data");
      if (refill_needed_) {
        internal_buffer_.clear();
        size_t got = readRawData(internal_buffer_);
        // With no bytes left in the file, the call returns fewer values than asked.
        if (got == 0) break;
        CCXX_LOG(ccxx::Log::TRACE, "read %d bytes from file", static_cast<int>(got));
        internal_buffer_.flip();
        refill_needed_ = false;
      }
      decoder.in(internal_buffer_);
      // refill_needed_ lasts across calls, so bytes the decoder has not taken yet stay for the
      // next call.
      if (internal_buffer_.getRemaining() == 0) refill_needed_ = true;
    }
  }
  return total;
}

void AudioFile::writeAudioDataInitial(const AudioFormat& format) {
  if (!isWritable()) throw IOException("file is not open for writing");
  audio_format_ = format;
  // values_written_ counts int16 values over all channels together.
  values_written_ = 0;
  startWriteAudioData();
  // The offset after the header written by startWriteAudioData is where writeStreamHeader later
  // puts the encoder's header.
  audio_data_offset_ = getWriter().getCumulativeOffset();
  audio_io_initiated_ = true;
  refill_needed_ = true;
  internal_buffer_.clear();
}

size_t AudioFile::writeAudioData(const int16* src, size_t count) {
  if (!isWritable()) throw IOException("file is not open for writing");
  if (!audio_io_initiated_) throw IOException("audio data writing not initiated");
  if (audio_format_.getEncoding() == ENCODING_PCM16) {
    ccxx::StreamDataWriter& writer = getWriter();
    writer << ccxx::SetEndianness(ccxx::ENDIAN_LITTLE);
    writer.write(src, count);
    values_written_ += count;
    return count;
  }
  // The encoder is made on the first non-PCM write and stored only after open succeeds.
  if (!encoder_) {
    std::unique_ptr<AudioEncoder> made = makeEncoder(audio_format_.getEncoding());
    made->open(audio_format_);
    encoder_ = std::move(made);
  }
  size_t taken = encodePCM16(*encoder_, src, count);
  values_written_ += taken;
  return taken;
}

ccxx::uint64 AudioFile::getSampleFramesWritten() const {
  // Frames are values per channel; for example, 1000 values in stereo are 500 frames, and zero
  // channels give 0 instead of dividing by zero.
  return audio_format_.getChannels() == 0 ? 0 : values_written_ / audio_format_.getChannels();
}

int64 AudioFile::getReadPosition() const { return reader_ ? reader_->getCumulativeOffset() : 0; }

size_t AudioFile::writeAudioData(ccxx::ShortBuffer& buffer) {
  size_t n = writeAudioData(buffer.getPointer(), buffer.getRemaining());
  buffer.bump(n);
  return n;
}

void AudioFile::writeInternalBuffer() {
  // flip makes the encoded bytes the readable range; clear then readies the buffer for more
  // output.
  internal_buffer_.flip();
  size_t n = writeRawData(internal_buffer_);
  CCXX_LOG(ccxx::Log::TRACE, "wrote %d bytes to file", static_cast<int>(n));
  internal_buffer_.clear();
}

// Drains encoder output into internal_buffer_ first, writing it to the file each time it fills,
// and offers more input only when the encoder reports no more output. Encoded bytes short of a
// full buffer stay there for the next call or writeAudioDataFinal. Returns the values consumed.
size_t AudioFile::encodePCM16(AudioEncoder& encoder, const int16* src, size_t count) {
  if (!isWritable()) throw IOException("file is not open for writing");
  size_t total = 0;
  while (count != 0) {
    bool more = encoder.out(internal_buffer_);
    if (internal_buffer_.getRemaining() == 0) writeInternalBuffer();
    if (!more) {
      CCXX_LOG(ccxx::Log::TRACE, "encoder needs more data");
      ccxx::uint32 offer = static_cast<ccxx::uint32>(
          std::min<size_t>(count, UINT32_MAX / BYTES_PER_SAMPLE) * BYTES_PER_SAMPLE);
      ccxx::uint32 consumed = 0;
      encoder.in(reinterpret_cast<const uint8*>(src), offer, &consumed);
      size_t n = consumed / BYTES_PER_SAMPLE;
      src += n;
      count -= n;
      total += n;
    }
  }
  return total;
}

void AudioFile::writeAudioDataFinal() {
  if (!isWritable()) throw IOException("file is not open for writing");
  if (!audio_io_initiated_) throw IOException("audio data writing not initiated");
  if (audio_format_.getEncoding() != ENCODING_PCM16 && encoder_) {
    // After the flush, output is drained until the encoder has no more, writing the buffer
    // whenever it fills or the output ends.
    encoder_->flush();
    for (;;) {
      bool more = encoder_->out(internal_buffer_);
      bool full = internal_buffer_.getRemaining() == 0;
      if (full || !more) {
        if (internal_buffer_.getPosition() > 0) writeInternalBuffer();
      }
      if (!more) break;
    }
    // The encoder's header is rewritten only now, after all its data has been written.
    writeStreamHeader(*encoder_);
  }
  getWriter().flush();
  // The writing phase ends here, however the headers' completion goes: it is never done twice.
  audio_io_initiated_ = false;
  finishWriteAudioData();
  getWriter().flush();
}

void AudioFile::writeStreamHeader(AudioEncoder& encoder) {
  std::vector<uint8> header(MAX_STREAM_HEADER);
  ccxx::uint32 n = encoder.getStreamHeader(header.data(), static_cast<ccxx::uint32>(header.size()));
  ccxx::StreamDataWriter& writer = getWriter();
  // end is the writer's offset within its own stream, and context_start is that stream's start in
  // the file. For example, cumulative 5000 and offset 4000 put the start at 1000, so audio at 1200
  // with a 100-byte header fits because 1300 is at most 5000.
  int64 end = writer.getOffset();
  int64 context_start = writer.getCumulativeOffset() - end;
  // Only over bytes the stream itself wrote, never over what precedes the audio.
  if (n == 0 || audio_data_offset_ < context_start || audio_data_offset_ + n > context_start + end)
    return;
  writer.setOffset(audio_data_offset_ - context_start);
  writer.write(header.data(), n);
  // The writer returns to end so later writes append.
  writer.setOffset(end);
}

// Turns an absolute file offset into the reader's own offset, clamped between zero and the end of
// the data. For example, start 100, offset 50 and remaining 200 give end 250, so absolute 1000, or
// target 900, lands at 250.
void AudioFile::moveReaderTo(int64 absolute) {
  int64 offset = reader_->getOffset();
  int64 start = reader_->getCumulativeOffset() - offset;
  int64 remaining = getRemainingData();
  int64 end = remaining == ccxx::DataEncoder::UNBOUNDED ? ccxx::DataEncoder::UNBOUNDED
                                                        : offset + std::max<int64>(remaining, 0);
  int64 target = std::max<int64>(absolute - start, 0);
  reader_->setOffset(std::min(target, end));
}

void AudioFile::seekAudioData(ccxx::uint32 milliseconds) {
  if (!isReadable()) throw IOException("file is not open for reading");
  if (!audio_io_initiated_) throw IOException("audio data reading not initiated");
  ccxx::uint32 samples = audio_format_.timeToSamples(milliseconds);
  if (audio_format_.getEncoding() == ENCODING_PCM16) {
    // For PCM16 the byte offset follows directly from the sample count.
    moveReaderTo(audio_data_offset_ + audio_format_.samplesToEncodedBytes(samples));
    return;
  }
  // The decoder's answer counts from the start of the compressed stream, which is where the
  // audio data begins in the file.
  int64 target = decoder().seek(samples);
  // A negative answer leaves the position unchanged.
  if (target < 0) return;
  moveReaderTo(audio_data_offset_ + target);
  // Compressed bytes read at the old position are discarded so the next decode reads from the new
  // one.
  internal_buffer_.clear();
  refill_needed_ = true;
}

int64 AudioFile::getRemainingData() const { return reader_ ? reader_->getRemaining() : 0; }

size_t AudioFile::readRawData(uint8* dest, size_t size) {
  int64 remaining = getRemainingData();
  if (remaining <= 0) return 0;
  // For example, size 4096 with 1000 bytes remaining reads 1000.
  int64 n = std::min<int64>(std::min<int64>(static_cast<int64>(size), remaining), MAX_RAW_READ);
  getReader().read(dest, static_cast<size_t>(n));
  return static_cast<size_t>(n);
}

size_t AudioFile::readRawData(ccxx::ByteBuffer& buffer) {
  size_t n = readRawData(buffer.getPointer(), buffer.getRemaining());
  buffer.bump(n);
  return n;
}

size_t AudioFile::writeRawData(const uint8* src, size_t size) {
  if (!isWritable()) throw IOException("file is not open for writing");
  getWriter().write(src, size);
  // The whole range goes to the writer, so the full size is returned.
  return size;
}

size_t AudioFile::writeRawData(ccxx::ByteBuffer& buffer) {
  size_t n = writeRawData(buffer.getPointer(), buffer.getRemaining());
  buffer.bump(n);
  return n;
}

void AudioFile::readRawAudioData(uint8* dest, size_t size, int64 offset, ccxx::AsyncIOTask& task) {
  if (!audio_io_initiated_) throw IOException("audio data reading not initiated");
  // Reads at an absolute offset through the file itself, bypassing the reader and its position;
  // the only check is that the phase has started.
  file_->read(dest, size, offset, task);
}

void AudioFile::writeRawAudioData(const uint8* src, size_t size, int64 offset,
                                  ccxx::AsyncIOTask& task) {
  if (!audio_io_initiated_) throw IOException("audio data writing not initiated");
  file_->write(src, size, offset, task);
}

std::unique_ptr<AudioDecoder> AudioFile::makeDecoder(Encoding encoding) {
  return CodecFactory::makeDecoder(encoding);
}

std::unique_ptr<AudioEncoder> AudioFile::makeEncoder(Encoding encoding) {
  return CodecFactory::makeEncoder(encoding);
}

}  // namespace sonorel
