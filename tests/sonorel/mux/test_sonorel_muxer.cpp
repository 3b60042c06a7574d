// The multiplexer on both asynchronous mechanisms of Linux: reading (start positions, begin
// marks, unknown lengths, repositioning, buffer hand-over), writing (buffer boundaries, header
// updates, closing), rejected files, context reuse, and headers that do not fit the buffers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ccxx/async_io_task.h"
#include "ccxx/byte_buffer_data_writer.h"
#include "ccxx/exception.h"
#include "ccxx/file.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/wave/riff_sonorel_handler.h"
#include "support/bytes.h"
#include "support/log_capture.h"
#include "support/recording_muxer.h"
#include "support/temp_folder.h"

namespace sonorel {
namespace {

using ccxx::AsyncIOTask;
using ccxx::int64;
using ccxx::uint32;
using test_support::Bytes;
using test_support::bytesOf;
using test_support::chunk;
using test_support::concat;
using test_support::le16;
using test_support::le32;
using test_support::RecordingMuxer;

// Builds a 16-bit PCM "fmt " chunk. Average bytes per second is rate × channels × 2 and block
// align is channels × 2, so mono 8000 Hz gives 16000 bytes a second in 2-byte frames. monoWav's
// plain header is then 44 bytes: 12 for RIFF, its length and WAVE, 24 for this chunk and 8 for the
// data chunk's header.
Bytes pcmFmt(uint16_t channels, uint32_t rate) {
  return chunk("fmt ", concat({le16(1), le16(channels), le32(rate), le32(rate * channels * 2),
                               le16(static_cast<uint16_t>(channels * 2)), le16(16)}));
}

// Serializes a scott chunk whose audio start time, the begin mark, is the given milliseconds.
// flip() sets the limit to what writeFully wrote, so the bytes returned are the whole chunk,
// header included. For 10 ms that is 432 bytes, as the offsets in
// SetOffsetMovesTheStreamWithinTheAudio show.
Bytes scotChunk(uint32_t ms) {
  ScottChunk scot;
  scot.setAudioStartTime(ms);
  ccxx::ByteBuffer buffer(1024);
  ccxx::ByteBufferDataWriter writer(buffer);
  scot.writeFully(writer);
  buffer.flip();
  return Bytes(buffer.getBase(), buffer.getBase() + buffer.getLimit());
}

// Audio bytes that differ from place to place, so that a misplaced byte shows.
Bytes audioBytes(size_t n, unsigned seed = 1) {
  Bytes out(n);
  // The i / 251 term keeps the pattern from repeating every 256 bytes, so data shifted by 256
  // still differs. The seed moves the start, so files made with different seeds carry different
  // bytes.
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<uint8_t>((i * 7 + seed * 13 + i / 251) & 0xFF);
  return out;
}

// A mono 8000 Hz 16-bit WAV: 16 bytes a millisecond.
Bytes monoWav(const Bytes& audio, const Bytes& before_data = {}, uint32_t data_length_field = 0,
              bool use_field = false, const Bytes& after = {}) {
  // With use_field the data header can declare a length other than the audio's own: 0, 0xFFFFFFFF,
  // or more than the file holds. before_data sits between fmt and data, and after follows the
  // audio inside the RIFF body.
  Bytes body = concat({bytesOf("WAVE"), pcmFmt(1, 8000), before_data, bytesOf("data"),
                       le32(use_field ? data_length_field : static_cast<uint32_t>(audio.size())),
                       audio, after});
  // The RIFF length counts everything after itself, which is exactly the body.
  return concat({bytesOf("RIFF"), le32(static_cast<uint32_t>(body.size())), body});
}

// Each test runs once for every asynchronous I/O mechanism in MECHANISMS.
class MuxerTest : public ::testing::TestWithParam<AsyncIOTask::Mechanism> {
 protected:
  void SetUp() override {
    AsyncIOTask::setMechanism(GetParam());
    // The assertion fails the test when the mechanism could not be selected, rather than letting
    // it run on another mechanism.
    ASSERT_EQ(AsyncIOTask::getMechanism(), GetParam()) << "mechanism not available";
  }
  // Restoring the automatic choice keeps the mechanism from carrying over into tests outside this
  // suite.
  void TearDown() override { AsyncIOTask::setMechanism(AsyncIOTask::MECHANISM_AUTO); }

  // Writes the bytes into the temporary folder and returns the path. path() only names a file, for
  // missing inputs and for output.
  std::string file(const std::string& name, const Bytes& bytes) {
    std::string path = folder_.file(name);
    test_support::writeBytes(path, bytes);
    return path;
  }
  std::string path(const std::string& name) { return folder_.file(name); }

  // Reads the file whole; returns the stream's record.
  RecordingMuxer::Stream readWhole(RecordingMuxer& m, const std::string& p, uint32 startMs = 0,
                                   bool ignoreMark = false) {
    // read returns the context index. The wait also ends on closed, so a rejected file ends it
    // instead of the wait running out. The result is only checked with EXPECT, so the record is
    // returned even when the wait failed.
    uint32 i = m.read(p, startMs, ignoreMark);
    EXPECT_TRUE(m.runUntil([&] { return m.stream(i).ended || m.stream(i).closed; }));
    return m.stream(i);
  }

  test_support::TempFolder folder_{"sonorel_mux"};
};

TEST_P(MuxerTest, WithoutContextsNothingRunsAndNothingOpens) {
  RecordingMuxer m;
  test_support::LogCapture log;
  // Before init(), mux only logs the error.
  m.mux();
  EXPECT_TRUE(
      log.has(ccxx::Log::ERROR, "sonorel_muxer", "muxer is not initialized! call init() first"));
  // With zero contexts, mux still runs, but read has nowhere to go and throws at once, leaving no
  // event.
  m.init(0, 4096);
  m.mux();
  std::string p = file("a.wav", monoWav(audioBytes(100)));
  try {
    m.read(p);
    FAIL() << "no exception";
  } catch (const ccxx::IOException& e) {
    EXPECT_STREQ(e.what(), "No more stream contexts available");
  }
  EXPECT_TRUE(m.events().empty());
}

TEST_P(MuxerTest, ReadsTheAudioAndNothingAfterIt) {
  const Bytes audio = audioBytes(10000);
  // The trailing LIST lies inside the RIFF body after the audio, so the delivered data must stop
  // at the data chunk's declared 10000 bytes.
  std::string p = file("a.wav", monoWav(audio, chunk("LIST", bytesOf("INFOabc")), 0, false,
                                        chunk("LIST", bytesOf("INFOtrailing"))));
  RecordingMuxer m;
  m.init(2, 4096);
  RecordingMuxer::Stream s = readWhole(m, p);
  EXPECT_TRUE(s.opened);
  EXPECT_EQ(s.type, FILE_TYPE_RIFF);
  EXPECT_EQ(s.format, AudioFormat(ENCODING_PCM16, 1, 8000, 16));
  EXPECT_EQ(s.data, audio);
  EXPECT_EQ(m.count("end", 0), 1u);
  // Buffers follow each other without gap, each at its position in the audio.
  int64 expected = 0;
  // In a buffer event, value is the buffer's position in the audio and mark its byte count. Each
  // position must equal the sum of the counts before it, reaching 10000.
  for (const auto& e : m.events()) {
    if (e.kind != "buffer") continue;
    EXPECT_EQ(e.value, expected);
    expected += e.mark;
  }
  EXPECT_EQ(expected, 10000);
  // Closing an ended stream still goes through the asynchronous close, so the test waits for the
  // closed flag.
  m.closeFile(0);
  ASSERT_TRUE(m.runUntil([&] { return m.stream(0).closed; }));
}

TEST_P(MuxerTest, StartsAtTheStartPositionAfterTheBeginMark) {
  const Bytes audio = audioBytes(40000);
  // Begin mark 10 ms = 160 bytes.
  std::string p = file("a.wav", monoWav(audio, scotChunk(10)));
  struct Case {
    uint32 start_ms;
    bool ignore_mark;
    int64 first_position;
  };
  // Positions are in audio bytes, 16 per millisecond. A start of 5 ms after a 10 ms mark is 80 +
  // 160 = 240, and 1000 ms is 16000 + 160 = 16160; ignoring the mark drops the 160. With 4096-byte
  // buffers, the first read also holds the 476 header bytes, so it carries only the first 3620
  // audio bytes.
  const Case cases[] = {
      {0, false, 160},       // the begin mark alone
      {5, false, 240},       // inside the first buffer
      {0, true, 0},          // the mark ignored
      {1000, false, 16160},  // beyond the first buffer: the first read starts there
      {1000, true, 16000},
  };
  for (const Case& c : cases) {
    // The trace label is start_ms × 10 + ignore_mark, for example 10001 for 1000 ms with the mark
    // ignored.
    SCOPED_TRACE(c.start_ms * 10 + c.ignore_mark);
    RecordingMuxer m;
    m.init(1, 4096);
    RecordingMuxer::Stream s = readWhole(m, p, c.start_ms, c.ignore_mark);
    ASSERT_EQ(m.events().front().kind, "opened");
    // The opened event's mark is the begin mark in milliseconds, reported as 0 when the mark is
    // ignored.
    EXPECT_EQ(m.events().front().mark, c.ignore_mark ? 0u : 10u);
    EXPECT_EQ(m.events()[1].kind, "buffer");
    EXPECT_EQ(m.events()[1].value, c.first_position);
    // The data runs from the first position to the end of the audio, so nothing before the start
    // is delivered.
    EXPECT_EQ(s.data, Bytes(audio.begin() + c.first_position, audio.end()));
  }
}

TEST_P(MuxerTest, AnUnknownDataLengthReadsToTheEndOfTheFile) {
  const Bytes audio = audioBytes(9000);
  // A data length of 0 and one of 0xFFFFFFFF are both taken as unknown.
  for (uint32_t field : {0u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(field);
    std::string p = file("open.wav", monoWav(audio, {}, field, true));
    RecordingMuxer m;
    m.init(1, 4096);
    test_support::LogCapture log;
    RecordingMuxer::Stream s = readWhole(m, p);
    // The opened event's value is the data length, which is INT64_MAX when unknown. Reading then
    // stops at the end of the file, as the log line shows.
    EXPECT_EQ(m.events().front().value, INT64_MAX);
    EXPECT_EQ(s.data, audio);
    EXPECT_TRUE(log.has("sonorel_muxer", "[0] reached EOF"));
  }
}

TEST_P(MuxerTest, ADataChunkLongerThanTheFileEndsAtTheFile) {
  const Bytes audio = audioBytes(5000);
  std::string p = file("short.wav", monoWav(audio, {}, 50000, true));
  RecordingMuxer m;
  m.init(1, 4096);
  RecordingMuxer::Stream s = readWhole(m, p);
  // opened reports the declared 50000 bytes, yet only the 5000 the file holds are delivered, and
  // the stream ends once.
  EXPECT_EQ(m.events().front().value, 50000);
  EXPECT_EQ(s.data, audio);
  EXPECT_EQ(m.count("end", 0), 1u);
}

TEST_P(MuxerTest, TheNextBufferComesOnlyAfterARelease) {
  std::string p = file("a.wav", monoWav(audioBytes(20000)));
  RecordingMuxer m;
  // hold_buffers stops RecordingMuxer from releasing buffers on its own, so the test decides when
  // each buffer goes back.
  m.hold_buffers = true;
  m.init(1, 1024);
  m.read(p);
  ASSERT_TRUE(m.runUntil([&] { return m.count("buffer", 0) == 1; }));
  // Twenty passes without a release must not bring a second buffer.
  m.passes(20);
  EXPECT_EQ(m.count("buffer", 0), 1u);
  // A second release before the next buffer changes nothing.
  m.releaseBuffer(0);
  m.releaseBuffer(0);
  ASSERT_TRUE(m.runUntil([&] { return m.count("buffer", 0) == 2; }));
  m.passes(20);
  EXPECT_EQ(m.count("buffer", 0), 2u);
  // Out-of-range indices are ignored.
  m.releaseBuffer(7);
  m.resumeFileStream(7);
  m.closeFile(7);
  // An out-of-range index makes setOffset return false.
  EXPECT_FALSE(m.setOffset(7, 0));
}

TEST_P(MuxerTest, SetOffsetMovesTheStreamWithinTheAudio) {
  const Bytes audio = audioBytes(20000);
  std::string p = file("a.wav", monoWav(audio, scotChunk(10)));  // mark: 160 bytes
  RecordingMuxer m;
  m.hold_buffers = true;
  m.init(1, 1024);
  m.read(p);
  ASSERT_TRUE(m.runUntil([&] { return m.count("buffer", 0) == 1; }));
  // Offsets count from the begin mark. 160 + 19840 is 20000, the end of the audio, and -161 lands
  // one byte before its start, so all three are refused. 8000 is accepted and aims at audio byte
  // 8160.
  EXPECT_FALSE(m.setOffset(0, 20000 - 160));  // at the end
  EXPECT_FALSE(m.setOffset(0, 30000));
  EXPECT_FALSE(m.setOffset(0, -161));
  EXPECT_TRUE(m.setOffset(0, 8000));
  // The read already under way is still delivered with its own position; then the new one.
  std::vector<int64> positions;
  // The predicate rescans every event on each call, so positions are deduplicated. Each call that
  // does not yet see three positions releases the held buffer, which lets the next read through.
  m.runUntil([&] {
    for (const auto& e : m.events())
      if (e.kind == "buffer" &&
          std::find(positions.begin(), positions.end(), e.value) == positions.end())
        positions.push_back(e.value);
    if (positions.size() >= 3) return true;
    m.releaseBuffer(0);
    return false;
  });
  ASSERT_GE(positions.size(), 3u);
  EXPECT_EQ(positions[0], 160);
  // The first read held the header too: the audio began at file offset 44 + 432.
  EXPECT_EQ(positions[1], 1024 - 476);
  EXPECT_EQ(positions[2], 8160);
  // The latest buffer's first byte matches audio[8160], so the data moved along with the reported
  // position.
  EXPECT_EQ(m.last_buffer->getPointer()[0], audio[8160]);
}

TEST_P(MuxerTest, AStreamAtItsEndResumesFromANewOffset) {
  const Bytes audio = audioBytes(3000);
  std::string p = file("a.wav", monoWav(audio));
  RecordingMuxer m;
  m.init(1, 4096);
  RecordingMuxer::Stream s = readWhole(m, p);
  ASSERT_TRUE(s.ended);
  // Repositioning is accepted after the end too, since 2000 lies within the 3000 audio bytes.
  ASSERT_TRUE(m.setOffset(0, 2000));
  m.resumeFileStream(0);
  ASSERT_TRUE(m.runUntil([&] { return m.count("end", 0) == 2; }));
  // The record appends, so the second pass adds the last 1000 bytes after the first 3000.
  EXPECT_EQ(m.stream(0).data.size(), 3000u + 1000u);
  EXPECT_TRUE(std::equal(audio.begin() + 2000, audio.end(), m.stream(0).data.begin() + 3000));
}

TEST_P(MuxerTest, FilesNotToReadAreRejectedAndClosed) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The cut-short file declares 100 bytes of RIFF but stops after 20, where the fmt body should
  // begin.
  const Case cases[] = {
      {"not a wave file", Bytes(300, 0xFF)},
      {"header cut short", concat({bytesOf("RIFF"), le32(100), bytesOf("WAVEfmt "), le32(16)})},
      {"empty", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string p = file("bad.bin", c.bytes);
    RecordingMuxer m;
    m.init(1, 4096);
    m.read(p);
    // Rejection closes the stream asynchronously, so the test waits for closed.
    ASSERT_TRUE(m.runUntil([&] { return m.stream(0).closed; }));
    EXPECT_EQ(m.count("rejected", 0), 1u);
    EXPECT_EQ(m.count("opened", 0), 0u);
    // The context is free again.
    m.read(file("good.wav", monoWav(audioBytes(100))));
    ASSERT_TRUE(m.runUntil([&] { return m.stream(0).ended; }));
    EXPECT_EQ(m.stream(0).data, audioBytes(100));
  }
  RecordingMuxer m;
  m.init(1, 4096);
  // A missing file fails inside read itself, before any context event.
  EXPECT_THROW(m.read(path("missing.wav")), ccxx::IOException);
  EXPECT_TRUE(m.events().empty());
}

TEST_P(MuxerTest, AClosedContextIsReusedFromTheStart) {
  RecordingMuxer m;
  m.init(1, 4096);
  // The first file's last read is shortened to its few remaining bytes; the second file's header
  // is longer than that and must still be read whole.
  const Bytes first = audioBytes(4100, 1);
  const Bytes second = audioBytes(5000, 2);
  // The first file is 44 + 4100 = 4144 bytes, so after one 4096-byte read only 48 bytes remain.
  // The second file's header is 44 + 608 = 652 bytes, well above 48.
  readWhole(m, file("1.wav", monoWav(first)));
  EXPECT_EQ(m.stream(0).data, first);
  m.closeFile(0);
  ASSERT_TRUE(m.runUntil([&] { return m.stream(0).closed; }));
  RecordingMuxer::Stream s =
      readWhole(m, file("2.wav", monoWav(second, chunk("LIST", Bytes(600, 1)))));
  EXPECT_EQ(s.data, second);
  // The last event is the end, so nothing was delivered after the second file's audio.
  EXPECT_EQ(m.events()[m.events().size() - 1].kind, "end");
}

TEST_P(MuxerTest, WritesFullBuffersOnBufferBoundariesAndCompletesTheHeader) {
  const AudioFormat format(ENCODING_PCM16, 2, 44100, 16);
  const Bytes audio = audioBytes(20000, 3);
  RecordingMuxer m;
  m.init(1, 4096);
  std::string p = path("out.wav");
  // write receives all the audio up front. The test waits for closed, when the header has been
  // completed.
  m.write(p, FILE_TYPE_RIFF, format, audio);
  ASSERT_TRUE(m.runUntil([&] { return m.stream(0).closed; }));
  EXPECT_TRUE(m.errors.empty());
  Bytes written = test_support::readBytes(p);
  ASSERT_GT(written.size(), audio.size());
  // The header is whatever precedes the audio, so its size is derived here rather than fixed.
  const size_t header = written.size() - audio.size();
  // The first buffer fills the file up to offset 4096, every later one 4096 bytes.
  const std::vector<size_t>& limits = m.stream(0).limits;
  ASSERT_GE(limits.size(), 3u);
  // The first buffer is shortened so that later writes start on 4096-byte file boundaries. A
  // 44-byte header, for example, would give 4052.
  EXPECT_EQ(limits[0], 4096 - header % 4096);
  for (size_t i = 1; i < limits.size(); ++i) EXPECT_EQ(limits[i], 4096u);
  EXPECT_TRUE(std::equal(audio.begin(), audio.end(), written.begin() + static_cast<long>(header)));

  // Our own reading gets the same audio and format back.
  RecordingMuxer r;
  r.init(1, 4096);
  RecordingMuxer::Stream s = readWhole(r, p);
  EXPECT_EQ(s.format, format);
  // Reading back reports 20000 bytes of data, so the header's data length was filled in by the
  // close.
  EXPECT_EQ(r.events().front().value, 20000);
  EXPECT_EQ(s.data, audio);
}

TEST_P(MuxerTest, WhatTheBufferHoldsWhenTheStreamIsClosedIsWritten) {
  const AudioFormat format(ENCODING_PCM16, 1, 8000, 16);
  RecordingMuxer m;
  m.hold_buffers = true;
  m.init(1, 4096);
  std::string p = path("out.wav");
  // With empty audio, bytes reach the file only through the held buffer.
  m.write(p, FILE_TYPE_RIFF, format, {});
  ASSERT_TRUE(m.runUntil([&] { return m.count("buffer", 0) == 1; }));
  const Bytes audio = audioBytes(100);
  // 100 bytes fall far short of 4096. Closing right after the release must still write them.
  m.last_buffer->put(audio.data(), audio.size());
  m.releaseBuffer(0);
  m.closeFile(0);
  ASSERT_TRUE(m.runUntil([&] { return m.stream(0).closed; }));
  RecordingMuxer r;
  r.init(1, 4096);
  EXPECT_EQ(readWhole(r, p).data, audio);
}

TEST_P(MuxerTest, AHeaderThatCannotFitTheBuffersFailsBeforeAnyFileIsTouched) {
  const AudioFormat format(ENCODING_PCM16, 2, 44100, 16);
  RecordingMuxer m;
  // A 512-byte buffer cannot hold the header this format needs, so the fresh file must not appear
  // and the existing one must keep its bytes.
  m.init(2, 512);
  std::string fresh = path("new.wav");
  std::string existing = file("old.wav", monoWav(audioBytes(64)));
  EXPECT_THROW(m.write(fresh, FILE_TYPE_RIFF, format, {}), ccxx::IOException);
  EXPECT_FALSE(ccxx::File::exists(fresh.c_str()));
  EXPECT_THROW(m.write(existing, FILE_TYPE_RIFF, format, {}), ccxx::IOException);
  EXPECT_EQ(test_support::readBytes(existing), monoWav(audioBytes(64)));
  // Types without a handler, and formats a header cannot describe, fail the same way.
  EXPECT_THROW(m.write(fresh, FILE_TYPE_UNKNOWN, format, {}), ccxx::IOException);
  // Types whose handlers write no header at all.
  for (FileType placeholder : {FILE_TYPE_DAF, FILE_TYPE_MPEG1, FILE_TYPE_WMA}) {
    try {
      m.write(fresh, placeholder, format, {});
      ADD_FAILURE() << "type " << placeholder << " was written";
    } catch (const ccxx::IOException& e) {
      // The message states why the type is refused.
      EXPECT_NE(std::string(e.what()).find("its handler produces no header"), std::string::npos);
    }
  }
  EXPECT_FALSE(ccxx::File::exists(fresh.c_str()));
  RecordingMuxer big;
  big.init(1, 4096);
  // Here the buffers are large, so the refusal rests on the LINEAR5 format alone.
  EXPECT_THROW(big.write(fresh, FILE_TYPE_RIFF, AudioFormat(ENCODING_LINEAR5, 1, 8000, 8), {}),
               ccxx::IOException);
  EXPECT_FALSE(ccxx::File::exists(fresh.c_str()));
  // No context was taken.
  m.passes(3);
  // No events after three passes means none of the failed writes took a context.
  EXPECT_TRUE(m.events().empty());
}

TEST_P(MuxerTest, ManyStreamsAtOnceAndNoMoreThanTheContexts) {
  RecordingMuxer m;
  m.init(4, 2048);
  std::vector<Bytes> audio;
  for (unsigned i = 0; i < 4; ++i) {
    // Sizes 7000, 8111, 9222 and 10333 with seeds 0 to 3 make each file's audio distinct, so a
    // mix-up between streams shows.
    audio.push_back(audioBytes(7000 + i * 1111, i));
    m.read(file("f" + std::to_string(i) + ".wav", monoWav(audio.back())));
  }
  // A fifth read finds all four contexts busy and throws.
  EXPECT_THROW(m.read(file("x.wav", monoWav(audioBytes(10)))), ccxx::IOException);
  ASSERT_TRUE(m.runUntil([&] {
    for (uint32 i = 0; i < 4; ++i)
      if (!m.stream(i).ended) return false;
    return true;
  }));
  // Each record matches its own file, so interleaved reads never cross streams.
  for (uint32 i = 0; i < 4; ++i) EXPECT_EQ(m.stream(i).data, audio[i]) << i;
}

// Linux runs the tests on both of its mechanisms; Windows on its overlapped transfers.
#if defined(_WIN32)
const AsyncIOTask::Mechanism MECHANISMS[] = {AsyncIOTask::MECHANISM_OVERLAPPED};
#else
// SetUp fails any test whose mechanism here cannot be selected.
const AsyncIOTask::Mechanism MECHANISMS[] = {AsyncIOTask::MECHANISM_IO_URING,
                                             AsyncIOTask::MECHANISM_POSIX_AIO};
#endif

// The generator names each instance after its mechanism. The default branch covers overlapped
// transfers, the only other value MECHANISMS holds.
INSTANTIATE_TEST_SUITE_P(Mechanisms, MuxerTest, ::testing::ValuesIn(MECHANISMS),
                         [](const ::testing::TestParamInfo<AsyncIOTask::Mechanism>& info) {
                           switch (info.param) {
                             case AsyncIOTask::MECHANISM_IO_URING:
                               return std::string("IoUring");
                             case AsyncIOTask::MECHANISM_POSIX_AIO:
                               return std::string("PosixAio");
                             default:
                               return std::string("Overlapped");
                           }
                         });

}  // namespace
}  // namespace sonorel
