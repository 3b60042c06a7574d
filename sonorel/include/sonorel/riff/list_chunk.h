/*
 * Declares the LIST container that ChunkFactory::global() makes for "LIST" headers. Its read and
 * write cover only the list type at the start of the body; RIFFAudioFile walks the sub-chunks that
 * follow, one level deeper.
 */
#pragma once

#include "sonorel/export.h"
#include "sonorel/riff/container_chunk.h"

namespace sonorel {

// A LIST container; its body starts with the list type ("INFO" by default).
class SONOREL_API ListChunk : public ContainerChunk {
 public:
  static constexpr const char* TYPE_ID = "LIST";
  static constexpr const char* DEFAULT_LIST_TYPE = "INFO";

  // The length is the body length from the chunk header, which is how ChunkFactory's makers call
  // it.
  explicit ListChunk(ccxx::uint32 length = 0);
  ListChunk(const ListChunk&) = default;
  ListChunk& operator=(const ListChunk&) = default;
  ~ListChunk() override;

  void read(ccxx::DataReader& reader) override;
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;

  const ccxx::String& getListType() const { return list_type_; }
  void setListType(const ccxx::String& type) { list_type_ = type; }

 private:
  ccxx::String list_type_;
};

}  // namespace sonorel
