// The broadcast layer registers its chunks with the library's chunk table when the library is
// loaded, so that the file reader, a layer below, makes them as their classes.

#include <gtest/gtest.h>

#include "sonorel/broadcast/av10_chunk.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/broadcast/waveform_chunk.h"
#include "sonorel/riff/chunk_factory.h"

using ccxx::String;
using sonorel::ChunkFactory;
using sonorel::ChunkPtr;

namespace {

template <typename T>
bool makesA(const char* type) {
  ChunkPtr chunk = ChunkFactory::global().make(String(type), 0);
  return dynamic_cast<T*>(chunk.get()) != nullptr;
}

TEST(BroadcastChunkKinds, AreRegisteredWhenTheLibraryIsLoaded) {
  EXPECT_TRUE(makesA<sonorel::CartChunk>("cart"));
  EXPECT_TRUE(makesA<sonorel::ScottChunk>("scot"));
  EXPECT_TRUE(makesA<sonorel::BWFExtensionChunk>("bext"));
  EXPECT_TRUE(makesA<sonorel::AV10Chunk>("av10"));
  EXPECT_TRUE(makesA<sonorel::WaveformChunk>("wfm "));
  // Exactly as spelled.
  EXPECT_TRUE(ChunkFactory::global().make(String("CART"), 0).isNull());
  EXPECT_TRUE(ChunkFactory::global().make(String("wfm"), 0).isNull());
}

TEST(BroadcastChunkKinds, CannotBeTakenOver) {
  EXPECT_FALSE(ChunkFactory::global().registerKind(String("cart"),
                                                   &ChunkFactory::makeOf<sonorel::WaveformChunk>));
  EXPECT_TRUE(makesA<sonorel::CartChunk>("cart"));
}

}  // namespace
