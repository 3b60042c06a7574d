#pragma once

#include "sonorel/mpeg/id3_frame_handler.h"

namespace sonorel {

// A frame handler that forwards to two member operations of the tag that owns it, so that a tag
// keeps its payload codings as its own operations. Bound to one tag object: a copy of the tag
// makes handlers of its own.
template <typename Tag>
class DelegatingID3FrameHandler : public ID3FrameHandler {
 public:
  using Reader = ccxx::Variant (Tag::*)(ccxx::DataReader&);
  using Writer = void (Tag::*)(const ccxx::Variant&, ccxx::DataWriter&);

  DelegatingID3FrameHandler(Tag& tag, Reader reader, Writer writer)
      : tag_(tag), reader_(reader), writer_(writer) {}

  ccxx::Variant read(ccxx::DataReader& reader) override { return (tag_.*reader_)(reader); }
  void write(const ccxx::Variant& value, ccxx::DataWriter& writer) override {
    (tag_.*writer_)(value, writer);
  }

 private:
  Tag& tag_;
  Reader reader_;
  Writer writer_;
};

}  // namespace sonorel
