#include "sonorel/riff/chunk_factory.h"

#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "ccxx/exception.h"
#include "sonorel/riff/data_chunk.h"
#include "sonorel/riff/fact_chunk.h"
#include "sonorel/riff/format_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/riff_chunk.h"

namespace sonorel {

namespace {
// The four type bytes as one key; the byte order does not matter as long as it is always the same.
bool keyOf(const ccxx::String& type, ccxx::uint32* key) {
  if (type.length() != Chunk::TYPE_LENGTH) return false;
  std::memcpy(key, type.data(), Chunk::TYPE_LENGTH);
  return true;
}
}  // namespace

// Reads outnumber writes by far (one look-up a chunk read, a handful of registrations at load),
// so readers share the lock.
class ChunkFactory::Table {
 public:
  mutable std::shared_mutex mutex;
  std::map<ccxx::uint32, Maker> makers;
};

ChunkFactory::ChunkFactory() : table_(std::make_unique<Table>()) {}

ChunkFactory::~ChunkFactory() = default;

ChunkFactory& ChunkFactory::global() {
  // Built at its first use, so that the registrations that other files make while the library
  // loads find it ready whatever order their initialisers run in.
  struct Global {
    ChunkFactory factory;
    Global() {
      factory.registerKind<RIFFChunk>();
      factory.registerKind<ListChunk>();
      factory.registerKind<FormatChunk>();
      factory.registerKind<FactChunk>();
      factory.registerKind<DataChunk>();
    }
  };
  static Global global;
  return global.factory;
}

bool ChunkFactory::registerKind(const ccxx::String& type, Maker maker) {
  ccxx::uint32 key;
  if (!keyOf(type, &key)) {
    throw ccxx::InvalidArgumentException("chunk type must be four bytes: '" + type.str() + "'");
  }
  if (maker == nullptr) {
    throw ccxx::InvalidArgumentException("no maker for chunk type '" + type.str() + "'");
  }
  std::unique_lock<std::shared_mutex> lock(table_->mutex);
  return table_->makers.emplace(key, maker).second;
}

bool ChunkFactory::isRegistered(const ccxx::String& type) const {
  ccxx::uint32 key;
  if (!keyOf(type, &key)) return false;
  std::shared_lock<std::shared_mutex> lock(table_->mutex);
  return table_->makers.count(key) != 0;
}

ChunkPtr ChunkFactory::make(const ccxx::String& type, ccxx::uint32 length) const {
  ccxx::uint32 key;
  if (!keyOf(type, &key)) return nullptr;
  Maker maker = nullptr;
  {
    std::shared_lock<std::shared_mutex> lock(table_->mutex);
    auto it = table_->makers.find(key);
    if (it == table_->makers.end()) return nullptr;
    maker = it->second;
  }
  // Outside the lock: a chunk constructor may itself use the table.
  return maker(length);
}

}  // namespace sonorel
