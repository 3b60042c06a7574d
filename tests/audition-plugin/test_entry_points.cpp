// The 17 entry points called directly, as the host calls them: refused and accepted input, the
// special-data lists, the output file's chunks, the rename, and null handles.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "audition_plugin.h"
#include "broadcast/reference_clock.h"
#include "ccxx/shared_ptr.h"
#include "field_mapping.h"
#include "filter_host.h"
#include "flt_test_support.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

using namespace flt_test;
using flt_host::FilterHost;
using sonorel::CartChunk;
using sonorel::ScottChunk;
using test_support::LogCapture;

namespace {

// Each test gets its own temporary folder and helpers that drive the entry points the way the host
// does: UTF-16 paths, out-parameters filled by the call, and handles where 0 means refused.
class EntryPointTest : public ::testing::Test {
 protected:
  // The folder holds every input and output file. save() lists all of its entries, so any file a
  // test leaves here appears in the names that save() returns.
  test_support::TempFolder folder_{"flt_entry"};

  // The file is written under the given name in the test folder and its full path is returned.
  // Loops reuse one name for each case, so each case overwrites the file from the case before.
  std::string put(const std::string& name, const Bytes& bytes) {
    std::string path = folder_.file(name);
    test_support::writeBytes(path, bytes);
    return path;
  }
  // Callers pass path16(...).data() straight into an entry point. The temporary vector lives until
  // the end of that full expression, so the pointer stays valid for the whole call.
  static std::vector<FltChar16> path16(const std::string& path) {
    return FilterHost::utf16Path(path);
  }
  // Any out-parameter the caller leaves null points at a local instead, so the entry point always
  // has somewhere to write. The transfer size it reports is thrown away, and a return of 0 means
  // the file was refused.
  static FltHandle openInput(const std::string& path, uint32_t* rate = nullptr,
                             uint16_t* bits = nullptr, uint16_t* channels = nullptr) {
    uint32_t r = 0, transfer = 0;
    uint16_t b = 0, c = 0;
    return OpenFilterInput(path16(path).data(), rate ? rate : &r, bits ? bits : &b,
                           channels ? channels : &c, nullptr, &transfer);
  }
  // The types of the records the host receives, and their bodies.
  static std::vector<std::pair<std::string, Bytes>> records(FltHandle file) {
    // One 8192-byte buffer is reused for every record, so each body is copied out, dwSize bytes of
    // it, before the next call overwrites it. dwSizeIn tells the plug-in how much room it has, and
    // the memset starts the host-side fields at zero.
    std::vector<std::pair<std::string, Bytes>> out;
    std::vector<std::uint8_t> buffer(8192);
    SpecialDataRecord record;
    std::memset(&record, 0, sizeof record);
    record.data = buffer.data();
    record.dwSizeIn = static_cast<uint32_t>(buffer.size());
    // The walk goes on only while the call returns 1, so both 0 (no more records) and -1 (a record
    // too big for the buffer) end the list.
    for (int32_t more = FilterGetFirstSpecialData(file, &record); more == 1;
         more = FilterGetNextSpecialData(file, &record))
      out.emplace_back(std::string(record.type),
                       Bytes(buffer.begin(), buffer.begin() + record.dwSize));
    return out;
  }
  // Saves one second of 16-bit stereo at 44.1 kHz with these records; returns the folder's files.
  std::vector<std::string> save(const std::string& name,
                                const std::vector<std::pair<std::string, Bytes>>& specials) {
    // The output is opened as 44100 Hz, 16-bit, 2 channels, and 16384 is expected back as the
    // transfer size. Records are written before any samples.
    uint32_t transfer = 0;
    FltHandle out =
        OpenFilterOutput(path16(folder_.file(name)).data(), 44100, 16, 2, 8000, &transfer, 0);
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros can only be used in
    // functions that return void.
    EXPECT_NE(out, 0u);
    EXPECT_EQ(transfer, 16384u);
    for (const auto& s : specials)
      EXPECT_EQ(FilterWriteSpecialData(out, "WAVE", s.first.c_str(), s.second.data(),
                                       static_cast<uint32_t>(s.second.size())),
                1u);
    // The 8000 bytes are written as 3000 and then 5000, so that tests reading the data chunk back
    // also check that a second write follows on from the first.
    Bytes samples = audio(8000);
    EXPECT_EQ(WriteFilterOutput(out, samples.data(), 3000), 3000u);
    EXPECT_EQ(WriteFilterOutput(out, samples.data() + 3000, 5000), 5000u);
    // The rename, if any, has happened by the time CloseFilterOutput returns, because the
    // directory listing below already shows the new name.
    CloseFilterOutput(out);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
      names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to make the comparisons
    // stable.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The category and cut decide the name the saved file is renamed to. body() yields the bytes
  // exchanged as a record, while fileChunk() below yields a chunk for placing inside a file.
  static Bytes cartBody(const std::string& category, const std::string& cut) {
    CartChunk cart;
    cart.setCategory(ccxx::String(category));
    cart.setCut(ccxx::String(cut));
    cart.setTitle(ccxx::String("Song"));
    cart.setAirStartDate(ccxx::DateTime(2020, 1, 1));
    cart.setAirEndDate(ccxx::DateTime(2030, 1, 1));
    return body(cart);
  }
  // The trigger value 100 × 5461325 is the one the mapping tests pair with the category "MUS".
  static Bytes scotChunk(const std::string& title) {
    ScottChunk scot;
    scot.setTitle(ccxx::String(title));
    scot.setAudioStartTime(500);
    scot.setTriggerTime(sonorel::flt::CATEGORY_TRIGGER, 100 * 5461325u);
    return fileChunk(scot);
  }
};

TEST_F(EntryPointTest, QueryRecord) {
  CoolQueryRecord query;
  // Filling with 0xCC makes any byte the call leaves unwritten show up in the checks, instead of
  // happening to read as zero.
  std::memset(&query, 0xCC, sizeof query);
  EXPECT_EQ(QueryCoolFilter(&query), 2000);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&query);
  EXPECT_EQ(query.name[0], 'O');
  EXPECT_EQ(query.name[5], 'l');
  EXPECT_EQ(query.name[6], 0);
  EXPECT_NE(query.notice[0], 0);
  // Of the 13 capability words, only indices 3, 5 and 8 must be 0xFFFF; every other word must be
  // zero.
  for (unsigned w = 0; w < 13; ++w)
    EXPECT_EQ(query.capabilities[w], (w == 3 || w == 5 || w == 8) ? 0xFFFF : 0) << w;
  // These fields are read as raw little-endian words at fixed offsets within the first 276 bytes
  // of the record.
  EXPECT_EQ(le32At(Bytes(bytes, bytes + 276), 236), 0x5Fu);
  EXPECT_EQ(query.extension[0], 'W');
  EXPECT_EQ(query.extension[2], 'V');
  EXPECT_EQ(query.extension[3], 0);
  // This is the same 16384 that OpenFilterOutput reports as its transfer size in save().
  EXPECT_EQ(le32At(Bytes(bytes, bytes + 276), 248), 16384u);
  // The tail of the record and byte 234 must be zeroed by the call; otherwise the 0xCC fill would
  // remain.
  for (size_t i = 252; i < 276; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(bytes[234], 0);
}

TEST_F(EntryPointTest, UnderstandsRiffWaveOnly) {
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t result;
  };
  // Only the first 12 bytes are judged: "RIFF", any length, then "WAVE". A length of 0xFFFFFFFF is
  // still accepted, "AVI " is refused, and a 4-byte file is too short to check.
  const Case cases[] = {
      {"wave", wave({fmtChunk()}), 1},
      {"length ignored", concat({bytesOf("RIFF"), le32(0xFFFFFFFF), bytesOf("WAVE")}), 1},
      {"avi", concat({bytesOf("RIFF"), le32(4), bytesOf("AVI ")}), 0},
      {"short", bytesOf("RIFF"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FilterUnderstandsFormat(path16(put("u.wav", c.bytes)).data()), c.result);
  }
  // For a file that does not exist, the answer is 0, the read failure is logged at level 8, and
  // the "No" answer is logged at level 2 under the audition_plugin logger.
  LogCapture log;
  EXPECT_EQ(FilterUnderstandsFormat(path16(folder_.file("missing.wav")).data()), 0);
  EXPECT_TRUE(log.contains(8, "Failed to read file: "));
  EXPECT_TRUE(log.has(2, "audition_plugin", "Understands Format(No)"));
}

TEST_F(EntryPointTest, DataChunkMustBeLongerThan4000Bytes) {
  struct Case {
    std::size_t data;
    bool accepted;
  };
  // The limit is strict: 4000 data bytes are refused and 4001 accepted. A file with no data chunk
  // counts as 0 bytes and is refused too.
  for (Case c : {Case{4000, false}, Case{4001, true}, Case{0, false}}) {
    SCOPED_TRACE(c.data);
    Bytes file =
        c.data == 0 ? wave({fmtChunk()}) : wave({fmtChunk(), chunk("data", audio(c.data))});
    LogCapture log;
    FltHandle h = openInput(put("d.wav", file));
    EXPECT_EQ(h != 0, c.accepted);
    if (!c.accepted) {
      // Every refusal logs "Data Chunk too small(" at level 1.
      EXPECT_TRUE(log.contains(1, "Data Chunk too small("));
    }
    if (h == 0) continue;
    // The reported file size is the data chunk's byte count.
    EXPECT_EQ(FilterGetFileSize(h), c.data);
    // The buffer has 100 bytes of spare room, so a read past the data would raise total above
    // c.data. With 4001 bytes, the loop reads 1000 four times, then 1, then 0.
    Bytes read(c.data + 100);
    uint32_t total = 0;
    for (uint32_t n; (n = ReadFilterInput(h, read.data() + total, 1000)) != 0;) total += n;
    EXPECT_EQ(total, c.data);
    EXPECT_EQ(Bytes(read.begin(), read.begin() + total), audio(c.data));
    CloseFilterInput(h);
  }
}

TEST_F(EntryPointTest, SpecialDataListsFollowTheFile) {
  ScottChunk scot;
  scot.setTitle(ccxx::String("From scot"));
  scot.setAudioStartTime(1000);
  CartChunk cart;
  cart.setTitle(ccxx::String("From cart"));
  cart.setClient(ccxx::String("Client"));
  struct Case {
    const char* name;
    std::vector<Bytes> chunks;
    std::vector<std::string> types;
  };
  // A scot alone yields the scot followed by a cart built from it. A cart and a scot both present
  // are handed out in file order. A cart alone stays alone, and a file with neither yields an
  // empty list.
  const Case cases[] = {
      {"scot only", {fileChunk(scot)}, {"scot", "cart"}},
      {"cart before scot", {fileChunk(cart), fileChunk(scot)}, {"cart", "scot"}},
      {"cart only", {fileChunk(cart)}, {"cart"}},
      {"neither", {chunk("junk", audio(10))}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes inner = fmtChunk();
    for (const Bytes& b : c.chunks) inner = concat({inner, b});
    FltHandle h = openInput(put("l.wav", wave({inner, chunk("data", audio(5000))})));
    ASSERT_NE(h, 0u);
    auto got = records(h);
    std::vector<std::string> types;
    for (const auto& r : got) types.push_back(r.first);
    EXPECT_EQ(types, c.types);
    for (const auto& r : got) {
      if (r.first != "cart") continue;
      CartChunk received;
      chunk_test::readBody(received, r.second);
      // Whenever the file has a scot, the cart handed out takes the scot's title over its own.
      bool mapped = std::string(c.name) != "cart only";
      EXPECT_EQ(received.getTitle(), mapped ? "From scot" : "From cart");
      // Fields the scot has no value for stay the cart's.
      if (std::string(c.name) == "cart before scot") {
        EXPECT_EQ(received.getClient(), "Client");
      }
      if (mapped) {
        // Slot 0 holds the scot's audio start in samples: 1000 ms at 44100 Hz is 44100.
        EXPECT_EQ(received.getPostTimerValue(0), 44100u);
      }
    }
    // The record is filled with 0xAB so that any field the plug-in writes can be seen. An empty
    // list must return 0 from both calls and clear dwExtra and hostWord1.
    if (c.types.empty()) {
      SpecialDataRecord record;
      std::memset(&record, 0xAB, sizeof record);
      EXPECT_EQ(FilterGetFirstSpecialData(h, &record), 0);
      EXPECT_EQ(record.dwExtra, 0u);
      EXPECT_EQ(record.hostWord1, 0u);
      EXPECT_EQ(FilterGetNextSpecialData(h, &record), 0);
    }
    CloseFilterInput(h);
  }
}

TEST_F(EntryPointTest, RefusedInputLeavesTheHostValues) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Each case is refused for its own reason: a float format, no fmt chunk, a "RIFX" header, or an
  // empty file. In every case the host's values 7, 8 and 9 must come back unchanged.
  const Case cases[] = {
      {"float", wave({fmtChunk(3, 2, 44100, 32), chunk("data", audio(5000))})},
      {"no fmt", wave({chunk("data", audio(5000))})},
      {"not riff", concat({bytesOf("RIFX"), le32(4), bytesOf("WAVE")})},
      {"empty", Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t rate = 7;
    uint16_t bits = 8, channels = 9;
    EXPECT_EQ(openInput(put("r.wav", c.bytes), &rate, &bits, &channels), 0u);
    EXPECT_EQ(rate, 7u);
    EXPECT_EQ(bits, 8u);
    EXPECT_EQ(channels, 9u);
  }
  EXPECT_EQ(openInput(folder_.file("missing.wav")), 0u);
}

TEST_F(EntryPointTest, TruncatedFileStillOpens) {
  Bytes file =
      wave({fmtChunk(1, 1, 22050, 16), scotChunk("Cut short"), chunk("data", audio(8000))});
  // The 3000 bytes are cut from the end of the data, while the data chunk's header still claims
  // 8000 bytes.
  file.resize(file.size() - 3000);
  uint32_t rate = 0;
  FltHandle h = openInput(put("t.wav", file), &rate);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(rate, 22050u);
  // The size comes from the header, so it stays at 8000 even though only 5000 bytes can be read.
  EXPECT_EQ(FilterGetFileSize(h), 8000u);
  // The two records are the scot and the cart made from it, both of which come before the cut.
  EXPECT_EQ(records(h).size(), 2u);
  Bytes read(8000);
  uint32_t total = 0;
  // The loop reads 4096, then 904, then 0, for a total of 5000.
  for (uint32_t n; (n = ReadFilterInput(h, read.data() + total, 4096)) != 0;) total += n;
  EXPECT_EQ(total, 5000u);
  CloseFilterInput(h);
}

TEST_F(EntryPointTest, OutputFormatChunk) {
  struct Case {
    uint16_t channels, bits;
    uint32_t rate, byte_rate;
    uint16_t align;
  };
  // The byte rate is rate × channels × bits / 8 and the block align is channels × bits / 8. For 6
  // channels at 32 bits, the align is 6 × 4 = 24 and the byte rate is 48000 × 24 = 1152000.
  const Case cases[] = {{2, 16, 44100, 176400, 4},
                        {1, 16, 44100, 88200, 2},
                        {2, 24, 44100, 264600, 6},
                        {1, 8, 22050, 22050, 1},
                        {6, 32, 48000, 1152000, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + "x" + std::to_string(c.bits));
    std::string path = folder_.file("fmt.wav");
    uint32_t transfer = 0;
    FltHandle out =
        OpenFilterOutput(path16(path).data(), c.rate, c.bits, c.channels, 0, &transfer, 0);
    ASSERT_NE(out, 0u);
    Bytes frame(c.align);
    EXPECT_EQ(WriteFilterOutput(out, frame.data(), c.align), c.align);
    CloseFilterOutput(out);
    auto chunks = topChunks(test_support::readBytes(path));
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].first, "fmt ");
    const Bytes& fmt = chunks[0].second;
    // These are the PCM fmt fields at their fixed offsets: format tag 1, channels, rate, byte
    // rate, block align and bits.
    EXPECT_EQ(fmt[0] | (fmt[1] << 8), 1);
    EXPECT_EQ(fmt[2] | (fmt[3] << 8), c.channels);
    EXPECT_EQ(le32At(fmt, 4), c.rate);
    EXPECT_EQ(le32At(fmt, 8), c.byte_rate);
    EXPECT_EQ(fmt[12] | (fmt[13] << 8), c.align);
    EXPECT_EQ(fmt[14] | (fmt[15] << 8), c.bits);
    EXPECT_EQ(chunks[1].first, "data");
    EXPECT_EQ(chunks[1].second.size(), c.align);
  }
}

TEST_F(EntryPointTest, SavedFileHoldsTheScotMadeFromTheCart) {
  // The cart and the 10-byte bext record are both accepted. The file, however, holds only fmt, a
  // scot made from the cart, and data, and it is renamed from the cart's category and cut.
  auto names = save("take.wav", {{"cart", cartBody("MUS", "1234")}, {"bext", Bytes(10)}});
  EXPECT_EQ(names, std::vector<std::string>{"MUS1234.wav"});
  auto chunks = topChunks(test_support::readBytes(folder_.file("MUS1234.wav")));
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].first, "fmt ");
  EXPECT_EQ(chunks[1].first, "scot");
  EXPECT_EQ(chunks[2].first, "data");
  EXPECT_EQ(chunks[2].second, audio(8000));
  ScottChunk scot;
  chunk_test::readBody(scot, chunks[1].second);
  EXPECT_EQ(scot.getTitle(), "Song");
  EXPECT_EQ(scot.getCart(), "1234");
  // The scot is marked stereo because the output was opened with 2 channels.
  EXPECT_TRUE(scot.isStereo());
  EXPECT_EQ(scot.getTriggerTime(sonorel::flt::CATEGORY_TRIGGER), 5461325u * 100u);
}

TEST_F(EntryPointTest, RenameCases) {
  struct Case {
    const char* category;
    const char* cut;
    std::vector<std::string> names;
  };
  // The expected names show how short fields are padded: a short category gets a space and a short
  // cut gets "x". A category starting with "-" causes no rename.
  const Case cases[] = {
      {"MUS", "1234", {"MUS1234.wav"}},
      {"ID", "12", {"ID 12xx.wav"}},
      {"-AB", "1234", {"take.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    // The folder is emptied for each case, so a file from an earlier case cannot block or show up
    // in the next one.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
      std::filesystem::remove(entry.path());
    EXPECT_EQ(save("take.wav", {{"cart", cartBody(c.category, c.cut)}}), c.names);
  }
}

TEST_F(EntryPointTest, RenameNeverReplacesAFile) {
  // A file already holds the name that the rename would produce.
  test_support::writeBytes(folder_.file("MUS1234.wav"), bytesOf("first song"));
  LogCapture log;
  auto names = save("take.wav", {{"cart", cartBody("MUS", "1234")}});
  // The existing file keeps its content, and the saved file keeps its own name with all three
  // chunks. The decision is logged at level 4.
  EXPECT_EQ(names, (std::vector<std::string>{"MUS1234.wav", "take.wav"}));
  EXPECT_EQ(test_support::readBytes(folder_.file("MUS1234.wav")), bytesOf("first song"));
  EXPECT_EQ(topChunks(test_support::readBytes(folder_.file("take.wav"))).size(), 3u);
  EXPECT_TRUE(log.contains(4, "MUS1234.wav exists; the saved file keeps its name"));
}

TEST_F(EntryPointTest, FileWithoutCartIsNotRenamedAfterAnEarlierOne) {
  EXPECT_EQ(save("one.wav", {{"cart", cartBody("MUS", "1234")}}),
            std::vector<std::string>{"MUS1234.wav"});
  // The second save has no cart, so it must not inherit the first save's rename. Its file holds
  // only fmt and data.
  EXPECT_EQ(save("two.wav", {}), (std::vector<std::string>{"MUS1234.wav", "two.wav"}));
  EXPECT_EQ(topChunks(test_support::readBytes(folder_.file("two.wav"))).size(), 2u);
}

TEST_F(EntryPointTest, ReceivedSpecialData) {
  uint32_t transfer = 0;
  FltHandle out =
      OpenFilterOutput(path16(folder_.file("s.wav")).data(), 44100, 16, 2, 0, &transfer, 0);
  ASSERT_NE(out, 0u);
  Bytes cart = cartBody("MUS", "1");
  // The end date 2099/12/31 is logged at level 1 as replaced by 2032/12/31, which the final scot
  // carries.
  Bytes far = cartBodyWithDates(cart, "2013/04/23", "00:00:00", "2099/12/31", "23:59:59");
  const Bytes far_copy = far;
  LogCapture log;
  EXPECT_EQ(
      FilterWriteSpecialData(out, "WAVE", "cart", far.data(), static_cast<uint32_t>(far.size())),
      1u);
  EXPECT_TRUE(log.has(1, "audition_plugin", "Fixed End Date 2032/12/31"));
  EXPECT_EQ(far, far_copy);  // the host's bytes stay as they are
  // A record type is matched case-sensitively: "CART" is logged as discarded, yet the call still
  // returns 1.
  EXPECT_EQ(
      FilterWriteSpecialData(out, "WAVE", "CART", cart.data(), static_cast<uint32_t>(cart.size())),
      1u);
  EXPECT_TRUE(log.has(1, "audition_plugin", "discarded opaque chunk of type: CART"));
  // A wrong size makes the write fail: 1000 bytes as a cart, and 423 as a scot, one fewer than the
  // 424-byte scot body in RecordTooSmallForTheBody. Both return 0 and log an encoding error at
  // level 8.
  EXPECT_EQ(FilterWriteSpecialData(out, "WAVE", "cart", cart.data(), 1000), 0u);
  EXPECT_EQ(FilterWriteSpecialData(out, "WAVE", "scot", cart.data(), 423), 0u);
  EXPECT_TRUE(log.contains(8, "error encoding chunk: "));
  Bytes sample(4);
  // Four bytes are one 16-bit stereo frame.
  EXPECT_EQ(WriteFilterOutput(out, sample.data(), 4), 4u);
  CloseFilterOutput(out);
  ScottChunk scot;
  // The name comes from category "MUS" and cut "1", padded to "1xxx".
  auto chunks = topChunks(test_support::readBytes(folder_.file("MUS1xxx.wav")));
  ASSERT_EQ(chunks.size(), 3u);
  chunk_test::readBody(scot, chunks[1].second);
  EXPECT_EQ(scot.getAirEndDate().getDate(), ccxx::Date(2032, 12, 31));
}

// Returns a fixed "now", so the date that stands in for an empty start date is known in advance.
ccxx::DateTime fixedNow() { return ccxx::DateTime(2026, 5, 6, 7, 8, 9); }

// An empty start date counts as year 0 for the end-date repair, and the cart reader then takes
// the repaired two-digit year 0019 as 2019 and the reference date as the start.
TEST_F(EntryPointTest, EmptyStartDateRepairsBothEnds) {
  sonorel::ReferenceClock::setSource(&fixedNow);
  Bytes cart = cartBodyWithDates(cartBody("MUS", "9"), "", "", "2040/01/01", "10:00:00");
  auto names = save("take.wav", {{"cart", cart}});
  // The clock is reset straight after the save, before any ASSERT can return early and leave the
  // fixed source in place for later tests.
  sonorel::ReferenceClock::setSource(nullptr);
  ASSERT_EQ(names, std::vector<std::string>{"MUS9xxx.wav"});
  auto chunks = topChunks(test_support::readBytes(folder_.file("MUS9xxx.wav")));
  ASSERT_EQ(chunks.size(), 3u);
  ScottChunk scot;
  chunk_test::readBody(scot, chunks[1].second);
  EXPECT_EQ(scot.getAirStartDate().getDate(), ccxx::Date(2026, 5, 6));
  EXPECT_EQ(scot.getAirEndDate().getDate(), ccxx::Date(2019, 1, 1));
}

TEST_F(EntryPointTest, RecordTooSmallForTheBody) {
  ScottChunk scot;
  FltHandle h =
      openInput(put("b.wav", wave({fmtChunk(), fileChunk(scot), chunk("data", audio(5000))})));
  ASSERT_NE(h, 0u);
  // The 0xEE fill shows that a failed call writes nothing into the buffer.
  std::vector<std::uint8_t> buffer(1000, 0xEE);
  SpecialDataRecord record;
  std::memset(&record, 0, sizeof record);
  record.data = buffer.data();
  record.dwSizeIn = 100;
  LogCapture log;
  // With only 100 bytes of room, the first record cannot fit, so the call returns -1, writes
  // nothing, leaves dwExtra at 0 and logs at level 8.
  EXPECT_EQ(FilterGetFirstSpecialData(h, &record), -1);
  EXPECT_EQ(record.dwExtra, 0u);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(1000, 0xEE));
  EXPECT_TRUE(log.contains(8, "error encoding chunk: "));
  record.dwSizeIn = 1000;
  // Calling First again starts over, and with 1000 bytes of room the default scot's 424-byte body
  // fits.
  EXPECT_EQ(FilterGetFirstSpecialData(h, &record), 1);
  EXPECT_EQ(record.dwSize, 424u);
  CloseFilterInput(h);
}

TEST_F(EntryPointTest, NullHandles) {
  struct Case {
    const char* name;
    // std::function<long long()> holds calls with different return types. The two close calls
    // return nothing, so their lambdas return 0.
    std::function<long long()> call;
  };
  SpecialDataRecord record;
  std::memset(&record, 0, sizeof record);
  std::uint8_t bytes[4] = {0};
  char text[4] = {'x', 0, 0, 0};
  const Case cases[] = {
      {"FilterWriteSpecialData",
       [&] { return FilterWriteSpecialData(0, "WAVE", "cart", bytes, 4); }},
      {"WriteFilterOutput", [&] { return WriteFilterOutput(0, bytes, 4); }},
      {"CloseFilterOutput",
       [&] {
         CloseFilterOutput(0);
         return 0LL;
       }},
      {"FilterGetFileSize", [&] { return FilterGetFileSize(0); }},
      {"FilterGetFirstSpecialData", [&] { return FilterGetFirstSpecialData(0, &record); }},
      {"FilterGetNextSpecialData", [&] { return FilterGetNextSpecialData(0, &record); }},
      {"ReadFilterInput", [&] { return ReadFilterInput(0, bytes, 4); }},
      {"CloseFilterInput",
       [&] {
         CloseFilterInput(0);
         return 0LL;
       }},
      {"FilterOptions", [&] { return FilterOptions(0); }},
      {"FilterOptionsString", [&] { return FilterOptionsString(0, text); }},
      {"FilterSetOptions", [&] { return FilterSetOptions(0, 0, 0, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case stops a message logged by one call from satisfying the check
    // for the next.
    LogCapture log;
    EXPECT_EQ(c.call(), 0);
    EXPECT_TRUE(log.has(8, "audition_plugin", "received invalid handle"));
  }
  // FilterOptionsString with a null handle must leave the caller's text untouched.
  EXPECT_EQ(text[0], 'x');
  LogCapture log;
  // FilterGetOptions takes no handle. It returns 0, logs only its own call at level 2, and never
  // logs "received invalid handle".
  EXPECT_EQ(FilterGetOptions(nullptr, nullptr, 0, 0, 0, 0), 0u);
  EXPECT_TRUE(log.has(2, "audition_plugin", "FilterGetOptions()"));
  EXPECT_FALSE(log.contains(8, "received invalid handle"));
  uint32_t rate = 1;
  uint16_t bits = 2, channels = 3;
  EXPECT_EQ(GetSuggestedSampleType(&rate, &bits, &channels), 0);
  // The three outputs are unsigned, so a sum of 0 proves that every one was set to zero.
  EXPECT_EQ(rate + bits + channels, 0u);
}

TEST_F(EntryPointTest, OptionsStringIsEmptyForAnOpenFile) {
  FltHandle h = openInput(put("o.wav", wave({fmtChunk(), chunk("data", audio(5000))})));
  ASSERT_NE(h, 0u);
  char text[8] = "options";
  // With a valid handle, the options text is cleared to an empty string and both calls return 0.
  EXPECT_EQ(FilterOptionsString(h, text), 0u);
  EXPECT_EQ(text[0], '\0');
  EXPECT_EQ(FilterOptions(h), 0u);
  CloseFilterInput(h);
}

}  // namespace
