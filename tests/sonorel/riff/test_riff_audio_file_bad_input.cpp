// The malformed files of tests/data: each gives the walk described for it or a clear IOException,
// never a crash, a hang or an allocation of a claimed length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccxx/exception.h"
#include "sonorel/riff/riff_audio_file.h"

namespace sonorel {
namespace {

struct BadInput {
  const char* file;
  // Types met by a full walk, in order ("!" marks a chunk whose body failed with IOException).
  std::vector<std::string> walk;
  // Samples readAudioData delivers, or -1 when readAudioDataInitial/readAudioData must fail.
  long samples;
  // The message of that failure ("" when any IOException will do).
  const char* error;
};

const BadInput BAD_INPUTS[] = {
    {"valid_pcm16.wav", {"RIFF", "fmt ", "LIST", "INAM", "IART", "data"}, 8, ""},
    {"empty_file.wav", {}, -1, "no audio data found"},
    {"truncated_riff_header.wav", {}, -1, "no audio data found"},
    {"truncated_in_fmt.wav", {"RIFF", "!fmt "}, -1, ""},
    {"truncated_in_data.wav", {"RIFF", "fmt ", "data"}, 5, ""},
    {"chunk_length_past_eof.wav", {"RIFF", "fmt ", "junk"}, -1, "no audio data found"},
    {"odd_chunk_padded.wav", {"RIFF", "fmt ", "junk", "data"}, 8, ""},
    {"odd_chunk_at_eof.wav", {"RIFF", "fmt ", "data", "junk"}, 8, ""},
    {"riff_length_too_long.wav", {"RIFF", "fmt ", "data"}, 8, ""},
    {"riff_length_too_short.wav", {"RIFF", "!fmt ", std::string("\0}\0\0", 4)}, -1, ""},
    {"missing_fmt.wav", {"RIFF", "data"}, -1, "unsupported encoding type: 0"},
    {"missing_data.wav", {"RIFF", "fmt ", "LIST", "INAM", "IART"}, -1, "no audio data found"},
    {"zero_length_chunks.wav", {"RIFF", "junk", "fmt ", "LIST", "data"}, 0, ""},
    {"zero_length_fmt.wav", {"RIFF", "fmt ", "data"}, -1, "unsupported encoding type: 0"},
    {"length_4gb_chunk.wav", {"RIFF", "fmt ", "junk"}, -1, "no audio data found"},
    {"length_4gb_data.wav", {"RIFF", "fmt ", "data"}, 8, ""},
    {"length_4gb_riff.wav", {"RIFF", "fmt ", "data"}, 8, ""},
    {"length_4gb_cart.wav", {"RIFF", "fmt ", "!cart"}, -1, "no audio data found"},
    {"list_in_list.wav", {"RIFF", "fmt ", "LIST", "LIST", "INAM", "IART", "data"}, 8, ""},
    {"list_too_short_for_type.wav", {"RIFF", "fmt ", "!LIST", "data"}, 8, ""},
};

class RIFFBadInputTest : public ::testing::TestWithParam<BadInput> {};

std::string fixture(const char* name) { return std::string(SONOREL_TEST_DATA_DIR) + "/" + name; }

TEST_P(RIFFBadInputTest, WalkAndAudioAreAsDescribed) {
  const BadInput& c = GetParam();
  RIFFAudioFile f{ccxx::String(fixture(c.file))};
  f.open(ccxx::IO_READ);
  std::vector<std::string> walk;
  // Every step consumes at least a header, so a walk longer than the file is a hang.
  for (int steps = 0; steps < 100; ++steps) {
    ccxx::String type = f.readChunkHeader();
    if (type.isEmpty()) {
      if (f.getChunkDepth() == 0) break;
      f.readChunkFinal();
      continue;
    }
    try {
      f.readChunk();
      walk.push_back(type.str());
    } catch (const ccxx::IOException&) {
      walk.push_back("!" + type.str());
    }
  }
  EXPECT_EQ(walk, c.walk);

  try {
    f.readAudioDataInitial();
    std::vector<ccxx::int16> buf(64);
    long total = 0;
    for (size_t n; (n = f.readAudioData(buf.data(), buf.size())) != 0;)
      total += static_cast<long>(n);
    EXPECT_EQ(total, c.samples);
  } catch (const ccxx::IOException& e) {
    EXPECT_EQ(c.samples, -1) << e.what();
    if (*c.error) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RIFFBadInputTest, ::testing::ValuesIn(BAD_INPUTS),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           return name;
                         });

}  // namespace
}  // namespace sonorel
