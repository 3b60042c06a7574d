// MPEG1SonorelHandler and its builder: made for FILE_TYPE_MPEG1 only, never claiming a file by
// its content, answering the handler operations without touching anything, and registered with
// the factory between the DAF and the RIFF builders.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sonorel/foundation/file_type.h"
#include "sonorel/foundation/sonorel_handler_factory.h"
#include "sonorel/mpeg/mpeg1_sonorel_handler.h"
#include "sonorel/mpeg/mpeg1_sonorel_handler_builder.h"
#include "support/log_capture.h"

namespace sonorel {
namespace {

// A valid MPEG-1 Layer III frame header followed by two frames' worth of bytes.
std::vector<ccxx::uint8> mpegBytes() {
  // 1000 zero bytes with a header at offset 0 and at offset 417. This header is 128 kbit/s at
  // 44100 Hz with no padding, so a Layer III frame is 144 * 128000 / 44100 = 417 bytes, and the
  // second header starts where the first frame ends.
  std::vector<ccxx::uint8> bytes(1000, 0);
  const ccxx::uint8 header[] = {0xFF, 0xFB, 0x90, 0x64};
  std::copy(std::begin(header), std::end(header), bytes.begin());
  std::copy(std::begin(header), std::end(header), bytes.begin() + 417);
  return bytes;
}

// Only FILE_TYPE_MPEG1 gets a handler. Creation from content returns null even for valid frames,
// but it still logs that it tested the file.
TEST(MPEG1SonorelHandler, BuilderMakesHandlersForItsTypeOnly) {
  MPEG1SonorelHandlerBuilder builder;
  std::unique_ptr<SonorelHandler> handler = builder.createHandler(FILE_TYPE_MPEG1);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->getFileType(), FILE_TYPE_MPEG1);
  for (FileType other : {FILE_TYPE_UNKNOWN, FILE_TYPE_RIFF, FILE_TYPE_DAF, FILE_TYPE_WMA})
    EXPECT_EQ(builder.createHandler(other), nullptr) << other;

  std::vector<ccxx::uint8> bytes = mpegBytes();
  test_support::LogCapture log;
  EXPECT_EQ(builder.createHandler(ccxx::String("song.mp3"), bytes.data(), bytes.size()), nullptr);
  EXPECT_TRUE(log.has("mpeg1_audio_file", "testing if song.mp3 is an MPEG1 audio file!"));
}

// The outputs start at distinct values, so any write by the handler would show. The decode calls
// return 0, the encode calls return false, and nothing changes.
TEST(MPEG1SonorelHandler, OperationsLeaveEverythingUntouched) {
  MPEG1SonorelHandler handler;
  ccxx::ByteBuffer buffer(64);
  AudioFormat format(ENCODING_PCM16, 2, 44100, 16, 0);
  ccxx::int64 start = 7;
  ccxx::int64 length = 9;
  ccxx::uint32 mark = 11;
  EXPECT_EQ(handler.decodeFileInitial(&buffer, &format, &start, &length, &mark), 0);
  EXPECT_EQ(handler.decodeFileFinal(&buffer), 0);
  ccxx::int64 offset = 13;
  EXPECT_FALSE(handler.encodeFileInitial(&buffer, &format, &offset));
  EXPECT_FALSE(handler.encodeFileFinal(&buffer, &offset));
  EXPECT_EQ(start, 7);
  EXPECT_EQ(length, 9);
  EXPECT_EQ(mark, 11u);
  EXPECT_EQ(offset, 13);
  EXPECT_EQ(buffer.getPosition(), 0u);
  EXPECT_EQ(format.getSampleRate(), 44100u);
}

TEST(MPEG1SonorelHandler, RegisteredBetweenDAFAndRIFF) {
  // The shared factory instance. Each builder logs a "testing if" line when asked, so the order of
  // those lines is the order in which the builders are consulted.
  SonorelHandlerFactory& factory = SonorelHandlerFactory::getInstance();
  std::unique_ptr<SonorelHandler> handler = factory.createHandler(FILE_TYPE_MPEG1);
  EXPECT_NE(dynamic_cast<MPEG1SonorelHandler*>(handler.get()), nullptr);

  std::vector<ccxx::uint8> bytes = mpegBytes();
  test_support::LogCapture log;
  // Every builder declines these bytes, so all four are asked and the result is null.
  EXPECT_EQ(factory.createHandler(ccxx::String("song.mp3"), bytes.data(), bytes.size()), nullptr);
  std::vector<std::string> order;
  for (const auto& line : log.lines())
    if (line.message.rfind("testing if ", 0) == 0) order.push_back(line.source);
  const std::vector<std::string> expected = {"daf_audio_file", "mpeg1_audio_file",
                                             "riff_audio_file", "wma_audio_file"};
  EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace sonorel
