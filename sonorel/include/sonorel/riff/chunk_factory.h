#pragma once

#include <memory>

#include "ccxx/shared_ptr.h"
#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/riff/chunk.h"

namespace sonorel {

// Which chunk class reads a chunk type: a table from the four type bytes to a maker, so that the
// layers above riff (the broadcast chunks, applications) add their kinds without riff naming
// them. All operations are safe from several threads at once.
class SONOREL_API ChunkFactory {
 public:
  // Makes an unread chunk of one kind with the body length from its header; the caller owns it.
  using Maker = ChunkPtr (*)(ccxx::uint32 length);

  // An empty table.
  ChunkFactory();
  ~ChunkFactory();
  ChunkFactory(const ChunkFactory&) = delete;
  ChunkFactory& operator=(const ChunkFactory&) = delete;

  // The table RIFFAudioFile::makeChunk asks: riff's own kinds ("RIFF", "LIST", "fmt ", "fact",
  // "data") from its first use, and the kinds the layers above register when the library is loaded
  // ("cart", "scot", "bext", "av10", "wfm ").
  static ChunkFactory& global();

  // Registers the maker of a type of exactly four bytes, compared exactly and case-sensitively.
  // The first registration of a type stays: a second one returns false and changes nothing.
  // Throws ccxx::InvalidArgumentException for a type of another length or a null maker.
  bool registerKind(const ccxx::String& type, Maker maker);
  // Registers T for T::TYPE_ID, made by T(length).
  template <typename T>
  bool registerKind() {
    return registerKind(ccxx::String(T::TYPE_ID), &makeOf<T>);
  }
  bool isRegistered(const ccxx::String& type) const;
  // A new chunk of the type's registered kind; null when the type is not registered (any type
  // that is not four bytes long included).
  ChunkPtr make(const ccxx::String& type, ccxx::uint32 length) const;

  // The maker of T: one allocation for the object and its count.
  template <typename T>
  static ChunkPtr makeOf(ccxx::uint32 length) {
    return ccxx::makeShared<T>(length);
  }

 private:
  class Table;
  std::unique_ptr<Table> table_;
};

}  // namespace sonorel
