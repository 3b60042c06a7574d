#pragma once

#include "ccxx/data_reader.h"
#include "ccxx/data_writer.h"
#include "ccxx/variant.h"
#include "sonorel/export.h"

namespace sonorel {

// Turns the payload of one kind of ID3v2 frame into a value and back.
class SONOREL_API ID3FrameHandler {
 public:
  virtual ~ID3FrameHandler();
  // Reads the whole payload (the reader is limited to it).
  virtual ccxx::Variant read(ccxx::DataReader& reader) = 0;
  // Writes the frame's length (through the tag) and the payload.
  virtual void write(const ccxx::Variant& value, ccxx::DataWriter& writer) = 0;

 protected:
  ID3FrameHandler() = default;
};

}  // namespace sonorel
