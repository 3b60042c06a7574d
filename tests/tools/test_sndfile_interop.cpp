// Interoperability with libsndfile: files written by RIFFAudioFile open in libsndfile with the
// same samples and metadata, and files written by libsndfile walk in RIFFAudioFile.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ccxx/date_time.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/riff/riff_audio_file.h"
#include "sonorel/riff/riff_chunk.h"
#include "tool_test_support.h"

namespace {

using tool_test::TempDir;

constexpr int CHANNELS = 2;
constexpr int RATE = 44100;
constexpr size_t FRAMES = 3000;

// The first two samples are forced to the extremes 32767 and -32768, so both ends of the 16-bit
// range must survive each direction. The rest is a sine of amplitude 20000 plus an offset from -3
// to 3.
std::vector<short> testSamples() {
  std::vector<short> pcm(FRAMES * CHANNELS);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<short>(20000 * std::sin(static_cast<double>(i) * 0.003) + (i % 7) - 3);
  pcm[0] = 32767;
  pcm[1] = -32768;
  return pcm;
}

// A fixed-width text field of libsndfile's structs, up to its first zero byte.
template <size_t N>
std::string field(const char (&text)[N]) {
  // strnlen stops at N, so a field filled to its full width with no zero byte still gives its
  // text, e.g. the cart version copied in with memcpy of four characters and no terminator.
  return std::string(text, strnlen(text, N));
}

TEST(SndfileInteropTest, LibsndfileReadsWhatRIFFAudioFileWrites) {
  TempDir dir;
  const std::string path = dir.path("ours.wav");
  const std::vector<short> pcm = testSamples();
  {
    sonorel::RIFFAudioFile f{ccxx::String(path)};
    f.open(ccxx::IO_WRITE);
    // The RIFFChunk is written first; the cart and bext chunks follow it in the order of the
    // writeChunk calls.
    f.writeChunk(sonorel::ChunkPtr(new sonorel::RIFFChunk()));
    auto cart = ccxx::makeShared<sonorel::CartChunk>();
    cart->setTitle("Morning Show Open");
    cart->setArtist("The Band");
    cart->setCut("12345");
    cart->setClient("Client Co");
    cart->setCategory("MUS");
    cart->setOutCue("fades");
    cart->setProducerApp("sonorel");
    // Each DateTime is stored as separate date and time fields, checked below as "2026/03/04" and
    // "05:06:07".
    cart->setAirStartDate(ccxx::DateTime(2026, 3, 4, 5, 6, 7));
    cart->setAirEndDate(ccxx::DateTime(2027, 8, 9, 10, 11, 12));
    // A negative level reference checks that the sign survives.
    cart->setLevelReference(-1234);
    cart->setPostTimerLabel(0, "INT1");
    cart->setPostTimerValue(0, 44100);
    cart->setURL("https://example.org/x");
    f.writeChunk(cart);
    auto bext = ccxx::makeShared<sonorel::BWFExtensionChunk>();
    bext->setDescription("A description");
    bext->setOriginator("Studio 4");
    bext->setOriginatorRef("REF-0001");
    bext->setOriginationDate(ccxx::DateTime(2025, 12, 24, 18, 30, 5));
    // This is wider than 32 bits; libsndfile splits it into low word 0x23456789 and high word 0x1.
    bext->setTimeRef(0x123456789ULL);
    bext->setVersion(1);
    bext->setCodingHistory("A=PCM,F=44100,W=16,M=stereo\r\n");
    f.writeChunk(bext);
    // The audio goes in three steps, Initial with the format, then the data, then Final, after all
    // other chunks.
    f.writeAudioDataInitial(sonorel::AudioFormat(sonorel::ENCODING_PCM16, CHANNELS, RATE, 16, 0));
    // The count passed is in samples, 6000 here, not in frames.
    f.writeAudioData(pcm.data(), pcm.size());
    f.writeAudioDataFinal();
  }

  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.channels, CHANNELS);
  EXPECT_EQ(info.samplerate, RATE);
  EXPECT_EQ(info.frames, static_cast<sf_count_t>(FRAMES));
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // The buffer is 16 samples too long, so a read count of exactly pcm.size() shows that the data
  // chunk holds nothing beyond the samples written.
  std::vector<short> back(pcm.size() + 16);
  EXPECT_EQ(sf_read_short(sf, back.data(), static_cast<sf_count_t>(back.size())),
            static_cast<sf_count_t>(pcm.size()));
  back.resize(pcm.size());
  EXPECT_EQ(back, pcm);

  SF_CART_INFO cart{};
  ASSERT_EQ(sf_command(sf, SFC_GET_CART_INFO, &cart, sizeof cart), SF_TRUE);
  // The writer never set a version, so "0101" is what CartChunk writes on its own.
  EXPECT_EQ(field(cart.version), "0101");
  EXPECT_EQ(field(cart.title), "Morning Show Open");
  EXPECT_EQ(field(cart.artist), "The Band");
  EXPECT_EQ(field(cart.cut_id), "12345");
  EXPECT_EQ(field(cart.client_id), "Client Co");
  EXPECT_EQ(field(cart.category), "MUS");
  EXPECT_EQ(field(cart.out_cue), "fades");
  EXPECT_EQ(field(cart.start_date), "2026/03/04");
  EXPECT_EQ(field(cart.start_time), "05:06:07");
  EXPECT_EQ(field(cart.end_date), "2027/08/09");
  EXPECT_EQ(field(cart.end_time), "10:11:12");
  EXPECT_EQ(field(cart.producer_app_id), "sonorel");
  EXPECT_EQ(cart.level_reference, -1234);
  EXPECT_EQ(field(cart.post_timers[0].usage), "INT1");
  EXPECT_EQ(cart.post_timers[0].value, 44100);
  EXPECT_EQ(field(cart.url), "https://example.org/x");

  SF_BROADCAST_INFO bext{};
  ASSERT_EQ(sf_command(sf, SFC_GET_BROADCAST_INFO, &bext, sizeof bext), SF_TRUE);
  EXPECT_EQ(field(bext.description), "A description");
  EXPECT_EQ(field(bext.originator), "Studio 4");
  EXPECT_EQ(field(bext.originator_reference), "REF-0001");
  EXPECT_EQ(field(bext.origination_date), "2025/12/24");
  EXPECT_EQ(field(bext.origination_time), "18:30:05");
  EXPECT_EQ(bext.time_reference_low, 0x23456789u);
  EXPECT_EQ(bext.time_reference_high, 0x1u);
  EXPECT_EQ(bext.version, 1);
  // Only the first 29 characters, the length of the history that was set, are compared, so text
  // added after it does not fail the test.
  EXPECT_EQ(std::string(bext.coding_history, bext.coding_history_size).substr(0, 29),
            "A=PCM,F=44100,W=16,M=stereo\r\n");
  sf_close(sf);
}

// This test runs the opposite direction: libsndfile writes the file, with its own layout and
// padding, and RIFFAudioFile must parse every chunk.
TEST(SndfileInteropTest, RIFFAudioFileWalksWhatLibsndfileWrites) {
  TempDir dir;
  const std::string path = dir.path("theirs.wav");
  const std::vector<short> pcm = testSamples();
  {
    SF_INFO info{};
    info.channels = CHANNELS;
    info.samplerate = RATE;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    SF_CART_INFO cart{};
    std::memcpy(cart.version, "0101", 4);
    std::strcpy(cart.title, "Evening News");
    std::strcpy(cart.artist, "Newsroom");
    std::strcpy(cart.cut_id, "77001");
    std::strcpy(cart.client_id, "Station");
    std::strcpy(cart.category, "NEWS");
    std::strcpy(cart.out_cue, "...back to you");
    std::memcpy(cart.start_date, "2026/05/06", 10);
    std::memcpy(cart.start_time, "07:08:09", 8);
    std::memcpy(cart.end_date, "2026/12/31", 10);
    std::memcpy(cart.end_time, "23:59:58", 8);
    std::strcpy(cart.producer_app_id, "libsndfile test");
    // 32768 does not fit in 16 bits; the getter must return it unchanged (checked below).
    cart.level_reference = 32768;
    std::memcpy(cart.post_timers[0].usage, "SEG1", 4);
    cart.post_timers[0].value = 1000;
    std::strcpy(cart.url, "https://example.org/news");
    cart.tag_text_size = 0;
    ASSERT_EQ(sf_command(sf, SFC_SET_CART_INFO, &cart, sizeof cart), SF_TRUE);
    SF_BROADCAST_INFO bext{};
    std::strcpy(bext.description, "Evening news bulletin");
    std::strcpy(bext.originator, "NewsDesk");
    std::strcpy(bext.originator_reference, "ND-42");
    // This date uses '-' and the cart date uses '/'; RIFFAudioFile must read both as 2026-05-06
    // 07:08:09.
    std::memcpy(bext.origination_date, "2026-05-06", 10);
    std::memcpy(bext.origination_time, "07-08-09", 8);
    bext.time_reference_low = 1000000;
    bext.version = 1;
    std::strcpy(bext.coding_history, "A=PCM,F=44100,W=16,M=stereo\r\n");
    // The size is set to the string's length, 29.
    bext.coding_history_size = static_cast<uint32_t>(std::strlen(bext.coding_history));
    ASSERT_EQ(sf_command(sf, SFC_SET_BROADCAST_INFO, &bext, sizeof bext), SF_TRUE);
    ASSERT_EQ(sf_write_short(sf, pcm.data(), static_cast<sf_count_t>(pcm.size())),
              static_cast<sf_count_t>(pcm.size()));
    sf_close(sf);
  }

  sonorel::RIFFAudioFile f{ccxx::String(path)};
  f.open(ccxx::IO_READ);
  sonorel::ChunkPtr cart_chunk;
  sonorel::ChunkPtr bext_chunk;
  // The guard caps the walk at 100 headers, so a reader that never reaches the end fails the test
  // instead of hanging. An empty type ends the current level: at depth 0 the walk is done,
  // otherwise readChunkFinal leaves the container and the walk continues in its parent.
  for (int guard = 0; guard < 100; ++guard) {
    ccxx::String type = f.readChunkHeader();
    if (type.isEmpty()) {
      if (f.getChunkDepth() == 0) break;
      f.readChunkFinal();
      continue;
    }
    // Every chunk is read so that the walk moves past it; only cart and bext are kept, and a later
    // chunk of the same type replaces an earlier one.
    sonorel::ChunkPtr c = f.readChunk();
    if (type == "cart") cart_chunk = c;
    if (type == "bext") bext_chunk = c;
  }
  ASSERT_FALSE(cart_chunk.isNull());
  ASSERT_FALSE(bext_chunk.isNull());
  // The static_cast assumes readChunk returned a CartChunk for the "cart" type.
  const auto& cart = static_cast<const sonorel::CartChunk&>(*cart_chunk);
  EXPECT_EQ(cart.getVersion(), "0101");
  EXPECT_EQ(cart.getTitle(), "Evening News");
  EXPECT_EQ(cart.getArtist(), "Newsroom");
  EXPECT_EQ(cart.getCut(), "77001");
  EXPECT_EQ(cart.getClient(), "Station");
  EXPECT_EQ(cart.getCategory(), "NEWS");
  EXPECT_EQ(cart.getOutCue(), "...back to you");
  // Dates are compared through getTime, not as DateTime objects.
  EXPECT_EQ(cart.getAirStartDate().getTime(), ccxx::DateTime(2026, 5, 6, 7, 8, 9).getTime());
  EXPECT_EQ(cart.getAirEndDate().getTime(), ccxx::DateTime(2026, 12, 31, 23, 59, 58).getTime());
  EXPECT_EQ(cart.getProducerApp(), "libsndfile test");
  EXPECT_EQ(cart.getLevelReference(), 32768);
  EXPECT_EQ(cart.getPostTimerLabel(0), "SEG1");
  EXPECT_EQ(cart.getPostTimerValue(0), 1000u);
  EXPECT_EQ(cart.getURL(), "https://example.org/news");
  const auto& bext = static_cast<const sonorel::BWFExtensionChunk&>(*bext_chunk);
  EXPECT_EQ(bext.getDescription(), "Evening news bulletin");
  EXPECT_EQ(bext.getOriginator(), "NewsDesk");
  EXPECT_EQ(bext.getOriginatorRef(), "ND-42");
  EXPECT_EQ(bext.getOriginationDate().getTime(), ccxx::DateTime(2026, 5, 6, 7, 8, 9).getTime());
  EXPECT_EQ(bext.getTimeRef(), 1000000u);
  EXPECT_EQ(bext.getCodingHistory().str().substr(0, 29), "A=PCM,F=44100,W=16,M=stereo\r\n");
  {
    // libsndfile chooses the version it writes; both readers must agree on it.
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr);
    SF_BROADCAST_INFO theirs{};
    ASSERT_EQ(sf_command(sf, SFC_GET_BROADCAST_INFO, &theirs, sizeof theirs), SF_TRUE);
    EXPECT_EQ(bext.getVersion(), static_cast<ccxx::uint16>(theirs.version));
    sf_close(sf);
  }

  // The audio is read only after the chunk walk has run to its end.
  const sonorel::AudioFormat& format = f.readAudioDataInitial();
  EXPECT_EQ(format.getChannels(), CHANNELS);
  EXPECT_EQ(format.getSampleRate(), static_cast<ccxx::uint32>(RATE));
  std::vector<short> back(pcm.size() + 16);
  // readAudioData returns the count read, which shrinks the oversized buffer to what the file
  // held.
  back.resize(f.readAudioData(back.data(), back.size()));
  EXPECT_EQ(back, pcm);
}

}  // namespace
