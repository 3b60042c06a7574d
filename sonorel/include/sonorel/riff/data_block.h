#pragma once

#include "ccxx/data_reader.h"
#include "ccxx/data_writer.h"
#include "sonorel/export.h"

namespace sonorel {

// Anything that is read and written with the typed binary coders.
class SONOREL_API DataBlock {
 public:
  virtual ~DataBlock();
  // Both throw ccxx::IOException when the reader or writer fails (EOFException where the data ends
  // early, IOException at a context's limit) or a value cannot be stored in its field.
  virtual void read(ccxx::DataReader& reader) = 0;
  virtual void write(ccxx::DataWriter& writer) = 0;

 protected:
  DataBlock() = default;
  DataBlock(const DataBlock&) = default;
  DataBlock& operator=(const DataBlock&) = default;
};

}  // namespace sonorel
