#pragma once

#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/riff/data_block.h"

namespace sonorel {

// Base of the metadata tags of MPEG audio files: a tag reads itself from a DataReader, writes
// itself to a DataWriter and offers the common properties, whatever its version stores them as.
class SONOREL_API ID3Tag : public DataBlock {
 public:
  ~ID3Tag() override;

  virtual ccxx::WString getTitle() const = 0;
  virtual void setTitle(const ccxx::WString& title) = 0;
  virtual ccxx::WString getArtist() const = 0;
  virtual void setArtist(const ccxx::WString& artist) = 0;
  virtual ccxx::WString getAlbum() const = 0;
  virtual void setAlbum(const ccxx::WString& album) = 0;
  virtual ccxx::WString getGenre() const = 0;
  virtual void setGenre(const ccxx::WString& genre) = 0;
  virtual ccxx::WString getComment() const = 0;
  virtual void setComment(const ccxx::WString& comment) = 0;
  virtual ccxx::uint32 getYear() const = 0;
  virtual void setYear(ccxx::uint32 year) = 0;
  virtual ccxx::uint8 getTrackNumber() const = 0;
  virtual void setTrackNumber(ccxx::uint8 track) = 0;

 protected:
  ID3Tag() = default;
  ID3Tag(const ID3Tag&) = default;
  ID3Tag& operator=(const ID3Tag&) = default;
};

}  // namespace sonorel
