#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include "broadcast_test_support.h"
#include "ccxx/exception.h"
#include "sonorel/broadcast/av10_chunk.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"

using namespace broadcast_test;

namespace {

using Factory = std::function<std::unique_ptr<sonorel::Chunk>(unsigned length)>;

struct Kind {
  const char* name;
  Factory make;
  size_t layout_length;  // bytes a complete body needs at least
};

const Kind KINDS[] = {
    {"scot", [](unsigned n) { return std::make_unique<sonorel::ScottChunk>(n); }, 424},
    {"cart", [](unsigned n) { return std::make_unique<sonorel::CartChunk>(n); }, 2048},
    {"bext", [](unsigned n) { return std::make_unique<sonorel::BWFExtensionChunk>(n); }, 602},
    {"av10", [](unsigned n) { return std::make_unique<sonorel::AV10Chunk>(n); }, 2},
};

// Reads the body in a limited context and without one; only the support library's exceptions
// may come out, and the reader never passes the body and its pad byte.
void readAnyway(const Kind& kind, const Bytes& body) {
  auto limited = kind.make(static_cast<unsigned>(body.size()));
  try {
    readBody(*limited, body);
  } catch (const ccxx::Exception&) {
  }
  if (body.empty()) return;
  auto unlimited = kind.make(static_cast<unsigned>(body.size()));
  bool threw = false;
  ccxx::int64 end = readUnlimited<ccxx::Exception>(*unlimited, body, &threw);
  EXPECT_LE(end, static_cast<ccxx::int64>(body.size() + (body.size() & 1)));
}

}  // namespace

TEST(GarbageBodies, RandomBytesNeverCrashOrLeaveTheChunk) {
  std::mt19937 random(4242);
  for (const Kind& kind : KINDS) {
    SCOPED_TRACE(kind.name);
    for (int round = 0; round < 200; ++round) {
      size_t length = random() % (kind.layout_length + 64);
      Bytes body(length);
      for (auto& b : body) b = static_cast<ccxx::uint8>(random());
      readAnyway(kind, body);
    }
  }
}

TEST(GarbageBodies, MutatedValidBodiesNeverCrash) {
  std::mt19937 random(77);
  for (const Kind& kind : KINDS) {
    SCOPED_TRACE(kind.name);
    auto source = kind.make(0);
    Bytes valid = writeBody(*source);
    for (int round = 0; round < 300; ++round) {
      Bytes body = valid;
      int changes = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < changes && !body.empty(); ++i)
        body[random() % body.size()] = static_cast<ccxx::uint8>(random());
      if (random() % 4 == 0) body.resize(random() % (body.size() + 1));
      readAnyway(kind, body);
    }
  }
}

TEST(GarbageBodies, AnyFullScotRecordReads) {
  // Whatever the 424 bytes hold, unparsable dates fall back and the read succeeds.
  std::mt19937 random(9);
  for (int round = 0; round < 200; ++round) {
    Bytes body(sonorel::ScottChunk::BODY_LENGTH);
    for (auto& b : body) b = static_cast<ccxx::uint8>(random());
    sonorel::ScottChunk scot(static_cast<unsigned>(body.size()));
    EXPECT_NO_THROW(readBody(scot, body));
    // And what was read can be written again.
    EXPECT_EQ(writeBody(scot).size(), sonorel::ScottChunk::BODY_LENGTH);
  }
}
