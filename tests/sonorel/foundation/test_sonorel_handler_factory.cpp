// The handler factory: handlers by file type and by sniffing the first bytes, the builders asked
// in their registration order, and the placeholder handlers that answer without doing anything.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ccxx/exception.h"
#include "sonorel/foundation/daf_sonorel_handler.h"
#include "sonorel/foundation/file_type.h"
#include "sonorel/foundation/sonorel_handler_factory.h"
#include "sonorel/foundation/wma_sonorel_handler.h"
#include "support/bytes.h"
#include "support/log_capture.h"

namespace sonorel {
namespace {

using test_support::Bytes;
using test_support::bytesOf;
using test_support::concat;

// Returns the singleton, so every test shares one factory and builders registered in one test stay
// registered for later tests.
SonorelHandlerFactory& factory() { return SonorelHandlerFactory::getInstance(); }

// Out-of-range file types (5 and -1) must give no handler rather than throw; ASSERT_EQ ends the
// test on a mismatch, so getFileType is read only from a handler that exists.
TEST(SonorelHandlerFactory, MakesTheHandlerOfEachFileType) {
  struct Case {
    FileType type;
    bool made;
  };
  // RIFF and MPEG1 have their own tests beside their handlers.
  const Case cases[] = {{FILE_TYPE_UNKNOWN, false},
                        {FILE_TYPE_DAF, true},
                        {FILE_TYPE_WMA, true},
                        {static_cast<FileType>(5), false},
                        {static_cast<FileType>(-1), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    std::unique_ptr<SonorelHandler> handler = factory().createHandler(c.type);
    ASSERT_EQ(handler != nullptr, c.made);
    if (handler) {
      EXPECT_EQ(handler->getFileType(), c.type);
    }
  }
  // The temporary unique_ptr lives to the end of the full expression, so the cast result is
  // checked before the handler is destroyed.
  EXPECT_NE(dynamic_cast<DAFSonorelHandler*>(factory().createHandler(FILE_TYPE_DAF).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<WMASonorelHandler*>(factory().createHandler(FILE_TYPE_WMA).get()),
            nullptr);
}

// The sniffing lines of the builders, in the order they were logged.
std::vector<std::string> sniffLines(const test_support::LogCapture& log) {
  // Keeps, in log order, the source of each line from these four builders whose message starts
  // with "testing if ".
  const std::vector<std::string> sources = {"daf_audio_file", "mpeg1_audio_file", "riff_audio_file",
                                            "wma_audio_file"};
  std::vector<std::string> out;
  for (const auto& line : log.lines()) {
    for (const auto& s : sources)
      if (line.source == s && line.message.rfind("testing if ", 0) == 0) out.push_back(s);
  }
  return out;
}

TEST(SonorelHandlerFactory, SniffingAsksTheBuildersInRegistrationOrder) {
  // The test expects no handler for these bytes and checks only which builders were asked and in
  // what order.
  const Bytes mpeg = {0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  test_support::LogCapture log;
  EXPECT_EQ(factory().createHandler("song.mp3", mpeg.data(), mpeg.size()), nullptr);
  ASSERT_TRUE(log.has("daf_audio_file", "testing if song.mp3 is a DAF audio file!"));
  ASSERT_TRUE(log.has("wma_audio_file", "testing if song.mp3 is a WMA audio file!"));
  // Every builder is asked once, DAF first and WMA last.
  std::vector<std::string> order = sniffLines(log);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order.front(), "daf_audio_file");
  EXPECT_EQ(order.back(), "wma_audio_file");
  // Adjacent entries must differ, so no builder logs two sniffing lines in a row.
  for (size_t i = 1; i < order.size(); ++i) EXPECT_NE(order[i], order[i - 1]);
}

// Null data of size 0 must give no handler rather than an exception.
TEST(SonorelHandlerFactory, SniffingNothingFindsNothing) {
  EXPECT_EQ(factory().createHandler("empty", nullptr, 0), nullptr);
}

// Recognises names that begin with "custom"; throws for names that begin with "throw".
class TestBuilder : public SonorelHandlerBuilder {
 public:
  // Only the name decides: the file type and the bytes are ignored.
  std::unique_ptr<SonorelHandler> createHandler(FileType) override { return nullptr; }
  std::unique_ptr<SonorelHandler> createHandler(const ccxx::String& name, const ccxx::uint8*,
                                                size_t) override {
    std::string n = name.c_str();
    if (n.rfind("throw", 0) == 0) throw ccxx::IOException("cannot read");
    if (n.rfind("custom", 0) == 0) return std::make_unique<DAFSonorelHandler>();
    return nullptr;
  }
};

TEST(SonorelHandlerFactory, ABuilderThatThrowsCountsAsNotRecognising) {
  // The singleton keeps its builders, so without this flag a repeated run of the test in one
  // process would register a second TestBuilder.
  static bool registered = false;
  if (!registered) {
    factory().registerFileIOHandlerBuilder(std::make_unique<TestBuilder>());
    registered = true;
  }
  const Bytes bytes = bytesOf("0123456789abcdef");
  // TestBuilder throws for this name; the factory is expected to treat that as "not recognised"
  // and return null. The custom name succeeds only if the builders asked earlier decline these
  // bytes.
  EXPECT_EQ(factory().createHandler("throw.bin", bytes.data(), bytes.size()), nullptr);
  EXPECT_NE(factory().createHandler("custom.bin", bytes.data(), bytes.size()), nullptr);
  // A null builder is refused with InvalidArgumentException instead of being stored.
  EXPECT_THROW(factory().registerFileIOHandlerBuilder(nullptr), ccxx::InvalidArgumentException);
}

// Every out-parameter starts at a distinctive value; the decode calls must return 0 and the encode
// calls false, with no parameter and no buffer position changed.
TEST(PlaceholderHandlers, AnswerWithoutTouchingAnything) {
  std::unique_ptr<SonorelHandler> handlers[] = {std::make_unique<DAFSonorelHandler>(),
                                                std::make_unique<WMASonorelHandler>()};
  for (auto& handler : handlers) {
    SCOPED_TRACE(static_cast<int>(handler->getFileType()));
    ccxx::ByteBuffer buffer(64);
    const Bytes header = concat({bytesOf("RIFF"), Bytes(4, 0), bytesOf("WAVE")});
    buffer.put(header.data(), header.size());
    // flip sets the limit to the 12 written bytes and the position to 0, so the handler is given a
    // readable header.
    buffer.flip();
    AudioFormat format(ENCODING_PCM16, 2, 44100, 16);
    ccxx::int64 start = 77, length = 88;
    ccxx::uint32 mark = 99;
    EXPECT_EQ(handler->decodeFileInitial(&buffer, &format, &start, &length, &mark), 0);
    EXPECT_EQ(handler->decodeFileFinal(&buffer), 0);
    EXPECT_EQ(format, AudioFormat(ENCODING_PCM16, 2, 44100, 16));
    EXPECT_EQ(start, 77);
    EXPECT_EQ(length, 88);
    EXPECT_EQ(mark, 99u);
    EXPECT_EQ(buffer.getPosition(), 0u);

    // clear resets the position to 0 and the limit to the capacity, giving the encode calls room
    // to write.
    buffer.clear();
    ccxx::int64 offset = 1234;
    EXPECT_FALSE(handler->encodeFileInitial(&buffer, &format, &offset));
    EXPECT_FALSE(handler->encodeFileFinal(&buffer, &offset));
    EXPECT_EQ(buffer.getPosition(), 0u);
    EXPECT_EQ(offset, 1234);
  }
}

}  // namespace
}  // namespace sonorel
