// MPEG1AudioFile: the format found by scanning past any tag, decoding through AudioFile, a file
// without frames, and readID3 with tags at the start, at the end and both.

#include <gtest/gtest.h>

#include <string>

#include "ccxx/exception.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/mpeg/codec_test_support.h"
#include "sonorel/mpeg/id3_test_support.h"
#include "sonorel/mpeg/id3_v1_tag.h"
#include "sonorel/mpeg/id3_v2_3_tag.h"
#include "sonorel/mpeg/id3_v2_4_tag.h"
#include "sonorel/mpeg/mpeg1_audio_file.h"
#include "sonorel/mpeg/mpeg1_layer2_audio_encoder.h"
#include "sonorel/mpeg/mpeg1_layer3_audio_encoder.h"
#include "support/temp_folder.h"

namespace sonorel {
namespace {

using test_support::concat;

// Encodes a sine of the given length in one piece into a 65536-byte area, giving a bare frame
// stream with no tags.
test::Bytes encodeSine(Encoding encoding, ccxx::uint16 channels, ccxx::uint32 rate,
                       ccxx::uint32 bitrate, double seconds) {
  AudioFormat format(encoding, channels, rate, 16, bitrate);
  test::Samples pcm = test::makeSine(rate, channels, seconds);
  if (encoding == ENCODING_MPEG1_LAYER2) {
    MPEG1Layer2AudioEncoder encoder;
    encoder.open(format);
    return test::encodeAll(encoder, pcm, 65536, pcm.size());
  }
  MPEG1Layer3AudioEncoder encoder;
  encoder.open(format);
  return test::encodeAll(encoder, pcm, 65536, pcm.size());
}

// An ID3v1 tag with a title, as written at the end of a file.
id3_test::Bytes v1Tag(const std::wstring& title) {
  ID3v1Tag tag;
  tag.setTitle(ccxx::WString(title));
  return id3_test::writeOf(tag);
}

// The tag object is passed in, so the caller chooses the ID3v2 class (2.3 or 2.4) and the title is
// set on that object.
id3_test::Bytes v2Tag(ID3v2Tag& tag, const std::wstring& title) {
  tag.setTitle(ccxx::WString(title));
  return id3_test::writeOf(tag);
}

class MPEG1AudioFileTest : public ::testing::Test {
 protected:
  // Every call with the same name overwrites the file at that path, which the test loops rely on.
  std::string file(const std::string& name, const id3_test::Bytes& bytes) {
    std::string path = folder_.path() + "/" + name;
    test_support::writeBytes(path, bytes);
    return path;
  }
  test_support::TempFolder folder_;
};

TEST_F(MPEG1AudioFileTest, FormatOfStreamsBehindTags) {
  struct Case {
    const char* name;
    Encoding encoding;
    ccxx::uint16 channels;
    ccxx::uint32 rate;
    ccxx::uint32 bitrate;
  };
  const Case cases[] = {
      {"stereo Layer III", ENCODING_MPEG1_LAYER3, 2, 44100, 128000},
      {"mono Layer II", ENCODING_MPEG1_LAYER2, 1, 48000, 96000},
      {"mono 22050 Hz Layer III", ENCODING_MPEG1_LAYER3, 1, 22050, 64000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Bytes stream = encodeSine(c.encoding, c.channels, c.rate, c.bitrate, 0.5);
    ID3v2_3Tag tag;
    // A v2 tag goes before the frames and a v1 tag after them. Format detection has to skip the
    // leading tag, and decoding has to stop before the trailing one.
    std::string path = file("tagged.mp3", concat({v2Tag(tag, L"Before"), stream, v1Tag(L"After")}));
    MPEG1AudioFile mpeg{ccxx::String(path)};
    mpeg.open(ccxx::IO_READ);
    // Called before readAudioData; it returns the format taken from the first frame found.
    const AudioFormat& format = mpeg.readAudioDataInitial();
    EXPECT_EQ(format.getEncoding(), c.encoding);
    EXPECT_EQ(format.getChannels(), c.channels);
    EXPECT_EQ(format.getSampleRate(), c.rate);
    EXPECT_EQ(format.getBitsPerSample(), 16);
    // The whole file decodes through AudioFile, tags skipped.
    test::Decoded expected = test::decodeAll(stream, 4096, 8192);
    std::vector<ccxx::int16> pcm;
    ccxx::int16 area[4096];
    // Reads 16-bit values until readAudioData returns 0.
    for (size_t n; (n = mpeg.readAudioData(area, 4096)) > 0;) pcm.insert(pcm.end(), area, area + n);
    EXPECT_EQ(pcm.size(), expected.pcm.size());
    EXPECT_TRUE(pcm == expected.pcm);
  }
}

// Three files with no frames: 5000 bytes of 0x55, an empty file, and a lone ID3v1 tag. Each one
// opens, but looking for the first frame throws.
TEST_F(MPEG1AudioFileTest, FileWithoutFramesFailsClearly) {
  for (const id3_test::Bytes& bytes :
       {id3_test::Bytes(5000, 0x55), id3_test::Bytes(), v1Tag(L"only a tag")}) {
    std::string path = file("none.mp3", bytes);
    MPEG1AudioFile mpeg{ccxx::String(path)};
    mpeg.open(ccxx::IO_READ);
    EXPECT_THROW(mpeg.readAudioDataInitial(), ccxx::IOException);
  }
}

// The tag readID3 gives depends on the file's first bytes. A v2 header or a v1 "TAG" at the start
// wins. Only when neither is there is a trailing v1 used, and then isTagAtEnd is true.
// getEndID3v1Tag reports a trailing v1 even when a leading v2 tag was chosen.
TEST_F(MPEG1AudioFileTest, ReadID3PicksTheTagByItsStart) {
  test::Bytes stream = encodeSine(ENCODING_MPEG1_LAYER3, 1, 44100, 64000, 0.2);
  ID3v2_3Tag v23;
  ID3v2_4Tag v24;
  id3_test::Bytes v1 = v1Tag(L"Version One");
  struct Case {
    const char* name;
    id3_test::Bytes bytes;
    std::wstring title;
    bool at_end;
    bool end_tag;
  };
  const Case cases[] = {
      {"ID3 3 0", concat({v2Tag(v23, L"Three"), stream}), L"Three", false, false},
      {"ID3 4 0 and ID3v1 at the end", concat({v2Tag(v24, L"Four"), stream, v1}), L"Four", false,
       true},
      {"TAG at the start", concat({v1, stream}), L"Version One", false, false},
      {"ID3v1 at the end only", concat({stream, v1}), L"Version One", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MPEG1AudioFile mpeg{ccxx::String(file("t.mp3", c.bytes))};
    mpeg.open(ccxx::IO_READ);
    mpeg.readID3();
    ASSERT_NE(mpeg.getTag(), nullptr);
    EXPECT_EQ(mpeg.getTag()->getTitle().str(), c.title);
    EXPECT_EQ(mpeg.isTagAtEnd(), c.at_end);
    EXPECT_EQ(mpeg.getEndID3v1Tag() != nullptr, c.end_tag);
  }
  // A separate file checks the concrete class of a v2.3 tag, and that readID3 does not stop the
  // audio from being found afterwards.
  MPEG1AudioFile typed{ccxx::String(file("t.mp3", concat({v2Tag(v23, L"Three"), stream})))};
  typed.open(ccxx::IO_READ);
  typed.readID3();
  EXPECT_NE(dynamic_cast<ID3v2_3Tag*>(typed.getTag()), nullptr);
  // The audio is still found after the tag was read.
  EXPECT_EQ(typed.readAudioDataInitial().getEncoding(), ENCODING_MPEG1_LAYER3);
}

TEST_F(MPEG1AudioFileTest, ReadID3RefusesUnknownStarts) {
  test::Bytes stream = encodeSine(ENCODING_MPEG1_LAYER3, 1, 44100, 64000, 0.2);
  // A standard 10-byte ID3v2 header with major version 3, revision 1, no flags and size 0. The
  // nonzero revision is what makes it unknown.
  id3_test::Bytes revision = concat({id3_test::bytesOf("ID3"), {3, 1, 0, 0, 0, 0, 0}, stream});
  // Three refused starts: an unknown revision, bare frames with no tag, and a 2-byte file "ID".
  // Each throws the same message and leaves getTag null.
  for (const id3_test::Bytes& bytes : {revision, stream, id3_test::Bytes{'I', 'D'}}) {
    MPEG1AudioFile mpeg{ccxx::String(file("u.mp3", bytes))};
    mpeg.open(ccxx::IO_READ);
    try {
      mpeg.readID3();
      FAIL() << "no exception";
    } catch (const ccxx::IOException& e) {
      EXPECT_STREQ(e.what(), "Unsupported ID3 tag version");
    }
    EXPECT_EQ(mpeg.getTag(), nullptr);
  }
  // An unknown revision with an ID3v1 tag at the end gives that tag.
  MPEG1AudioFile mpeg{ccxx::String(file("u.mp3", concat({revision, v1Tag(L"End")})))};
  mpeg.open(ccxx::IO_READ);
  mpeg.readID3();
  EXPECT_EQ(mpeg.getTag()->getTitle().str(), L"End");
}

}  // namespace
}  // namespace sonorel
