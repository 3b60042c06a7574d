#pragma once

#include <memory>
#include <ostream>

#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/riff/data_block.h"

namespace sonorel {

// The encoding-specific block that follows the fixed fields of a "fmt " chunk. Its length is fixed
// by the subclass; it reads and writes in the byte order the chunk has selected.
class SONOREL_API FormatExtension : public DataBlock {
 public:
  ~FormatExtension() override;

  void read(ccxx::DataReader& reader) override = 0;
  void write(ccxx::DataWriter& writer) override = 0;
  virtual void dump(std::ostream& os, unsigned indent) const = 0;
  // A copy of the same class, so that a chunk copied by value owns an extension of its own.
  virtual std::unique_ptr<FormatExtension> clone() const = 0;

  ccxx::uint16 getLength() const { return length_; }

 protected:
  explicit FormatExtension(ccxx::uint16 length);
  FormatExtension(const FormatExtension&) = default;
  FormatExtension& operator=(const FormatExtension&) = default;

 private:
  ccxx::uint16 length_;
};

}  // namespace sonorel
