#pragma once

#include <ostream>

#include "ccxx/blob.h"
#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/broadcast/automation_metadata_chunk.h"
#include "sonorel/export.h"

namespace sonorel {

// The `av10` chunk: a list of short keys, each with a text value. Most keys map onto the shared
// automation fields of the base class, so its contents can move to a cart or scot chunk.
//
// Body: payload length (16 bits, little-endian), the payload, and a zero byte when needed for an
// even length. A payload record is the key, a zero byte, the byte 0x04, the value text and a zero
// byte; the list ends with one more zero byte. The air dates (keys "S" and "K") are stored as
// whole seconds since 1970-01-01 00:00:00 in eight hex digits, on writing and on reading alike.
class SONOREL_API AV10Chunk : public AutomationMetadataChunk {
 public:
  static const char* const TYPE_ID;
  // Byte between a key's terminating zero and its value.
  static constexpr ccxx::uint8 VALUE_MARK = 0x04;
  // Largest payload the 16-bit length field can describe.
  static constexpr size_t MAX_PAYLOAD_LENGTH = 0xFFFF;

  explicit AV10Chunk(unsigned size = 0);
  AV10Chunk(const AV10Chunk&) = default;
  AV10Chunk& operator=(const AV10Chunk&) = default;
  ~AV10Chunk() override;

  // Reads the payload and scans it for records. A payload length beyond the chunk, or a last
  // record without its zero byte, ends the scan at the last complete record without failing.
  void read(ccxx::DataReader& reader) override;
  // Writes the records in key order. Throws IOException, writing nothing, when the payload would
  // not fit its 16-bit length.
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;

  ccxx::uint32 getAudioDuration() const { return audio_duration_; }
  void setAudioDuration(ccxx::uint32 ms) { audio_duration_ = ms; }
  // Kept in memory only: not part of the chunk's bytes.
  ccxx::String getClientInfo() const { return client_info_; }
  void setClientInfo(const ccxx::String& info) { client_info_ = info; }
  ccxx::String getDescription() const { return description_; }
  void setDescription(const ccxx::String& description) { description_ = description; }
  ccxx::String getClass() const { return class_; }
  void setClass(const ccxx::String& value) { class_ = value; }
  // This chunk's own out-cue text (key Q), separate from the base class's out cue.
  ccxx::String getOutCue() const { return out_cue_; }
  void setOutCue(const ccxx::String& out_cue) { out_cue_ = out_cue; }
  ccxx::String getCodes() const { return codes_; }
  void setCodes(const ccxx::String& codes) { codes_ = codes; }
  ccxx::String getG() const { return g_; }
  void setG(const ccxx::String& g) { g_ = g; }
  ccxx::String getSR() const { return sr_; }
  void setSR(const ccxx::String& sr) { sr_ = sr; }

  // The payload write() would store, without the length field and alignment.
  ccxx::Blob buildPayload() const;

 private:
  void store(const ccxx::String& key, const ccxx::String& value);
  void scanPayload(const ccxx::Blob& payload);

  ccxx::uint32 audio_duration_ = 0;
  ccxx::String client_info_;
  ccxx::String description_;
  ccxx::String class_;
  ccxx::String out_cue_;
  ccxx::String codes_;
  ccxx::String g_;
  ccxx::String sr_;
};

}  // namespace sonorel
