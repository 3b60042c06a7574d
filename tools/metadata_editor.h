#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "metadata_vocabulary.h"
#include "sonorel/riff/chunk.h"
#include "sonorel/wave/wave_file.h"

namespace sonorel {
namespace tool {

// Changes to the metadata fields of one WAV file: each value is checked against the room its
// field has before anything is written, and the file is written back with the library's safe
// rewrite, in which only the chunks that changed are written anew and every other byte (the
// audio, the other chunks) is copied as it was. A cart, bext or LIST INFO chunk that the file
// lacks is created (at the end of the RIFF chunk) when one of its fields is set.
class MetadataEditor {
 public:
  struct Change {
    std::string name;
    nlohmann::json before;
    nlohmann::json after;
  };

  // Reads the file. Throws ccxx::IOException when it cannot be read, and FieldError when it has
  // errors (a truncated or damaged file is never rewritten).
  explicit MetadataEditor(const std::string& path);

  const std::string& getPath() const { return path_; }
  // The audio's sample rate (for times given in samples); 0 when the file has no audio format.
  ccxx::uint32 getSampleRate() const { return sample_rate_; }
  bool hasChunk(MetadataChunk chunk) const;
  // The value of a field as the file (with the changes so far) holds it; null when its chunk is
  // absent.
  nlohmann::json get(const MetadataField& field) const;

  // Sets a field from the text form of its value (MetadataVocabulary::parse). Returns false and
  // changes nothing when the field holds that value already. Throws FieldError when the value
  // does not fit, the field cannot be set, or its chunk is absent and is not one that is created.
  bool set(const std::string& name, const std::string& text);

  // The fields whose values differ from the file's, in the order they were first set.
  const std::vector<Change>& getChanges() const { return changes_; }

  // Checks that every changed chunk stores the values as they were set, by writing it and reading
  // it back; throws FieldError naming the first field that would read back otherwise.
  void check() const;
  // check(), then writes the file (nothing when nothing changed). Throws FieldError or
  // ccxx::IOException, leaving the file as it was; a read-only file is refused.
  void save();

 private:
  struct InfoItem {
    std::string id;
    // The item's body as stored, kept for the items that are not changed.
    std::string body;
  };

  ChunkPtr& working(MetadataChunk chunk);
  std::vector<InfoItem>& infoItems();
  std::string infoText(const std::string& id) const;
  ChunkPtr buildInfoList() const;

  std::string path_;
  WaveFile wave_;
  ccxx::uint32 sample_rate_ = 0;
  // Copies of the chunks being changed (new chunks for the ones created), by kind.
  std::map<MetadataChunk, ChunkPtr> working_;
  bool info_changed_ = false;
  std::vector<InfoItem> info_items_;
  std::vector<Change> changes_;
};

}  // namespace tool
}  // namespace sonorel
