#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ccxx/types.h"
#include "sonorel/riff/chunk.h"
#include "sonorel/wave/wave_file.h"

namespace sonorel {
namespace tool {

// The kinds of value a metadata field holds.
// DECIMAL: a number with at most two decimals, stored in hundredths of its unit.
enum class FieldType { TEXT, INTEGER, MILLISECONDS, SAMPLES, DATE_TIME, FLAG, DECIMAL };

// The chunks whose fields the vocabulary names.
enum class MetadataChunk { CART, SCOT, BEXT, AV10, INFO };

// A value that does not fit its field, or a name that is no field; the message says why.
class FieldError : public std::runtime_error {
 public:
  explicit FieldError(const std::string& message) : std::runtime_error(message) {}
};

// One field of the vocabulary: its dotted name, its type, the room its chunk gives it, and how it
// is read from and written to the chunk object. Values travel as JSON values: text and
// date-times (ISO 8601) as strings, integers, milliseconds and samples as numbers, flags as
// booleans, an unset field as null.
struct MetadataField {
  std::string name;
  MetadataChunk chunk = MetadataChunk::CART;
  FieldType type = FieldType::TEXT;
  // Bytes of a fixed-width text field; 0 when the chunk bounds it only as a whole.
  size_t width = 0;
  // The range of a number.
  ccxx::int64 min = 0;
  ccxx::uint64 max = 0;
  // Whether the field can be unset (an unused timer slot, a hook without a time).
  bool nullable = false;
  std::function<nlohmann::json(const Chunk&)> get;
  // Empty for a field that is shown but cannot be set. May throw FieldError.
  std::function<void(Chunk&, const nlohmann::json&)> set;
};

// The named fields of the metadata chunks (cart, scot, bext, av10 and the items of LIST INFO),
// with the parsing and printing of their values. Every name is "chunk.field", with the unit at
// the end where there is one ("scot.eom_start_ms"); slots of a chunk are "cart.timers[0].label".
class MetadataVocabulary {
 public:
  // Every field with a fixed name, in the order the tool lists them (the items of LIST INFO are
  // named after their ids: "info.INAM").
  static const std::vector<MetadataField>& fields();
  // The field of a name, LIST INFO items included; throws FieldError for an unknown name.
  static MetadataField find(const std::string& name);

  static const char* chunkName(MetadataChunk chunk);
  static const char* typeName(FieldType type);

  // The chunk of a kind inside the RIFF chunk of a file's chunk list (WaveFile::getChunks()):
  // null when there is none; a node whose error is set when it could not be read. For INFO, the
  // LIST chunk of type INFO.
  static const ChunkNode* findChunk(const std::vector<ChunkNode>& top, MetadataChunk chunk);

  // The values of every field of the metadata chunks the file has, in vocabulary order, then the
  // LIST INFO items in file order.
  static std::vector<std::pair<std::string, nlohmann::json>> read(
      const std::vector<ChunkNode>& top);
  // The same values nested by their names: {"cart": {"title": ..., "timers": [{...}, ...]}, ...}.
  static nlohmann::json nest(const std::vector<std::pair<std::string, nlohmann::json>>& values);

  // The value of a text as given on the command line or in a table. Times take "12.3s",
  // "00:00:12.300", "529200smp" (samples at sample_rate) or a plain number in the field's own
  // unit; date-times "2026-01-31T06:00:00" (a space for the T, or the date alone); flags
  // true/false, yes/no, on/off, 1/0; an empty text unsets a field that can be unset. Throws
  // FieldError naming the field.
  static nlohmann::json parse(const MetadataField& field, const std::string& text,
                              ccxx::uint32 sample_rate);
  // The text form of a value: texts as they are, numbers in decimal, flags true or false, an
  // unset value empty.
  static std::string format(const nlohmann::json& value);
};

}  // namespace tool
}  // namespace sonorel
