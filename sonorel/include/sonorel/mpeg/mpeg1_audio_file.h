#pragma once

#include <memory>

#include "ccxx/file.h"
#include "ccxx/string.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_file.h"
#include "sonorel/mpeg/id3_tag.h"
#include "sonorel/mpeg/id3_v1_tag.h"

namespace sonorel {

// An MPEG audio file: a stream of MPEG audio frames, possibly with an ID3v2 tag before it and an
// ID3v1 tag in its last 128 bytes. Reading decodes it to 16-bit PCM through the decoder; writing
// needs no header of its own, the encoded frames are the file.
class SONOREL_API MPEG1AudioFile : public AudioFile {
 public:
  // Takes ownership of file, which is deleted with this object.
  explicit MPEG1AudioFile(ccxx::File* file);
  explicit MPEG1AudioFile(const ccxx::String& path);
  ~MPEG1AudioFile() override;

  // Reads the file's tag: the tag at its start ("TAG": ID3v1; "ID3" with version 2.2, 2.3 or
  // 2.4: ID3v2), else the ID3v1 tag in its last 128 bytes; an ID3v1 tag at the end is also read
  // when the start holds a tag (getEndID3v1Tag). Leaves the reader after the tag read first.
  // Throws ccxx::IOException "Unsupported ID3 tag version" when the file holds none of these,
  // and the tag's own exceptions when it cannot be read (getTag() then holds what was read).
  void readID3();
  // The tag read by readID3(), owned by this file; null before.
  ID3Tag* getTag() const { return tag_.get(); }
  // The ID3v1 tag in the last 128 bytes, when readID3() found one there; null otherwise.
  const ID3v1Tag* getEndID3v1Tag() const { return end_tag_.get(); }
  // Whether getTag() is the ID3v1 tag at the end (the start held none).
  bool isTagAtEnd() const { return tag_at_end_; }

 protected:
  // Learns the stream's format from its first frame, which the decoder finds past any tag, and
  // rewinds to byte 0. Throws ccxx::IOException "no MPEG audio frame found" when the file ends
  // first, and the decoder's exceptions.
  void startReadAudioData(AudioFormat& format) override;
  void startWriteAudioData() override {}
  void finishWriteAudioData() override {}

 private:
  // Reads an ID3v1 tag from the last 128 bytes into end_tag_, if they hold one.
  void readEndID3v1Tag();

  std::unique_ptr<ID3Tag> tag_;
  std::unique_ptr<ID3v1Tag> end_tag_;
  bool tag_at_end_ = false;
};

}  // namespace sonorel
