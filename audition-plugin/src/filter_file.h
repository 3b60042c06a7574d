#pragma once

#include <memory>
#include <vector>

#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/riff/chunk.h"
#include "sonorel/riff/riff_audio_file.h"

namespace sonorel::flt {

// One file open for the host, for reading or for writing, from the open call to the close call;
// its address is the handle the host names the file by.
class FilterFile {
 public:
  explicit FilterFile(std::unique_ptr<RIFFAudioFile> file);
  ~FilterFile();
  FilterFile(const FilterFile&) = delete;
  FilterFile& operator=(const FilterFile&) = delete;

  // Null once the record has no file left to work on.
  RIFFAudioFile* getFile() { return file_.get(); }
  // The cart and scot chunks read from the file or received from the host, in order.
  std::vector<ChunkPtr>& getChunkList() { return chunk_list_; }
  const std::vector<ChunkPtr>& getChunkList() const { return chunk_list_; }
  // The data chunk's length as its header states it (input files).
  ccxx::uint32 getDataLength() const { return data_length_; }
  void setDataLength(ccxx::uint32 length) { data_length_ = length; }
  AudioFormat& getFormat() { return format_; }
  // Output files: the path in the support layer's 8-bit encoding, for the rename on close.
  const ccxx::String& getPath() const { return path_; }
  void setPath(const ccxx::String& path) { path_ = path; }
  // Output files: the name the file gets on close, built from the cart the host returned; null
  // when this file received none that names it. Kept per file, so that no file is ever renamed
  // after another.
  const ccxx::String& getRenameName() const { return rename_name_; }
  void setRenameName(const ccxx::String& name) { rename_name_ = name; }

 private:
  std::unique_ptr<RIFFAudioFile> file_;
  std::vector<ChunkPtr> chunk_list_;
  ccxx::uint32 data_length_ = 0;
  AudioFormat format_{ENCODING_UNKNOWN, 0, 0, 0, 0};
  ccxx::String path_ = ccxx::String("");
  ccxx::String rename_name_;
};

}  // namespace sonorel::flt
