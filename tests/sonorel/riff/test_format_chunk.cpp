/*
 * Tests FormatChunk, the RIFF fmt chunk, through the chunk_test helpers: writeBody serializes a
 * body, and readBody parses one inside a context limited to its bytes, returning what was left
 * unread. Tag 80 (FORMAT_MPEG) attaches an MPEG1FormatExtension and tag 85 (FORMAT_MPEG_LAYER3) an
 * MPEG1Layer3FormatExtension, reached through getExtension() and told apart by dynamic_cast. The
 * tests cover written layouts, accepted and rejected bodies, round trips, the mapping between tags
 * and encodings, how extensions are replaced and copied, the extensions' setter rules, dump() text
 * and the log line that read() writes.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "chunk_test_support.h"
#include "sonorel/riff/format_chunk.h"
#include "sonorel/riff/mpeg1_format_extension.h"
#include "sonorel/riff/mpeg1_layer3_format_extension.h"

using namespace chunk_test;
using namespace sonorel;

namespace {

// The expected texts show that dump puts two spaces before each line per indent level.
std::string dumpOf(const FormatChunk& chunk, unsigned indent) {
  std::ostringstream os;
  chunk.dump(os, indent);
  return os.str();
}

// Null when the chunk has no extension or one of another class, which lets the tests check which
// kind a tag produced.
MPEG1FormatExtension* mpegExtension(FormatChunk& chunk) {
  return dynamic_cast<MPEG1FormatExtension*>(chunk.getExtension());
}

MPEG1Layer3FormatExtension* layer3Extension(FormatChunk& chunk) {
  return dynamic_cast<MPEG1Layer3FormatExtension*>(chunk.getExtension());
}

// The 16 bytes of fixed fields.
Bytes fixedFields(ccxx::uint16 tag, ccxx::uint16 channels, ccxx::uint32 rate, ccxx::uint32 avg,
                  ccxx::uint16 align, ccxx::uint16 bits) {
  // The fixed part is 2+2+4+4+2+2 = 16 bytes, little-endian, in the order tag, channels, rate,
  // average bytes, block align, bits.
  return concat({le16(tag), le16(channels), le32(rate), le32(avg), le16(align), le16(bits)});
}

// Gives every MPEG extension field a nonzero value, so a field lost in writing, reading or copying
// shows. Its mode is written as 3 and its mode extension as 6, as the expected body in
// WrittenBodies shows.
FormatChunk stereoLayer2() {
  FormatChunk chunk;
  chunk.setFormatTag(FormatChunk::FORMAT_MPEG);
  chunk.setChannels(2);
  chunk.setSamplesPerSec(44100);
  chunk.setAvgBytesPerSec(16000);
  chunk.setBlockAlign(1);
  chunk.setBitsPerSample(16);
  MPEG1FormatExtension* ext = mpegExtension(chunk);
  ext->setLayer(MPEG1FormatExtension::LAYER_2);
  ext->setBitRate(128000);
  ext->setMode(MPEG1FormatExtension::MODE_STEREO | MPEG1FormatExtension::MODE_JOINT_STEREO);
  ext->setModeExtension(MPEG1FormatExtension::MODE_EXT_INTENSITY |
                        MPEG1FormatExtension::MODE_EXT_MS);
  ext->setEmphasis(MPEG1FormatExtension::EMPHASIS_50_15_MS);
  ext->setIsPrivate(true);
  ext->setIsOriginal(true);
  ext->setIsIDBit1(true);
  ext->setPTS(1234567890123ull);
  return chunk;
}

}  // namespace

TEST(FormatChunk, WrittenBodies) {
  {
    SCOPED_TRACE("default chunk: 18 bytes of zeros");
    FormatChunk chunk;
    // Even with no extension, the body ends with a 2-byte size field: 16 + 2 = 18 bytes.
    EXPECT_EQ(writeBody(chunk), Bytes(18, 0));
    EXPECT_EQ(chunk.getExtension(), nullptr);
  }
  {
    SCOPED_TRACE("tag 80 adds a zeroed 22-byte extension");
    FormatChunk chunk;
    chunk.setFormatTag(80);
    // 16 + 2 + 22 = 40 bytes, with the size field giving 22.
    EXPECT_EQ(writeBody(chunk), concat({le16(80), Bytes(14, 0), le16(22), Bytes(22, 0)}));
  }
  {
    SCOPED_TRACE("tag 85 adds a 12-byte extension whose identifier is 1");
    FormatChunk chunk;
    chunk.setFormatTag(85);
    // 16 + 2 + 12 = 30 bytes. The extension begins with identifier 1 although nothing set it.
    EXPECT_EQ(writeBody(chunk), concat({le16(85), Bytes(14, 0), le16(12), le16(1), Bytes(10, 0)}));
  }
  {
    SCOPED_TRACE("setEncoding stores the tag without an extension");
    FormatChunk chunk;
    chunk.setEncoding(ENCODING_MPEG1_LAYER2);
    // The tag is 80, but the size field is 0 and no extension bytes follow, unlike
    // setFormatTag(80).
    EXPECT_EQ(writeBody(chunk), concat({le16(80), Bytes(14, 0), le16(0)}));
  }
  {
    SCOPED_TRACE("fields in table order, little-endian");
    FormatChunk chunk = stereoLayer2();
    MPEG1FormatExtension* ext = mpegExtension(chunk);
    // setFlags replaces the flags stereoLayer2 set, so 0x0102 is what appears after the emphasis
    // field.
    ext->setFlags(0x0102);
    EXPECT_EQ(writeBody(chunk), concat({fixedFields(80, 2, 44100, 16000, 1, 16),
                                        le16(22),
                                        le16(2),
                                        le32(128000),
                                        le16(3),
                                        le16(6),
                                        le16(2),
                                        le16(0x0102),
                                        {0xCB, 0x04, 0xFB, 0x71, 0x1F, 0x01, 0, 0}}));
  }
  {
    SCOPED_TRACE("fmt chunk with writeFully");
    FormatChunk chunk;
    chunk.setFormatTag(FormatChunk::FORMAT_PCM);
    // writeFully prefixes "fmt " and the length 18, and getLength() then reports 18 for a chunk
    // built without one.
    EXPECT_EQ(writeFull(chunk), concat({bytesOf("fmt "), le32(18), le16(1), Bytes(16, 0)}));
    EXPECT_EQ(chunk.getLength(), 18u);
  }
}

TEST(FormatChunk, ReadingBodies) {
  struct ReadCase {
    const char* name;
    Bytes body;
    ccxx::uint16 tag;
    ccxx::uint16 bits;
    Encoding encoding;
    bool has_extension;
  };
  // For the MPEG and apt-X tags, bits per sample reads back as 16 whatever the body holds (0 or
  // 4), while IEEE float keeps its 32. A PCM extension is skipped without creating one, and the
  // odd size 3 is followed by a pad byte, so 4 bytes are consumed.
  const std::vector<ReadCase> cases = {
      {"16-byte body without extension size", fixedFields(1, 2, 44100, 176400, 4, 16), 1, 16,
       ENCODING_PCM16, false},
      {"PCM with a 2-byte extension that is skipped",
       concat({fixedFields(1, 1, 8000, 16000, 2, 16), le16(2), {0xAA, 0xBB}}), 1, 16,
       ENCODING_PCM16, false},
      {"odd extension size and its pad byte",
       concat({fixedFields(1, 1, 8000, 16000, 2, 16), le16(3), {0xAA, 0xBB, 0xCC, 0}}), 1, 16,
       ENCODING_PCM16, false},
      {"one stray byte after the fixed fields",
       concat({fixedFields(1, 1, 8000, 16000, 2, 16), {7}}), 1, 16, ENCODING_PCM16, false},
      {"extension size 0 and trailing bytes",
       concat({fixedFields(1, 1, 8000, 16000, 2, 16), le16(0), Bytes(6, 0xEE)}), 1, 16,
       ENCODING_PCM16, false},
      {"layer 3 with bits per sample 0",
       concat({fixedFields(85, 2, 44100, 16000, 1, 0), le16(12), le16(1), le32(2), le16(418),
               le16(1), le16(1393)}),
       85, 16, ENCODING_MPEG1_LAYER3, true},
      {"layer 2 with bits per sample 4",
       concat({fixedFields(80, 2, 48000, 24000, 1, 4), le16(22), Bytes(22, 0)}), 80, 16,
       ENCODING_MPEG1_LAYER2, true},
      {"MPEG tag with extension size 0", concat({fixedFields(80, 2, 48000, 24000, 1, 0), le16(0)}),
       80, 16, ENCODING_MPEG1_LAYER2, false},
      {"apt-X with bits per sample 4", concat({fixedFields(37, 2, 32000, 16000, 1, 4), le16(0)}),
       37, 16, ENCODING_APTX, false},
      {"IEEE float is unsupported and keeps its bits",
       concat({fixedFields(3, 2, 48000, 384000, 8, 32), le16(0)}), 3, 32, ENCODING_UNSUPPORTED,
       false},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The chunk is given the body's size as its length, as a chunk header would give it.
    FormatChunk chunk(static_cast<ccxx::uint32>(c.body.size()));
    EXPECT_EQ(readBody(chunk, c.body), 0);  // the body is consumed completely
    EXPECT_EQ(chunk.getFormatTag(), c.tag);
    EXPECT_EQ(chunk.getBitsPerSample(), c.bits);
    EXPECT_EQ(chunk.getEncoding(), c.encoding);
    EXPECT_EQ(chunk.getExtension() != nullptr, c.has_extension);
  }
}

TEST(FormatChunk, ReadsExtensionFields) {
  FormatChunk chunk;
  // The identifier is 9 rather than 1, and the flags word is 2.
  Bytes body = concat({fixedFields(85, 2, 44100, 16000, 1, 0), le16(12), le16(9), le32(2),
                       le16(418), le16(1), le16(1393)});
  readBody(chunk, body);
  MPEG1Layer3FormatExtension* ext = layer3Extension(chunk);
  ASSERT_NE(ext, nullptr);
  // Flags 2 read as PADDING_ALWAYS.
  EXPECT_EQ(ext->getPaddingType(), MPEG1Layer3FormatExtension::PADDING_ALWAYS);
  EXPECT_EQ(ext->getBlockSize(), 418);
  EXPECT_EQ(ext->getFramesPerBlock(), 1);
  EXPECT_EQ(ext->getCodecDelay(), 1393);
  EXPECT_EQ(chunk.getChannels(), 2);
  EXPECT_EQ(chunk.getSamplesPerSec(), 44100u);
  EXPECT_EQ(chunk.getAvgBytesPerSec(), 16000u);
  EXPECT_EQ(chunk.getBlockAlign(), 1);
  // The identifier is written as 1 whatever was read.
  Bytes rewritten = writeBody(chunk);
  // 16 fixed + 2 size + 12 extension = 30 bytes. Bytes 18 and 19 hold the identifier.
  ASSERT_EQ(rewritten.size(), 30u);
  EXPECT_EQ(Bytes(rewritten.begin() + 18, rewritten.begin() + 20), le16(1));
}

TEST(FormatChunk, RoundTrips) {
  {
    FormatChunk original = stereoLayer2();
    FormatChunk back;
    Bytes body = writeBody(original);
    // The body is consumed completely, and rewriting it gives identical bytes, so every field
    // survives the trip.
    EXPECT_EQ(readBody(back, body), 0);
    EXPECT_EQ(writeBody(back), body);
    const MPEG1FormatExtension* ext = mpegExtension(back);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->getPTS(), 1234567890123ull);
    EXPECT_EQ(ext->getBitRate(), 128000u);
    EXPECT_TRUE(ext->getIsIDBit1());
  }
  {
    FormatChunk original;
    original.setFormatTag(FormatChunk::FORMAT_MPEG_LAYER3);
    original.setChannels(1);
    original.setSamplesPerSec(22050);
    original.setBitsPerSample(16);
    layer3Extension(original)->setPaddingType(MPEG1Layer3FormatExtension::PADDING_NEVER);
    layer3Extension(original)->setBlockSize(209);
    FormatChunk back;
    Bytes body = writeBody(original);
    EXPECT_EQ(body.size(), 30u);
    EXPECT_EQ(readBody(back, body), 0);
    EXPECT_EQ(writeBody(back), body);
    // PADDING_NEVER is stored as flag 4.
    EXPECT_EQ(layer3Extension(back)->getFlags(), 4u);
  }
  {
    FormatChunk original;
    original.setFormatTag(FormatChunk::FORMAT_PCM);
    original.setChannels(2);
    original.setSamplesPerSec(48000);
    original.setBlockAlign(4);
    original.setBitsPerSample(16);
    original.updateAvgBytesPerSec();
    // Derived from the other fields: 48000 frames of 4 bytes give 192000.
    EXPECT_EQ(original.getAvgBytesPerSec(), 192000u);
    FormatChunk back;
    Bytes body = writeBody(original);
    EXPECT_EQ(readBody(back, body), 0);
    EXPECT_EQ(writeBody(back), body);
  }
}

TEST(FormatChunk, BadBodiesFailAndLeaveTheChunkAsItWas) {
  struct BadCase {
    const char* name;
    Bytes body;
    const char* message;
  };
  // The cut MPEG body has 16 + 2 + 10 bytes, leaving 10 after the size field. The other declares
  // 40 with only 4 left.
  const std::vector<BadCase> cases = {
      {"fewer than 16 bytes", Bytes(10, 1), "read beyond the end of the context"},
      {"MPEG extension cut short",
       concat({fixedFields(80, 2, 48000, 24000, 1, 0), le16(22), Bytes(10, 0)}),
       "fmt chunk extension of 22 bytes does not fit in the 10 bytes left in the chunk"},
      {"extension size beyond the body",
       concat({fixedFields(1, 2, 48000, 24000, 1, 0), le16(40), Bytes(4, 0)}),
       "fmt chunk extension of 40 bytes does not fit in the 4 bytes left in the chunk"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a fully set chunk means any field that a failed read overwrote would change
    // the comparison below.
    FormatChunk chunk = stereoLayer2();
    Bytes before = writeBody(chunk);
    try {
      readBody(chunk, c.body);
      ADD_FAILURE() << "no exception";
    } catch (const ccxx::IOException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // A failed read leaves every field and the extension as they were.
    EXPECT_EQ(writeBody(chunk), before);
  }
}

TEST(FormatChunk, TagsAndEncodings) {
  struct TagCase {
    ccxx::uint16 tag;
    Encoding encoding;
  };
  // Only tags 1, 37, 80 and 85 map to a supported encoding. Tag 0 is unknown, and others such as
  // 3, 6 and 0xFFFE are unsupported.
  const std::vector<TagCase> to_encoding = {
      {0, ENCODING_UNKNOWN},       {1, ENCODING_PCM16},
      {37, ENCODING_APTX},         {80, ENCODING_MPEG1_LAYER2},
      {85, ENCODING_MPEG1_LAYER3}, {3, ENCODING_UNSUPPORTED},
      {6, ENCODING_UNSUPPORTED},   {0xFFFE, ENCODING_UNSUPPORTED},
  };
  for (const TagCase& c : to_encoding) {
    SCOPED_TRACE(c.tag);
    FormatChunk chunk;
    chunk.setFormatTag(c.tag);
    EXPECT_EQ(chunk.getEncoding(), c.encoding);
  }
  // Encodings without a tag of their own, MPEG layer 1 among them, set tag 0.
  const std::vector<TagCase> to_tag = {
      {1, ENCODING_PCM16},       {80, ENCODING_MPEG1_LAYER2}, {85, ENCODING_MPEG1_LAYER3},
      {37, ENCODING_APTX},       {0, ENCODING_MPEG1_LAYER1},  {0, ENCODING_UNKNOWN},
      {0, ENCODING_UNSUPPORTED}, {0, ENCODING_LINEAR3},
  };
  for (const TagCase& c : to_tag) {
    SCOPED_TRACE(static_cast<int>(c.encoding));
    FormatChunk chunk;
    // Starting from the layer-3 tag means an extension exists, so the test can check that
    // setEncoding leaves it in place.
    chunk.setFormatTag(FormatChunk::FORMAT_MPEG_LAYER3);
    chunk.setEncoding(c.encoding);
    EXPECT_EQ(chunk.getFormatTag(), c.tag);
    // The extension is neither created nor removed.
    EXPECT_NE(layer3Extension(chunk), nullptr);
  }
}

TEST(FormatChunk, SetFormatTagReplacesTheExtensionOnlyOnChange) {
  FormatChunk chunk;
  chunk.setFormatTag(FormatChunk::FORMAT_MPEG);
  mpegExtension(chunk)->setBitRate(192000);
  // Setting the same tag again keeps the extension and its bit rate of 192000.
  chunk.setFormatTag(FormatChunk::FORMAT_MPEG);
  ASSERT_NE(mpegExtension(chunk), nullptr);
  EXPECT_EQ(mpegExtension(chunk)->getBitRate(), 192000u);
  // A different MPEG tag swaps in the other extension kind.
  chunk.setFormatTag(FormatChunk::FORMAT_MPEG_LAYER3);
  EXPECT_NE(layer3Extension(chunk), nullptr);
  chunk.setFormatTag(FormatChunk::FORMAT_PCM);
  EXPECT_EQ(chunk.getExtension(), nullptr);
  // Going back to MPEG creates a fresh extension, so the earlier bit rate is gone.
  chunk.setFormatTag(FormatChunk::FORMAT_MPEG);
  EXPECT_EQ(mpegExtension(chunk)->getBitRate(), 0u);
}

TEST(FormatChunk, CopiesOwnTheirExtension) {
  FormatChunk original = stereoLayer2();
  FormatChunk copy(original);
  ASSERT_NE(copy.getExtension(), nullptr);
  // The copy gets its own extension object, so changing the copy's bit rate leaves the original at
  // 128000.
  EXPECT_NE(copy.getExtension(), original.getExtension());
  mpegExtension(copy)->setBitRate(64000);
  EXPECT_EQ(mpegExtension(original)->getBitRate(), 128000u);
  FormatChunk second_copy(original);
  EXPECT_EQ(writeBody(second_copy), writeBody(original));

  FormatChunk assigned;
  assigned.setFormatTag(FormatChunk::FORMAT_MPEG_LAYER3);
  // Assignment replaces the layer-3 extension with a copy of the MPEG one.
  assigned = original;
  ASSERT_NE(mpegExtension(assigned), nullptr);
  EXPECT_NE(assigned.getExtension(), original.getExtension());
  EXPECT_EQ(writeBody(assigned), writeBody(original));

  FormatChunk plain;
  // Assigning from a chunk with no extension removes the extension.
  assigned = plain;
  EXPECT_EQ(assigned.getExtension(), nullptr);

  FormatChunk& self = original;
  // Self-assignment must keep the extension intact.
  original = self;
  EXPECT_EQ(mpegExtension(original)->getBitRate(), 128000u);
}

TEST(FormatExtensions, SetterRules) {
  MPEG1FormatExtension mpeg;
  EXPECT_EQ(mpeg.getLength(), 22);
  // setLayer keeps the low three bits (15 becomes 7), and setMode keeps four (0x1F becomes 0xF).
  mpeg.setLayer(15);
  EXPECT_EQ(mpeg.getLayer(), 7);
  mpeg.setMode(0x1F);
  EXPECT_EQ(mpeg.getMode(), 0xF);
  // Mode extension and emphasis are not masked: 8 and 4 are stored, while 9 and 5 are stored as 0.
  mpeg.setModeExtension(8);
  EXPECT_EQ(mpeg.getModeExtension(), 8);
  mpeg.setModeExtension(9);
  EXPECT_EQ(mpeg.getModeExtension(), 0);
  mpeg.setEmphasis(4);
  EXPECT_EQ(mpeg.getEmphasis(), 4);
  mpeg.setEmphasis(5);
  EXPECT_EQ(mpeg.getEmphasis(), 0);

  mpeg.setFlags(0);
  mpeg.setIsCopyrighted(true);
  mpeg.setIsProtected(true);
  EXPECT_EQ(mpeg.getFlags(), 2 | 8);
  EXPECT_TRUE(mpeg.getIsCopyrighted());
  EXPECT_FALSE(mpeg.getIsPrivate());
  mpeg.setIsCopyrighted(false);
  EXPECT_EQ(mpeg.getFlags(), 8);
  EXPECT_TRUE(mpeg.getIsProtected());
  EXPECT_FALSE(mpeg.getIsOriginal());

  using L3 = MPEG1Layer3FormatExtension;
  struct PaddingCase {
    L3::PaddingType set;
    ccxx::uint32 flags;
    L3::PaddingType get;
  };
  // NEVER sets flag 4, AS_NEEDED flag 1 and ALWAYS flag 2. The unknown value 7 sets no flag, which
  // reads back as NEVER.
  const std::vector<PaddingCase> cases = {
      {L3::PADDING_NEVER, 4, L3::PADDING_NEVER},
      {L3::PADDING_AS_NEEDED, 1, L3::PADDING_AS_NEEDED},
      {L3::PADDING_ALWAYS, 2, L3::PADDING_ALWAYS},
      {static_cast<L3::PaddingType>(7), 0, L3::PADDING_NEVER},
  };
  for (const PaddingCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.set));
    L3 layer3;
    EXPECT_EQ(layer3.getLength(), 12);
    layer3.setPaddingType(c.set);
    EXPECT_EQ(layer3.getFlags(), c.flags);
    EXPECT_EQ(layer3.getPaddingType(), c.get);
  }
  L3 layer3;
  layer3.setFlags(3);
  // Flags 3, with both the as-needed and the always bits, also read as PADDING_NEVER.
  EXPECT_EQ(layer3.getPaddingType(), L3::PADDING_NEVER);
}

TEST(FormatChunk, DumpWithMPEGExtension) {
  FormatChunk chunk = stereoLayer2();
  // Indent 1 puts two spaces before each line. The layer field 2 prints as "2", and the mode and
  // flag bits print as names.
  EXPECT_EQ(dumpOf(chunk, 1),
            "  Format Tag:         0x50 (MPEG)\n"
            "  Channels:           2\n"
            "  Samples/sec:        44100\n"
            "  Avg bytes/sec:      16000\n"
            "  Block Align:        1\n"
            "  Bits per Sample::   16\n"
            "  MPEG Layer(s):      2 \n"
            "  MPEG Bit Rate:      128000\n"
            "  Mode(s):            Stereo Joint Stereo \n"
            "  Mode Extension(s):  Intensity MS\n"
            "  Emphasis:           50/15 ms\n"
            "  Flags:              Private Original IDBit=1\n"
            "  PTS:                1234567890123\n");

  MPEG1FormatExtension* ext = mpegExtension(chunk);
  // Layer 7 lists 1 2 3 and mode 15 all four mode names. Emphasis 5 is stored as 0, which prints
  // nothing after the label, and flags 31 list five names.
  ext->setLayer(7);
  ext->setMode(15);
  ext->setModeExtension(MPEG1FormatExtension::MODE_EXT_INTENSITY_MS);
  ext->setEmphasis(5);
  ext->setFlags(31);
  std::ostringstream os;
  // Dumping the extension alone with indent 0 gives only its own lines, without the chunk's
  // fields.
  ext->dump(os, 0);
  EXPECT_EQ(os.str(),
            "MPEG Layer(s):      1 2 3\n"
            "MPEG Bit Rate:      128000\n"
            "Mode(s):            Stereo Joint Stereo Dual Channel Single Channel\n"
            "Mode Extension(s):  Intensity+MS\n"
            "Emphasis:           \n"
            "Flags:              Private Copyrighted Original Protected IDBit=1\n"
            "PTS:                1234567890123\n");
}

TEST(FormatChunk, DumpWithLayer3ExtensionAndTagNames) {
  FormatChunk chunk;
  chunk.setFormatTag(FormatChunk::FORMAT_MPEG_LAYER3);
  chunk.setChannels(1);
  chunk.setSamplesPerSec(22050);
  chunk.setAvgBytesPerSec(8000);
  chunk.setBlockAlign(1);
  MPEG1Layer3FormatExtension* ext = layer3Extension(chunk);
  ext->setPaddingType(MPEG1Layer3FormatExtension::PADDING_AS_NEEDED);
  ext->setBlockSize(209);
  ext->setFramesPerBlock(1);
  ext->setCodecDelay(1393);
  // Bits per sample was never set, so it prints 0. Tag 0x55 has no name in the dump's table and
  // shows as Unknown.
  EXPECT_EQ(dumpOf(chunk, 0),
            "Format Tag:         0x55 (Unknown)\n"
            "Channels:           1\n"
            "Samples/sec:        22050\n"
            "Avg bytes/sec:      8000\n"
            "Block Align:        1\n"
            "Bits per Sample::   0\n"
            "Padding:            As Needed\n"
            "Block Size:         209\n"
            "Frames/Block:       1\n"
            "Codec Delay:        1393\n");

  struct NameCase {
    ccxx::uint16 tag;
    const char* first_line;
  };
  const std::vector<NameCase> names = {
      {0, "Format Tag:         0x0 (Unknown)\n"},
      {1, "Format Tag:         0x1 (PCM)\n"},
      {3, "Format Tag:         0x3 (IEEE Float)\n"},
      {6, "Format Tag:         0x6 (A-law)\n"},
      {7, "Format Tag:         0x7 (U-law)\n"},
      {37, "Format Tag:         0x25 (APTX)\n"},
      {48, "Format Tag:         0x30 (Dolby AC2)\n"},
      {0xFFFE, "Format Tag:         0xfffe (Extensible)\n"},
  };
  for (const NameCase& c : names) {
    SCOPED_TRACE(c.tag);
    FormatChunk named;
    named.setFormatTag(c.tag);
    // Channels 10 shows that decimal output resumes after the hexadecimal tag, printing 10 rather
    // than a.
    named.setChannels(10);  // decimal after the hexadecimal tag
    std::string text = dumpOf(named, 0);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.first_line);
    EXPECT_NE(text.find("Channels:           10\n"), std::string::npos);
  }
}

TEST(FormatChunk, ReadLogsTheDecodedFields) {
  LogCapture log;
  FormatChunk chunk;
  readBody(chunk, concat({fixedFields(85, 2, 44100, 16000, 1, 0), le16(12), Bytes(12, 0)}));
  // The line is logged at level 1 under "format_chunk". bitsPerSample appears as 16 although the
  // body holds 0, so the log shows decoded values, and ext_size is the size field.
  EXPECT_TRUE(log.has(1, "format_chunk",
                      "formatTag: 85, channels: 2, samplesPerSec: 44100, avgBytesPerSec: 16000, "
                      "blockAlign: 1, bitsPerSample: 16, ext_size: 12"));
}
