#pragma once

#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/mpeg/id3_tag.h"

namespace sonorel {

// The fixed 128-byte ID3v1 tag, with the ID3v1.1 track number in the comment field. Every text
// is ISO-8859-1 in a field of fixed width.
class SONOREL_API ID3v1Tag : public ID3Tag {
 public:
  static constexpr const char* ENCODING = "ISO-8859-1";
  static constexpr const char* MARKER = "TAG";
  static constexpr size_t MARKER_SIZE = 3;
  // The whole tag, marker included; it fills the last bytes of a file.
  static constexpr size_t TAG_SIZE = 128;

  ID3v1Tag();
  ID3v1Tag(const ID3v1Tag&) = default;
  ID3v1Tag& operator=(const ID3v1Tag&) = default;
  ~ID3v1Tag() override;

  // Reads the fields after the marker "TAG" (the reader stands just after it). Trailing spaces of
  // the texts are dropped, since many writers fill fields with them. Throws the reader's
  // exception where the data ends early, keeping the fields read so far.
  void read(ccxx::DataReader& reader) override;
  // Writes the whole tag, marker included; characters ISO-8859-1 lacks are written as '?'.
  void write(ccxx::DataWriter& writer) override;

  ccxx::WString getTitle() const override { return title_; }
  void setTitle(const ccxx::WString& title) override { title_ = title; }
  ccxx::WString getArtist() const override { return artist_; }
  void setArtist(const ccxx::WString& artist) override { artist_ = artist; }
  ccxx::WString getAlbum() const override { return album_; }
  void setAlbum(const ccxx::WString& album) override { album_ = album; }
  // Kept in memory only: the tag stores a genre code (getGenreCode).
  ccxx::WString getGenre() const override { return genre_; }
  void setGenre(const ccxx::WString& genre) override { genre_ = genre; }
  ccxx::WString getComment() const override { return comment_; }
  void setComment(const ccxx::WString& comment) override { comment_ = comment; }
  ccxx::uint32 getYear() const override { return year_; }
  void setYear(ccxx::uint32 year) override { year_ = year; }
  ccxx::uint8 getTrackNumber() const override { return track_number_; }
  // Does not change getUseTrackNumber().
  void setTrackNumber(ccxx::uint8 track) override { track_number_ = track; }

  ccxx::uint8 getGenreCode() const { return genre_code_; }
  void setGenreCode(ccxx::uint8 code) { genre_code_ = code; }
  // Whether the comment field carries a track number (ID3v1.1).
  bool getUseTrackNumber() const { return use_track_number_; }
  void setUseTrackNumber(bool use) { use_track_number_ = use; }

 private:
  ccxx::WString title_;
  ccxx::WString artist_;
  ccxx::WString album_;
  ccxx::WString genre_;
  ccxx::WString comment_;
  ccxx::uint32 year_ = 0;
  ccxx::uint8 track_number_ = 0;
  bool use_track_number_ = false;
  ccxx::uint8 genre_code_ = 0;
};

}  // namespace sonorel
