// The table of chunk kinds that RIFFAudioFile makes its chunks from, and the rules for adding to
// it: exact four-byte types, the first registration staying, safe use from several threads.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ccxx/exception.h"
#include "sonorel/riff/chunk_factory.h"
#include "sonorel/riff/data_chunk.h"
#include "sonorel/riff/fact_chunk.h"
#include "sonorel/riff/format_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/riff/riff_audio_file.h"
#include "sonorel/riff/riff_chunk.h"

using ccxx::String;
using sonorel::ChunkFactory;
using sonorel::ChunkPtr;

namespace {

// Exposes the file's chunk making, which reading a header uses.
class ChunkMakingFile : public sonorel::RIFFAudioFile {
 public:
  ChunkMakingFile() : RIFFAudioFile(String("never-opened.wav")) {}
  using RIFFAudioFile::makeChunk;
};

// Two makers of the same type told apart by the length they give their chunk.
ChunkPtr makeFirst(ccxx::uint32) {
  return ccxx::makeShared<sonorel::OpaqueChunk>(String("kind"), 1);
}
ChunkPtr makeSecond(ccxx::uint32) {
  return ccxx::makeShared<sonorel::OpaqueChunk>(String("kind"), 2);
}

// A kind of the application's own, registered with the library's table.
class ApplicationChunk : public sonorel::OpaqueChunk {
 public:
  static constexpr const char* TYPE_ID = "appx";
  explicit ApplicationChunk(ccxx::uint32 length) : OpaqueChunk(String(TYPE_ID), length) {}
};

TEST(ChunkFactory, ANewTableMakesNothing) {
  ChunkFactory factory;
  EXPECT_FALSE(factory.isRegistered(String("data")));
  EXPECT_TRUE(factory.make(String("data"), 4).isNull());
}

TEST(ChunkFactory, ARegisteredKindIsMadeWithTheHeadersLength) {
  ChunkFactory factory;
  EXPECT_TRUE(factory.registerKind<sonorel::FactChunk>());
  EXPECT_TRUE(factory.isRegistered(String("fact")));
  ChunkPtr chunk = factory.make(String("fact"), 12);
  ASSERT_NE(dynamic_cast<sonorel::FactChunk*>(chunk.get()), nullptr);
  EXPECT_EQ(chunk->getLength(), 12u);
  // Each call makes a chunk of its own.
  EXPECT_NE(factory.make(String("fact"), 12).get(), chunk.get());
}

TEST(ChunkFactory, TypesAreComparedAsExactlyFourBytes) {
  ChunkFactory factory;
  factory.registerKind<sonorel::FactChunk>();
  for (const char* other : {"FACT", "Fact", "fac", "facts", " fac", "act "}) {
    EXPECT_FALSE(factory.isRegistered(String(other))) << other;
    EXPECT_TRUE(factory.make(String(other), 4).isNull()) << other;
  }
  EXPECT_TRUE(factory.make(String(), 4).isNull());
  // A type with a zero byte in it is a type like any other.
  EXPECT_TRUE(factory.registerKind(String("a\0b\0", 4), &makeFirst));
  EXPECT_TRUE(factory.isRegistered(String("a\0b\0", 4)));
  EXPECT_FALSE(factory.isRegistered(String("a\0b\1", 4)));
}

TEST(ChunkFactory, TheFirstRegistrationOfATypeStays) {
  ChunkFactory factory;
  EXPECT_TRUE(factory.registerKind(String("kind"), &makeFirst));
  EXPECT_FALSE(factory.registerKind(String("kind"), &makeSecond));
  EXPECT_FALSE(factory.registerKind(String("kind"), &makeFirst));
  EXPECT_EQ(factory.make(String("kind"), 0)->getLength(), 1u);
}

TEST(ChunkFactory, RefusesTypesOfOtherLengthsAndNullMakers) {
  ChunkFactory factory;
  EXPECT_THROW(factory.registerKind(String("abc"), &makeFirst), ccxx::InvalidArgumentException);
  EXPECT_THROW(factory.registerKind(String("abcde"), &makeFirst), ccxx::InvalidArgumentException);
  EXPECT_THROW(factory.registerKind(String(), &makeFirst), ccxx::InvalidArgumentException);
  EXPECT_THROW(factory.registerKind(String("abcd"), nullptr), ccxx::InvalidArgumentException);
  EXPECT_FALSE(factory.isRegistered(String("abcd")));
}

TEST(ChunkFactory, ConcurrentRegistrationsOfOneTypeHaveOneWinner) {
  ChunkFactory factory;
  constexpr int THREADS = 8;
  std::vector<int> won(THREADS, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&factory, &won, t] {
      // Each thread also adds a type of its own and looks up the others' while they are added.
      std::string own = "th" + std::to_string(t) + " ";
      own.resize(4);
      factory.registerKind(String(own), &makeSecond);
      won[t] = factory.registerKind(String("same"), t % 2 ? &makeFirst : &makeSecond) ? 1 : 0;
      for (int u = 0; u < THREADS; ++u) factory.make(String("th" + std::to_string(u) + " "), 0);
    });
  }
  for (std::thread& thread : threads) thread.join();
  int winners = 0;
  for (int w : won) winners += w;
  EXPECT_EQ(winners, 1);
  for (int t = 0; t < THREADS; ++t) {
    EXPECT_TRUE(factory.isRegistered(String("th" + std::to_string(t) + " "))) << t;
  }
}

TEST(ChunkFactory, TheLibrarysTableHasRiffsOwnKinds) {
  ChunkFactory& factory = ChunkFactory::global();
  EXPECT_NE(dynamic_cast<sonorel::RIFFChunk*>(factory.make(String("RIFF"), 4).get()), nullptr);
  EXPECT_NE(dynamic_cast<sonorel::ListChunk*>(factory.make(String("LIST"), 4).get()), nullptr);
  EXPECT_NE(dynamic_cast<sonorel::FormatChunk*>(factory.make(String("fmt "), 16).get()), nullptr);
  EXPECT_NE(dynamic_cast<sonorel::FactChunk*>(factory.make(String("fact"), 4).get()), nullptr);
  EXPECT_NE(dynamic_cast<sonorel::DataChunk*>(factory.make(String("data"), 0).get()), nullptr);
  // Nobody may take a built-in type over.
  EXPECT_FALSE(factory.registerKind(String("data"), &makeFirst));
  EXPECT_NE(dynamic_cast<sonorel::DataChunk*>(factory.make(String("data"), 0).get()), nullptr);
}

TEST(ChunkFactory, TheFileMakesUnregisteredTypesOpaqueAndRegisteredOnesAsTheirKind) {
  ChunkMakingFile file;
  ChunkPtr unknown = file.makeChunk(String("zzzz"), 6);
  auto* opaque = dynamic_cast<sonorel::OpaqueChunk*>(unknown.get());
  ASSERT_NE(opaque, nullptr);
  EXPECT_EQ(unknown->getType(), String("zzzz"));
  EXPECT_EQ(unknown->getLength(), 6u);
  EXPECT_NE(dynamic_cast<sonorel::DataChunk*>(file.makeChunk(String("data"), 0).get()), nullptr);
  // A kind an application adds after the library is loaded is made from then on.
  if (!ChunkFactory::global().isRegistered(String("appx"))) {
    EXPECT_EQ(dynamic_cast<ApplicationChunk*>(file.makeChunk(String("appx"), 2).get()), nullptr);
  }
  ChunkFactory::global().registerKind<ApplicationChunk>();
  ChunkPtr added = file.makeChunk(String("appx"), 2);
  ASSERT_NE(dynamic_cast<ApplicationChunk*>(added.get()), nullptr);
  EXPECT_EQ(added->getLength(), 2u);
}

}  // namespace
