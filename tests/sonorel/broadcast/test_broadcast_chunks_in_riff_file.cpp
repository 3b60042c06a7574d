// The broadcast chunks inside a RIFF file: written with the file writer, read back with the
// chunk walker, so that the chunk lengths, pad bytes and reader contexts of both work together.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "broadcast_test_support.h"
#include "sonorel/broadcast/av10_chunk.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/riff/data_chunk.h"
#include "sonorel/riff/riff_audio_file.h"
#include "sonorel/riff/riff_chunk.h"
#include "sonorel/wave/wave_file.h"
#include "support/temp_folder.h"

using namespace broadcast_test;
using ccxx::DateTime;
using ccxx::dynamicPointerCast;
using ccxx::makeShared;
using sonorel::AV10Chunk;
using sonorel::BWFExtensionChunk;
using sonorel::CartChunk;
using sonorel::ChunkNode;
using sonorel::ChunkPtr;
using sonorel::RIFFAudioFile;
using sonorel::ScottChunk;
using sonorel::WaveFile;

namespace {

class BroadcastChunksInRiffFile : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_.file(name); }

  // Every chunk of the file, depth first in file order.
  static std::vector<ChunkPtr> readAll(const std::string& p) {
    std::vector<ChunkPtr> chunks;
    WaveFile::read(ccxx::String(p)).visit([&chunks](const ChunkNode& node) {
      chunks.push_back(node.chunk);
      return true;
    });
    return chunks;
  }

  test_support::TempFolder dir_{"sonorel_bcast"};
};

}  // namespace

TEST_F(BroadcastChunksInRiffFile, WrittenAndReadBack) {
  auto scot = makeShared<ScottChunk>();
  scot->setTitle("Morning Drive");
  scot->setAudioStartTime(500);
  scot->setAudioEndTime(185430);
  scot->setHookStartTime(1000);
  scot->setHookEOMTime(2000);
  scot->setHookEndTime(3000);
  scot->setTriggerID(3, 4);
  scot->setTriggerTime(3, 5461325u * 100u);
  auto cart = makeShared<CartChunk>();
  cart->setCut("12345");
  cart->setTagText("odd tag");
  cart->setAirEndDate(DateTime(2030, 1, 2, 3, 4, 5));
  auto bext = makeShared<BWFExtensionChunk>();
  bext->setCodingHistory("A=PCM");
  bext->setOriginationDate(DateTime(2023, 7, 14, 13, 45, 30));
  auto av10 = makeShared<AV10Chunk>();
  av10->setCart("4711");
  av10->setAirStartDate(DateTime(2026, 12, 12, 13, 0, 5));

  std::string p = path("broadcast.wav");
  {
    RIFFAudioFile f{ccxx::String(p)};
    f.open(ccxx::IO_WRITE);
    f.writeChunk(ChunkPtr(new sonorel::RIFFChunk()));
    f.writeChunk(scot);
    f.writeChunk(cart);
    f.writeChunk(bext);
    f.writeChunk(av10);
    f.writeChunk(ChunkPtr(new sonorel::DataChunk()));
    const ccxx::uint8 three[3] = {1, 2, 3};
    f.writeChunkData(three, 3);
    f.writeChunkDataFinal();
    f.writeChunkFinal();
  }

  std::vector<ChunkPtr> chunks = readAll(p);
  ASSERT_EQ(chunks.size(), 6u);
  auto scot_back = dynamicPointerCast<ScottChunk>(chunks[1]);
  auto cart_back = dynamicPointerCast<CartChunk>(chunks[2]);
  auto bext_back = dynamicPointerCast<BWFExtensionChunk>(chunks[3]);
  auto av10_back = dynamicPointerCast<AV10Chunk>(chunks[4]);
  ASSERT_TRUE(scot_back && cart_back && bext_back && av10_back);

  EXPECT_EQ(scot_back->getLength(), 424u);
  EXPECT_EQ(scot_back->getTitle(), "Morning Drive");
  EXPECT_EQ(scot_back->getAudioEndTime(), 185430u);
  EXPECT_EQ(scot_back->getHookEOMTime(), 2000);
  EXPECT_EQ(scot_back->getTriggerTime(3), 5461325u * 100u);
  // The pad byte of the odd tag text lies inside the chunk and is counted in its length.
  EXPECT_EQ(cart_back->getLength(), 2048u + 8u);
  EXPECT_EQ(cart_back->getCut(), "12345");
  EXPECT_EQ(cart_back->getTagText(), "odd tag");
  EXPECT_EQ(cart_back->getAirEndDate(), DateTime(2030, 1, 2, 3, 4, 5));
  EXPECT_EQ(bext_back->getLength(), 602u + 6u);
  EXPECT_EQ(bext_back->getCodingHistory(), "A=PCM");
  EXPECT_EQ(bext_back->getOriginationDate(), DateTime(2023, 7, 14, 13, 45, 30));
  EXPECT_EQ(av10_back->getCart(), "4711");
  EXPECT_EQ(av10_back->getAirStartDate(), DateTime(2026, 12, 12, 13, 0, 5));
  EXPECT_EQ(chunks[5]->getType(), "data");
}

TEST_F(BroadcastChunksInRiffFile, ForeignLayoutsAroundTheRecords) {
  // A scot body of 432 bytes (as the CS6 plug-in writes it) and a cart whose odd length has its
  // pad byte outside the chunk, each followed by another chunk that must still be found.
  ScottChunk scot;
  scot.setTitle("CS6");
  Bytes scot_body = writeBody(scot);
  append(scot_body, {0, 0, 0, 0, 'A', 'U', 'D', 'N'});
  CartChunk cart;
  cart.setTagText("abc");
  Bytes cart_body = writeBody(cart);
  cart_body.pop_back();  // 2051 bytes: the tag text without the writer's own alignment
  Bytes fact_body = le32(77);

  Bytes body = bytesOf("WAVE");
  auto add = [&](const char* type, const Bytes& b) {
    append(body, bytesOf(type));
    append(body, le32(static_cast<ccxx::uint32>(b.size())));
    append(body, b);
    if (b.size() % 2) body.push_back(0);
  };
  add("scot", scot_body);
  add("cart", cart_body);
  add("fact", fact_body);
  Bytes file = bytesOf("RIFF");
  append(file, le32(static_cast<ccxx::uint32>(body.size())));
  append(file, body);
  std::string p = path("foreign.wav");
  {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }

  std::vector<ChunkPtr> chunks = readAll(p);
  ASSERT_EQ(chunks.size(), 4u);
  auto scot_back = dynamicPointerCast<ScottChunk>(chunks[1]);
  auto cart_back = dynamicPointerCast<CartChunk>(chunks[2]);
  ASSERT_TRUE(scot_back && cart_back);
  EXPECT_EQ(scot_back->getTitle(), "CS6");
  EXPECT_EQ(cart_back->getTagText(), "abc");
  EXPECT_EQ(chunks[3]->getType(), "fact");
}
