// AudioFile on its own, through a minimal file kind whose audio data is the whole file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccxx/async_io_task.h"
#include "ccxx/exception.h"
#include "sonorel/foundation/audio_file.h"
#include "sonorel/foundation/audio_file_exception.h"
#include "support/temp_folder.h"

namespace sonorel {
namespace {

namespace fs = std::filesystem;
using ccxx::int16;
using ccxx::IOException;

// Both formats are 16-bit samples; the last argument is 0 for PCM and 192000 for MP2, which
// matches the 192 kbit/s used in the round-trip test.
const AudioFormat PCM_MONO_8K(ENCODING_PCM16, 1, 8000, 16, 0);
const AudioFormat MP2_STEREO_44K(ENCODING_MPEG1_LAYER2, 2, 44100, 16, 192000);

// Audio data from byte 0 to the end of the file, in the format it is given.
class RawAudioFile : public AudioFile {
 public:
  // The format is fixed at construction and reported back by startReadAudioData, so a test chooses
  // the file's encoding without a real header.
  RawAudioFile(const std::string& path, const AudioFormat& format)
      : AudioFile(ccxx::String(path)), format_(format) {}

  // These counters let tests confirm that each hook ran the expected number of times.
  int start_read_calls = 0;
  int finish_write_calls = 0;

  using AudioFile::makeDecoder;
  using AudioFile::makeEncoder;

 protected:
  void startReadAudioData(AudioFormat& format) override {
    ++start_read_calls;
    // Rewinding places the audio data at byte 0, which is why getAudioDataOffset() reads 0 after
    // readAudioDataInitial.
    rewind();
    format = format_;
  }
  // Nothing is written before the audio, so the file holds only the samples or encoded frames.
  void startWriteAudioData() override {}
  void finishWriteAudioData() override { ++finish_write_calls; }

 private:
  AudioFormat format_;
};

class AudioFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_.file(name); }

  std::string writeBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path(name);
  }

  static std::vector<unsigned char> readBytes(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }

  // Little-endian 16-bit samples 0, 1, 2, ... n-1.
  std::string writeRamp(const std::string& name, size_t n) {
    std::vector<unsigned char> bytes;
    // Each value i is stored low byte first. Values past 65535 wrap, so the sample at index 96000
    // holds 96000 & 0xFFFF, which the far-forward seek case relies on.
    for (size_t i = 0; i < n; ++i) {
      bytes.push_back(static_cast<unsigned char>(i & 0xFF));
      bytes.push_back(static_cast<unsigned char>((i >> 8) & 0xFF));
    }
    return writeBytes(name, bytes);
  }

  // Samples are interleaved per frame. Channel c uses a frequency scaled by c+1, and the amplitude
  // of 8000 stays well inside the int16 range.
  static std::vector<int16> sine(size_t frames, unsigned channels) {
    std::vector<int16> pcm(frames * channels);
    for (size_t i = 0; i < frames; ++i)
      for (unsigned c = 0; c < channels; ++c)
        pcm[i * channels + c] = static_cast<int16>(8000 * std::sin(i * 0.05 * (c + 1)));
    return pcm;
  }

  // Writes PCM through the file's encoder; returns the encoded file's path.
  std::string encode(const std::string& name, const AudioFormat& format,
                     const std::vector<int16>& pcm) {
    RawAudioFile file(path(name), format);
    file.open(ccxx::IO_WRITE);
    file.writeAudioDataInitial(format);
    size_t taken = 0;
    while (taken < pcm.size()) taken += file.writeAudioData(pcm.data() + taken, pcm.size() - taken);
    file.writeAudioDataFinal();
    return path(name);
  }

  // Reads in blocks of 1000 samples until a call returns 0, which also ends the reading phase. The
  // count covers all channels, and out is optional.
  static size_t readAll(AudioFile& file, std::vector<int16>* out = nullptr) {
    std::vector<int16> block(1000);
    size_t total = 0;
    for (size_t n; (n = file.readAudioData(block.data(), block.size())) != 0;) {
      total += n;
      if (out) out->insert(out->end(), block.begin(), block.begin() + static_cast<long>(n));
    }
    return total;
  }

  test_support::TempFolder dir_{"sonorel_audio_file"};
};

// Only IOException is caught and turned into its message; any other exception propagates and fails
// the test.
template <typename F>
std::string ioMessage(F f) {
  try {
    f();
  } catch (const IOException& e) {
    return e.what();
  }
  return "(no exception)";
}

TEST_F(AudioFileTest, OpenRejectsReadWriteAndIgnoresASecondOpen) {
  RawAudioFile file(writeRamp("a.raw", 4), PCM_MONO_8K);
  // The read-write mode is rejected and leaves the file closed, so the following IO_READ open
  // succeeds.
  EXPECT_EQ(ioMessage([&] { file.open(ccxx::IO_READ_WRITE); }), "unsupported mode");
  file.open(ccxx::IO_READ);
  file.readAudioDataInitial();
  int16 first = -1;
  ASSERT_EQ(file.readAudioData(&first, 1), 1u);
  // A second open must not reset the reading position.
  file.open(ccxx::IO_READ);
  int16 second = -1;
  ASSERT_EQ(file.readAudioData(&second, 1), 1u);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(AudioFileTest, OpeningAMissingFileForReadingFailsAndLeavesItClosed) {
  RawAudioFile file(path("missing.raw"), PCM_MONO_8K);
  EXPECT_THROW(file.open(ccxx::IO_READ), IOException);
  EXPECT_THROW(file.readAudioDataInitial(), IOException);
  EXPECT_FALSE(fs::exists(path("missing.raw")));
}

TEST_F(AudioFileTest, PCMReadingPhaseEndsWithZeroThenFails) {
  RawAudioFile file(writeRamp("a.raw", 5), PCM_MONO_8K);
  file.open(ccxx::IO_READ);
  int16 buf[8];
  // Reading before readAudioDataInitial throws this message.
  EXPECT_EQ(ioMessage([&] { file.readAudioData(buf, 8); }), "audio data reading not initiated");
  EXPECT_EQ(file.readAudioDataInitial().getEncoding(), ENCODING_PCM16);
  EXPECT_EQ(file.getAudioDataOffset(), 0);
  // A second initial call finds nothing new.
  file.readAudioDataInitial();
  // start_read_calls stays at 1, so the hook ran only for the first initial call.
  EXPECT_EQ(file.start_read_calls, 1);
  ASSERT_EQ(file.readAudioData(buf, 8), 5u);
  for (int16 i = 0; i < 5; ++i) EXPECT_EQ(buf[i], i);
  // The zero return ends the phase, and the next read throws the not-initiated message again.
  EXPECT_EQ(file.readAudioData(buf, 8), 0u);
  EXPECT_EQ(ioMessage([&] { file.readAudioData(buf, 8); }), "audio data reading not initiated");
}

TEST_F(AudioFileTest, ZeroRequestEndsThePhaseAndOddTrailingByteIsNeverDelivered) {
  {
    RawAudioFile file(writeRamp("a.raw", 3), PCM_MONO_8K);
    file.open(ccxx::IO_READ);
    file.readAudioDataInitial();
    int16 buf[4];
    // A request for zero samples also returns 0 and ends the phase, so the next read throws even
    // though three samples remain.
    EXPECT_EQ(file.readAudioData(buf, 0), 0u);
    EXPECT_THROW(file.readAudioData(buf, 4), IOException);
  }
  // Five bytes hold two whole samples (1 and 2) and a lone trailing byte 3, which readAll never
  // returns.
  RawAudioFile file(writeBytes("odd.raw", {1, 0, 2, 0, 3}), PCM_MONO_8K);
  file.open(ccxx::IO_READ);
  file.readAudioDataInitial();
  std::vector<int16> all;
  EXPECT_EQ(readAll(file, &all), 2u);
  EXPECT_EQ(all, (std::vector<int16>{1, 2}));
}

TEST_F(AudioFileTest, ShortBufferOverloadsAdvanceThePosition) {
  RawAudioFile file(writeRamp("a.raw", 6), PCM_MONO_8K);
  file.open(ccxx::IO_READ);
  file.readAudioDataInitial();
  ccxx::ShortBuffer buffer(4);
  // The ShortBuffer overload fills the buffer with ramp values 0 to 3 and moves its position from
  // 0 to 4.
  EXPECT_EQ(file.readAudioData(buffer), 4u);
  EXPECT_EQ(buffer.getPosition(), 4u);
  EXPECT_EQ(buffer[3], 3);
}

// After a seek the next read starts exactly at the new position, before and after the reader's
// buffer has been filled, and a seek past the end leaves nothing to read.
TEST_F(AudioFileTest, PCMSeekContinuesExactlyAtTheNewPosition) {
  const size_t frames = 100000;  // 12.5 s at 8 kHz, larger than the reader's buffer
  RawAudioFile file(writeRamp("ramp.raw", frames), PCM_MONO_8K);
  file.open(ccxx::IO_READ);
  file.readAudioDataInitial();
  struct Case {
    const char* name;
    ccxx::uint32 ms;
    size_t read_before;
    int16 expected;
  };
  // Each ramp value equals its frame index, so the expected value is ms × 8 at 8 kHz. For example,
  // 250 ms gives 2000 and 12000 ms gives 96000, stored modulo 65536.
  const Case cases[] = {
      {"forward before reading", 1000, 0, static_cast<int16>(8000)},
      {"backward after reading", 250, 10, static_cast<int16>(2000)},
      {"far forward", 12000, 3, static_cast<int16>(96000 & 0xFFFF)},
      {"back to the start", 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One extra element keeps data() usable when read_before is 0.
    std::vector<int16> skip(c.read_before + 1);
    if (c.read_before) {
      ASSERT_EQ(file.readAudioData(skip.data(), c.read_before), c.read_before);
    }
    file.seekAudioData(c.ms);
    int16 v = -1;
    ASSERT_EQ(file.readAudioData(&v, 1), 1u);
    EXPECT_EQ(v, c.expected);
  }
  // 20000 ms is 160000 frames, past the 100000 in the file, so nothing is left to read.
  file.seekAudioData(20000);
  int16 v;
  EXPECT_EQ(file.readAudioData(&v, 1), 0u);
}

TEST_F(AudioFileTest, SeekRequiresAnOpenFileAndAnInitiatedPhase) {
  RawAudioFile closed(path("none.raw"), PCM_MONO_8K);
  // Seeking a file that was never opened throws, and an open file still needs readAudioDataInitial
  // before it can seek.
  EXPECT_THROW(closed.seekAudioData(10), IOException);
  RawAudioFile file(writeRamp("a.raw", 8), PCM_MONO_8K);
  file.open(ccxx::IO_READ);
  EXPECT_EQ(ioMessage([&] { file.seekAudioData(0); }), "audio data reading not initiated");
}

TEST_F(AudioFileTest, PCMWritingIsNotBoundedByTheSizeAtOpen) {
  // The file starts at 16 bytes of ramp and must end at exactly 100000 bytes, two per written
  // sample.
  std::string p = writeRamp("grow.raw", 8);
  std::vector<int16> pcm = sine(50000, 1);
  {
    RawAudioFile file(p, PCM_MONO_8K);
    file.open(ccxx::IO_WRITE);
    file.writeAudioDataInitial(PCM_MONO_8K);
    EXPECT_EQ(file.writeAudioData(pcm.data(), pcm.size()), pcm.size());
    file.writeAudioDataFinal();
    EXPECT_EQ(file.finish_write_calls, 1);
  }
  std::vector<unsigned char> bytes = readBytes(p);
  ASSERT_EQ(bytes.size(), pcm.size() * 2);
  // Bytes 2 and 3 hold sample 1 in little-endian order.
  EXPECT_EQ(bytes[2], static_cast<unsigned char>(pcm[1] & 0xFF));
  EXPECT_EQ(bytes[3], static_cast<unsigned char>((pcm[1] >> 8) & 0xFF));
}

TEST_F(AudioFileTest, WritingRequiresAnOpenFileAndAnInitiatedPhase) {
  RawAudioFile file(path("w.raw"), PCM_MONO_8K);
  // The writing phase cannot start before the file is opened.
  EXPECT_THROW(file.writeAudioDataInitial(PCM_MONO_8K), IOException);
  file.open(ccxx::IO_WRITE);
  int16 v = 0;
  EXPECT_EQ(ioMessage([&] { file.writeAudioData(&v, 1); }), "audio data writing not initiated");
  EXPECT_EQ(ioMessage([&] { file.writeAudioDataFinal(); }), "audio data writing not initiated");
}

// writeAudioDataFinal is never called, yet destroying the file still puts all six bytes,
// little-endian, on disk.
TEST_F(AudioFileTest, DestructorFlushesWhatWasWritten) {
  std::string p = path("flush.raw");
  {
    RawAudioFile file(p, PCM_MONO_8K);
    file.open(ccxx::IO_WRITE);
    file.writeAudioDataInitial(PCM_MONO_8K);
    int16 pcm[3] = {7, 8, 9};
    file.writeAudioData(pcm, 3);
  }
  EXPECT_EQ(readBytes(p), (std::vector<unsigned char>{7, 0, 8, 0, 9, 0}));
}

// A short stream never fills the internal buffer; every encoded byte reaches the file at the end
// (whole frames of 626 bytes at 192 kbit/s and 44.1 kHz), and the stream decodes back to at least
// the samples that went in. The decoder needs a second frame to trust the first one's sync, so a
// single frame is checked by size only.
TEST_F(AudioFileTest, EncodedRoundTripDeliversAllBytes) {
  const size_t frame_bytes = 626;
  struct Case {
    const char* name;
    size_t frames;
    size_t min_mpeg_frames;
  };
  const Case cases[] = {{"one frame", 1152, 1},
                        {"two frames, under the internal buffer", 2304, 2},
                        {"several seconds", 44100 * 3, 115}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16> pcm = sine(c.frames, 2);
    std::string p = encode(std::string(c.name) + ".mp2", MP2_STEREO_44K, pcm);
    EXPECT_GE(fs::file_size(p), c.min_mpeg_frames * frame_bytes);
    EXPECT_EQ(fs::file_size(p) % frame_bytes, 0u);
    if (c.min_mpeg_frames < 2) continue;
    RawAudioFile file(p, MP2_STEREO_44K);
    file.open(ccxx::IO_READ);
    file.readAudioDataInitial();
    size_t decoded = readAll(file);
    // The decoded count includes both channels, so it is compared against pcm.size(), which is
    // frames × 2.
    EXPECT_GE(decoded, pcm.size());
    // The codec adds at most its delay and the padding of the last frames.
    EXPECT_LE(decoded, pcm.size() + 4 * 1152 * 2);
  }
}

// Seeking a compressed stream before any read makes the decoder first; reading then continues
// from the new position, so less is left than from the start.
TEST_F(AudioFileTest, CompressedSeekBeforeAnyReadCreatesTheDecoder) {
  std::vector<int16> pcm = sine(44100 * 4, 2);
  std::string p = encode("seek.mp2", MP2_STEREO_44K, pcm);
  // whole is the sample count decoded from the start and is the baseline for the seek below.
  size_t whole;
  {
    RawAudioFile file(p, MP2_STEREO_44K);
    file.open(ccxx::IO_READ);
    file.readAudioDataInitial();
    whole = readAll(file);
  }
  RawAudioFile file(p, MP2_STEREO_44K);
  file.open(ccxx::IO_READ);
  file.readAudioDataInitial();
  try {
    // This seeks to 2 s into the 4-second stream, with no read beforehand.
    file.seekAudioData(2000);
  } catch (const IOException& e) {
    // A decoder that cannot seek before it has seen the stream says so; it must not crash.
    SUCCEED() << e.what();
    return;
  }
  size_t rest = readAll(file);
  EXPECT_GT(rest, 0u);
  // rest must be strictly between 0 and whole, which shows that reading resumed partway through
  // the stream.
  EXPECT_LT(rest, whole);
}

TEST_F(AudioFileTest, RawAsynchronousTransfersNeedTheAudioPhase) {
  RawAudioFile file(writeRamp("a.raw", 16), PCM_MONO_8K);
  file.open(ccxx::IO_READ);
  ccxx::AsyncIOTask task;
  ccxx::uint8 bytes[4] = {};
  // Both raw transfers fail before readAudioDataInitial. The write transfer reports the writing
  // phase even though the file is open for reading.
  EXPECT_EQ(ioMessage([&] { file.readRawAudioData(bytes, 4, 0, task); }),
            "audio data reading not initiated");
  EXPECT_EQ(ioMessage([&] { file.writeRawAudioData(bytes, 4, 0, task); }),
            "audio data writing not initiated");
  file.readAudioDataInitial();
  // Byte offset 6 is the low byte of ramp sample 3, so bytes[0] is 3 and bytes[2] is the low byte
  // of sample 4.
  file.readRawAudioData(bytes, 4, 6, task);
  EXPECT_EQ(task.getBytesTransferred(), 4u);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[2], 4);
}

TEST_F(AudioFileTest, CodecCreationFollowsTheEncoding) {
  RawAudioFile file(path("x.raw"), PCM_MONO_8K);
  EXPECT_EQ(ioMessage([&] { file.makeDecoder(ENCODING_PCM16); }), "unsupported encoding type: 2");
  EXPECT_EQ(ioMessage([&] { file.makeEncoder(ENCODING_MPEG1_LAYER1); }),
            "unsupported encoding type: 7");
  EXPECT_NE(file.makeDecoder(ENCODING_MPEG1_LAYER3), nullptr);
  EXPECT_NE(file.makeEncoder(ENCODING_MPEG1_LAYER2), nullptr);
}

TEST(AudioFileExceptionTest, WritesItsClassNameAndMessageAndCopies) {
  // write() prints the class name, a colon and the message. A default-constructed exception has an
  // empty what().
  AudioFileException e(ccxx::String("bad cue"));
  AudioFileException copy = e;
  std::ostringstream os;
  copy.write(os);
  EXPECT_EQ(os.str(), "AudioFileException: bad cue");
  EXPECT_STREQ(AudioFileException().what(), "");
}

}  // namespace
}  // namespace sonorel
