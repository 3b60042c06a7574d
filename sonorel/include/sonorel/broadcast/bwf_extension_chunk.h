#pragma once

#include <ostream>

#include "ccxx/blob.h"
#include "ccxx/date_time.h"
#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/riff/chunk.h"

namespace sonorel {

// The `bext` chunk of the EBU Broadcast Wave Format: description, originator, origination
// date-time, time reference, version, UMID and coding history.
class SONOREL_API BWFExtensionChunk : public Chunk {
 public:
  static const char* const TYPE_ID;

  // Body layout: widths of the fields in the order they are stored.
  static constexpr size_t DESCRIPTION_LENGTH = 256;
  static constexpr size_t ORIGINATOR_LENGTH = 32;
  static constexpr size_t ORIGINATOR_REF_LENGTH = 32;
  static constexpr size_t DATE_LENGTH = 10;
  static constexpr size_t TIME_LENGTH = 8;
  static constexpr size_t UMID_LENGTH = 64;
  static constexpr size_t RESERVED_LENGTH = 190;
  // Body length up to the coding history.
  static constexpr size_t CODING_HISTORY_OFFSET = 602;

  explicit BWFExtensionChunk(unsigned size = 0);
  BWFExtensionChunk(const BWFExtensionChunk&) = default;
  BWFExtensionChunk& operator=(const BWFExtensionChunk&) = default;
  ~BWFExtensionChunk() override;

  // Reads the body; any separator characters in the date and time texts are accepted. On failure
  // the exception passes out (IOException with the parser's message for a bad date or time) and
  // the chunk keeps the values it had before the call.
  void read(ccxx::DataReader& reader) override;
  // Writes the body with zero-filled text fields; the reserved data is not written (190 zero
  // bytes stand in its place).
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;

  ccxx::String getDescription() const { return description_; }
  void setDescription(const ccxx::String& description) { description_ = description; }
  ccxx::String getOriginator() const { return originator_; }
  void setOriginator(const ccxx::String& originator) { originator_ = originator; }
  ccxx::String getOriginatorRef() const { return originator_ref_; }
  void setOriginatorRef(const ccxx::String& ref) { originator_ref_ = ref; }
  ccxx::String getCodingHistory() const { return coding_history_; }
  void setCodingHistory(const ccxx::String& history) { coding_history_ = history; }
  ccxx::DateTime getOriginationDate() const { return origination_date_; }
  void setOriginationDate(const ccxx::DateTime& date) { origination_date_ = date; }
  ccxx::uint64 getTimeRef() const { return time_ref_; }
  void setTimeRef(const ccxx::uint64& samples) { time_ref_ = samples; }
  ccxx::uint16 getVersion() const { return version_; }
  void setVersion(ccxx::uint16 version) { version_ = version; }
  ccxx::Blob getUMID() const { return umid_; }
  void setUMID(const ccxx::Blob& umid) { umid_ = umid; }
  ccxx::Blob getReservedData() const { return reserved_data_; }
  void setReservedData(const ccxx::Blob& data) { reserved_data_ = data; }

 private:
  void readBody(ccxx::DataReader& reader);

  ccxx::String description_;
  ccxx::String originator_;
  ccxx::String originator_ref_;
  ccxx::DateTime origination_date_;
  ccxx::uint64 time_ref_ = 0;
  ccxx::uint16 version_ = 0;
  ccxx::Blob umid_;
  ccxx::Blob reserved_data_;
  ccxx::String coding_history_;
};

}  // namespace sonorel
