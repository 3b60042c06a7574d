/*
 * Keeps one ID3v2 frame as a tag stores it. Each named flag accessor tests or changes a single bit
 * of flags_ through getFlag and setFlag, and leaves every other bit as it was. flags_ starts at 0,
 * so a new frame has no flag set.
 */
#pragma once

#include "ccxx/string.h"
#include "ccxx/types.h"
#include "ccxx/variant.h"
#include "sonorel/export.h"

namespace sonorel {

// One frame of an ID3v2 tag: its ID, its decoded content and its flag word as stored.
class SONOREL_API ID3v2Frame {
 public:
  // Flag bits in the ID3v2.3 layout.
  static constexpr ccxx::uint16 FLAG_DISCARD_IF_TAG_MODIFIED = 0x8000;
  static constexpr ccxx::uint16 FLAG_DISCARD_IF_FILE_MODIFIED = 0x4000;
  static constexpr ccxx::uint16 FLAG_READ_ONLY = 0x2000;
  static constexpr ccxx::uint16 FLAG_GROUPING_IDENTITY = 0x0020;

  ID3v2Frame(const ccxx::String& id, const ccxx::Variant& value) : id_(id), value_(value) {}

  const ccxx::String& getID() const { return id_; }
  const ccxx::Variant& getValue() const { return value_; }
  // Returns a reference to value_, so a caller can change the content in place.
  ccxx::Variant& getValue() { return value_; }
  void setValue(const ccxx::Variant& value) { value_ = value; }

  ccxx::uint16 getFlags() const { return flags_; }
  // Replaces the whole word, including any bit that has no named accessor here.
  void setFlags(ccxx::uint16 flags) { flags_ = flags; }

  bool getDiscardIfTagModified() const { return getFlag(FLAG_DISCARD_IF_TAG_MODIFIED); }
  void setDiscardIfTagModified(bool on) { setFlag(FLAG_DISCARD_IF_TAG_MODIFIED, on); }
  bool getDiscardIfFileModified() const { return getFlag(FLAG_DISCARD_IF_FILE_MODIFIED); }
  void setDiscardIfFileModified(bool on) { setFlag(FLAG_DISCARD_IF_FILE_MODIFIED, on); }
  bool getReadOnly() const { return getFlag(FLAG_READ_ONLY); }
  void setReadOnly(bool on) { setFlag(FLAG_READ_ONLY, on); }
  bool getGroupingIdentity() const { return getFlag(FLAG_GROUPING_IDENTITY); }
  void setGroupingIdentity(bool on) { setFlag(FLAG_GROUPING_IDENTITY, on); }

 private:
  bool getFlag(ccxx::uint16 bit) const { return (flags_ & bit) != 0; }
  void setFlag(ccxx::uint16 bit, bool on) {
    // The cast is needed because | and & work in int. Example: with flags_ = 0x8020,
    // setFlag(0x0020, false) gives 0x8000.
    flags_ = static_cast<ccxx::uint16>(on ? flags_ | bit : flags_ & ~bit);
  }

  ccxx::String id_;
  ccxx::Variant value_;
  ccxx::uint16 flags_ = 0;
};

}  // namespace sonorel
