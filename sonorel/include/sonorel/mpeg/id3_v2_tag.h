#pragma once

#include <map>
#include <memory>

#include "ccxx/blob.h"
#include "ccxx/string.h"
#include "ccxx/types.h"
#include "ccxx/variant.h"
#include "sonorel/export.h"
#include "sonorel/mpeg/id3_frame_handler.h"
#include "sonorel/mpeg/id3_tag.h"
#include "sonorel/mpeg/id3_v2_frame.h"

namespace sonorel {

// An ID3v2 tag: its frames, each decoded into a Variant by the handler installed for its ID
// (text: wide string; numeric: unsigned number; comment: map of "lang", "desc" and "comment";
// timestamp: date-time value; anything else: the payload as a Blob), and the common properties
// on top of them. The subclasses fix what differs between versions 2.2, 2.3 and 2.4.
class SONOREL_API ID3v2Tag : public ID3Tag {
 public:
  static constexpr const char* ENCODING = "ISO-8859-1";
  static constexpr const char* WIDE_ENCODING = "UCS-2";
  static constexpr const char* MARKER = "ID3";
  // "ID3", two version bytes, the flag byte and the 28-bit size.
  static constexpr size_t HEADER_SIZE = 10;
  static constexpr ccxx::uint8 FLAG_UNSYNCHRONISATION = 0x80;
  static constexpr ccxx::uint8 FLAG_EXTENDED_HEADER = 0x40;
  static constexpr ccxx::uint8 FLAG_FOOTER = 0x10;
  static const ccxx::Variant null_value_;

  using FrameMap = std::multimap<ccxx::String, ID3v2Frame>;

  ~ID3v2Tag() override;

  // Reads the rest of the tag after "ID3" and the two version bytes; the reader ends after it.
  // An unsynchronised tag is resynchronised first; zero bytes where a frame would start are the
  // padding and end the frames. Throws ccxx::IOException "unsupported tag type", "invalid frame
  // length", "no suitable frame handler found" or "invalid encoding byte"; the frames read before
  // a failure stay in the tag.
  void read(ccxx::DataReader& reader) override;
  // Writes the whole tag: the header ("ID3", version, flags 0, size), then every frame in ID
  // order with its header and payload. Texts go out as ISO-8859-1 where they fit, else as UTF-16
  // with a byte-order mark. Throws "no suitable frame handler found" and "invalid value type for
  // generic encode".
  void write(ccxx::DataWriter& writer) override;

  // 2, 3 or 4.
  virtual ccxx::uint8 getMajorVersion() const = 0;

  ccxx::WString getTitle() const override;
  void setTitle(const ccxx::WString& title) override;
  ccxx::WString getArtist() const override;
  void setArtist(const ccxx::WString& artist) override;
  ccxx::WString getAlbum() const override;
  void setAlbum(const ccxx::WString& album) override;
  ccxx::WString getGenre() const override;
  void setGenre(const ccxx::WString& genre) override;
  // The text of the first comment frame with an empty description; empty when there is none.
  ccxx::WString getComment() const override;
  // Sets that frame's text, or adds a comment frame in English with an empty description.
  void setComment(const ccxx::WString& comment) override;
  ccxx::uint32 getYear() const override;
  void setYear(ccxx::uint32 year) override;
  ccxx::uint8 getTrackNumber() const override;
  void setTrackNumber(ccxx::uint8 track) override;

  // The frames in ID order; frames of one ID in the order they were read or added.
  const FrameMap& getFrames() const { return frames_; }
  // Adds a frame after any others of its ID.
  void addFrame(const ID3v2Frame& frame) { frames_.emplace(frame.getID(), frame); }
  // The header's flag byte as read.
  ccxx::uint8 getFlags() const { return flags_; }
  // The tag's size from its header (header and footer not included).
  ccxx::uint32 getTagLength() const { return tag_length_; }

  // A value below 2^28 in four 7-bit groups, most significant first, one per byte; and back (bit
  // 7 of each byte is dropped).
  static ccxx::uint32 encode28BitLength(ccxx::uint32 value);
  static ccxx::uint32 decode28BitLength(ccxx::uint32 value);
  // The text of a text frame's payload (encoding byte, then the text), for frames kept as a Blob.
  static ccxx::WString decodeTextPayload(const ccxx::Blob& payload);

  virtual const char* getAlbumFrameID() const = 0;
  virtual const char* getArtistFrameID() const = 0;
  virtual const char* getCommentFrameID() const = 0;
  virtual const char* getLengthFrameID() const = 0;
  virtual const char* getTitleFrameID() const = 0;
  virtual const char* getYearFrameID() const = 0;
  virtual const char* getGenreFrameID() const = 0;
  virtual const char* getTrackNumberFrameID() const = 0;

 protected:
  ID3v2Tag();
  // Copies the frames, the flags and the length; the copy's subclass installs its own handlers.
  ID3v2Tag(const ID3v2Tag& other);
  ID3v2Tag& operator=(const ID3v2Tag& other);

  virtual void readHeaderFields(ccxx::DataReader& reader);
  virtual void writeHeaderFields(ccxx::DataWriter& writer);
  virtual ccxx::uint32 readFrameLength(ccxx::DataReader& reader) = 0;
  virtual void writeFrameLength(ccxx::DataWriter& writer, ccxx::uint32 length) = 0;
  virtual ccxx::String readFrameID(ccxx::DataReader& reader) = 0;
  virtual void writeFrameID(ccxx::DataWriter& writer, const ccxx::String& id) = 0;
  virtual void readFrameHeaderFields(ccxx::DataReader& reader, ID3v2Frame& frame);
  virtual void writeFrameHeaderFields(ccxx::DataWriter& writer, ID3v2Frame& frame);
  // Bytes of a frame header: ID, length and header fields.
  virtual size_t getFrameHeaderSize() const = 0;
  // Whether the header's unsynchronisation flag covers the tag as a whole (ID3v2.2 and 2.3);
  // ID3v2.4 resynchronises frame by frame instead.
  virtual bool isUnsynchronisedAsAWhole() const { return true; }
  // Undoes what a frame's flags say was done to its payload; false when the payload cannot be
  // decoded here (compressed or encrypted) and is to be kept as it is, a Blob.
  virtual bool preparePayload(const ID3v2Frame& frame, ccxx::Blob& payload);

  ID3FrameHandler* lookupFrameHandler(const ccxx::String& id) const;
  void setFrameHandler(const ccxx::String& id, std::unique_ptr<ID3FrameHandler> handler);
  void removeFrameHandler(const ccxx::String& id);
  // Installs the handlers every version has, under the version's frame IDs.
  void installStandardHandlers();

  const ccxx::Variant& lookupFrame(const ccxx::String& id) const;
  // Inserts a frame with a null value when there is none.
  ccxx::Variant& lookupFrame(const ccxx::String& id);

  // Payload codings, for the handlers. Each reader reads what its limited reader holds; each
  // writer starts with beginFramePayload.
  ccxx::Variant readTextPayload(ccxx::DataReader& reader);
  void writeTextPayload(const ccxx::Variant& value, ccxx::DataWriter& writer);
  ccxx::Variant readNumericPayload(ccxx::DataReader& reader);
  void writeNumericPayload(const ccxx::Variant& value, ccxx::DataWriter& writer);
  ccxx::Variant readCommentPayload(ccxx::DataReader& reader);
  void writeCommentPayload(const ccxx::Variant& value, ccxx::DataWriter& writer);
  ccxx::Variant readGenericPayload(ccxx::DataReader& reader);
  void writeGenericPayload(const ccxx::Variant& value, ccxx::DataWriter& writer);
  // The frame's length, then its header fields (for the frame being written).
  void beginFramePayload(ccxx::DataWriter& writer, ccxx::uint32 length);

  // Everything left in the reader's context.
  static ccxx::Blob readRest(ccxx::DataReader& reader);
  // The text after an encoding byte, trailing terminators dropped, several strings joined by
  // " / ".
  static ccxx::WString decodeText(ccxx::uint8 encoding, const ccxx::uint8* data, size_t length);

 private:
  void readFrames(ccxx::DataReader& reader);

  FrameMap frames_;
  std::map<ccxx::String, std::unique_ptr<ID3FrameHandler>> handlers_;
  ccxx::uint8 flags_ = 0;
  ccxx::uint32 tag_length_ = 0;
  // The frame whose payload is being written.
  ID3v2Frame* writing_ = nullptr;
};

}  // namespace sonorel
