// A short self-check of the support layer: dates, charsets, the binary coders over a buffer and a
// file, and an asynchronous read. Prints what it did; exits with 1 when something is off.
#include <cstdio>
#include <filesystem>
#include <string>

#include "ccxx/byte_buffer_data_reader.h"
#include "ccxx/byte_buffer_data_writer.h"
#include "ccxx/charset_converter.h"
#include "ccxx/date_time.h"
#include "ccxx/file.h"
#include "ccxx/hex.h"
#include "ccxx/stream_data_reader.h"
#include "ccxx/stream_data_writer.h"

using namespace ccxx;

namespace {

// Count of failed checks; main turns any nonzero count into exit status 1.
int failures = 0;

// Prints one line per check (status column, check name, detail text) and counts a failure whenever
// ok is false.
void check(bool ok, const char* what, const std::string& detail) {
  std::printf("%-6s %-28s %s\n", ok ? "ok" : "FAIL", what, detail.c_str());
  if (!ok) ++failures;
}

void checkDates() {
  // With zero-padded fields the expected text is 2009/05/12 10:11:12, and parsing that text must
  // give back the same DateTime.
  DateTime dt(2009, 5, 12, 10, 11, 12);
  DateTimeFormat cart("%0Y/%0m/%0d %0H:%0M:%0S");
  String text = cart.format(dt);
  check(text == "2009/05/12 10:11:12" && cart.parse(text) == dt, "date format and parse",
        text.str() + " = " + std::to_string(dt.getTime()) + " ms");
  check(DateTime().toString() == "1970-01-01 00:00:00", "time value 0",
        DateTime().toString().str());
  check(DateTime::now().isValid(), "now", DateTime::now().toString().str());
  // 90250 ms is 1 minute, 30 seconds and 250 ms, so the expected text is 00:01:30.250.
  check(TimeSpan(90250).toString() == "00:01:30.250", "time span",
        TimeSpan(90250).toString().str());
}

void checkCharsets() {
  // The text holds two bytes above 0x7F, so the round trip through UTF-8 and UCS-2 must carry them
  // back byte for byte.
  const char latin1[] = "Caf\xE9 \xC0 la carte";
  CharsetConverter to_utf8("ISO-8859-1", "UTF-8");
  // sizeof counts the terminating zero, so 1 is taken off to convert only the text.
  String utf8 = to_utf8.convertToString(latin1, sizeof(latin1) - 1);
  CharsetConverter to_ucs2("UTF-8", "UCS-2");
  Blob ucs2 = to_ucs2.convert(utf8);
  CharsetConverter back("UCS-2", "ISO-8859-1");
  check(back.convertToString(ucs2) == latin1, "charset conversion",
        "ISO-8859-1 -> UTF-8 " + Hex::encode(utf8.data(), 5).str() + "... -> UCS-2 (" +
            std::to_string(ucs2.getLength()) + " bytes) -> back");
}

// A RIFF-like header with a length patched after its body, written and read back.
void writeChunk(DataWriter& w) {
  // The uint32 zero holds the place of the body length at offset 4 until the body's size is known.
  w << SetEndianness(ENDIAN_LITTLE) << SetLength(4) << String("RIFF") << uint32(0)
    << String("WAVE");
  // Inside the pushed context getOffset counts from the body's first byte: 2 + 8 + 8 (the 8-byte
  // padded "scot" field) gives 18.
  w.pushContext();
  w << int16(-12345) << int64(-5000000000LL) << SetLength(8) << SetStringPadding(true)
    << String("scot");
  int64 body = w.getOffset();
  w.popContext();
  // After the pop, offsets are relative to the outer start again: 4 + 4 + 4 + 18 = 30, where
  // writing resumes.
  int64 end = w.getOffset();
  // Rewinds over the placeholder to patch in 18, then setOffset(end) returns to 30 so nothing
  // follows the patch.
  w.setOffset(4);
  w << uint32(static_cast<uint32>(body));
  w.setOffset(end);
  w.flush();
}

bool readChunk(DataReader& r) {
  String riff, wave, scot;
  uint32 length;
  int16 a;
  int64 b;
  // The length just read becomes the body context's limit, so a remaining count of 0 afterwards
  // proves exactly 18 body bytes were consumed.
  r >> SetEndianness(ENDIAN_LITTLE) >> SetLength(4) >> riff >> length >> wave;
  r.pushContext();
  r >> SetLimit(length) >> a >> b >> SetLength(8) >> SetStringPadding(true) >> scot;
  // Taken before popContext, because after the pop the remaining count refers to the outer
  // context.
  bool at_end = r.getRemaining() == 0;
  r.popContext();
  return at_end && riff == "RIFF" && wave == "WAVE" && length == 18 && a == -12345 &&
         b == -5000000000LL && scot == "scot";
}

void checkCoders() {
  // 64 bytes leaves room for the 30-byte chunk.
  ByteBuffer buffer(64);
  {
    ByteBufferDataWriter w(buffer);
    writeChunk(w);
  }
  // The writer's block has ended before flip, which makes the written bytes the range the reader
  // sees.
  buffer.flip();
  ByteBufferDataReader br(buffer);
  check(readChunk(br), "byte buffer coders",
        "chunk with a patched length, " + std::to_string(buffer.getLimit()) + " bytes");

  String path((std::filesystem::temp_directory_path() / "ccxx-selfcheck.tmp").string());
  try {
    File f(path);
    // Truncating keeps a leftover file from an earlier run from adding bytes after the chunk.
    f.open(IO_READ_WRITE, FO_CREATE_OR_TRUNCATE, Permissions::USER_READ_WRITE);
    {
      StreamDataWriter w(f);
      writeChunk(w);
    }
    // A reader starts where the stream stands.
    f.seek(0);
    StreamDataReader r(f);
    check(readChunk(r), "file stream coders",
          "the same chunk in a file, " + std::to_string(f.getSize()) + " bytes");
    AsyncIOTask task;
    uint8 head[4] = {};
    // Reads the first 4 bytes at offset 0 into head, with completion reported through task.
    f.read(head, sizeof(head), 0, task);
    // Busy-waits with no timeout until the task reports completion.
    while (!task.isCompleted()) {
    }
    size_t n = task.getBytesTransferred();
    const char* mechanism = "the synchronous file API";
    // The mechanism only picks the name printed in the detail text.
    switch (AsyncIOTask::getMechanism()) {
      case AsyncIOTask::MECHANISM_IO_URING:
        mechanism = "io_uring";
        break;
      case AsyncIOTask::MECHANISM_POSIX_AIO:
        mechanism = "POSIX AIO";
        break;
      case AsyncIOTask::MECHANISM_OVERLAPPED:
        mechanism = "overlapped I/O";
        break;
      default:
        break;
    }
    check(n == 4 && std::string(reinterpret_cast<char*>(head), 4) == "RIFF", "asynchronous read",
          std::string("4 bytes at offset 0 via ") + mechanism);
    f.close();
    File::remove(path);
  } catch (const Exception& e) {
    check(false, "file stream coders", e.what());
    try {
      if (File::exists(path)) File::remove(path);
    } catch (const Exception&) {
    }
  }
}

}  // namespace

int main() {
  std::printf("ccxx self-check\n");
  try {
    checkDates();
    checkCharsets();
    checkCoders();
  } catch (const Exception& e) {
    // An exception escaping a check group skips the remaining groups and counts as a single
    // failure.
    check(false, "unexpected exception", e.what());
  }
  std::printf("%s\n", failures == 0 ? "all checks passed" : "SOME CHECKS FAILED");
  return failures == 0 ? 0 : 1;
}
