/*
 * Runs the metadata subcommands: listing the field vocabulary, reading or setting fields of one
 * file, exporting the fields of many files (folders expanded) as a CSV or JSON table, and
 * importing such a table back into the files it names. Reading goes through WaveFile and
 * MetadataVocabulary, writing through MetadataEditor. Field names are checked before any file is
 * touched, and a bad name or table returns 2; a file that fails is reported on stderr, the others
 * go on, and the result is 1.
 */
#include "meta_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "ccxx/exception.h"
#include "csv_table.h"
#include "json_text.h"
#include "metadata_editor.h"
#include "metadata_vocabulary.h"
#include "progress_bar.h"

namespace sonorel {
namespace tool {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// 0 for success, 1 when some file failed, 2 when the command line or table was refused before any
// file changed.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
const char* const PATH_COLUMN = "path";

// Both path and reason are made safe for a terminal, since either may quote bytes from a file or a
// table.
void report(const std::string& path, const std::string& reason) {
  std::cerr << "sonorel: " << terminalSafe(path) << ": " << terminalSafe(reason) << std::endl;
}

bool stdoutIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

std::string lowerCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The comparison ignores case: 'TAKE.WAV' and 'x.Bwf' both count, and other files in a folder are
// skipped.
bool isWaveName(const fs::path& p) {
  std::string ext = lowerCase(p.extension().string());
  return ext == ".wav" || ext == ".bwf";
}

// The files named, with the WAV files of the folders named (searched through, in name order).
std::vector<std::string> filesOf(const std::vector<std::string>& paths, bool& failed) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code error;
    // Anything that is not a readable folder, including a path that does not exist, is kept as a
    // file, so its failure shows up when it is read.
    if (!fs::is_directory(path, error)) {
      files.push_back(path);
      continue;
    }
    std::vector<std::string> found;
    fs::recursive_directory_iterator it(path, error), end;
    // An error while walking stops the walk of that folder only; the files found before it are
    // kept and failed is set.
    for (; !error && it != end; it.increment(error)) {
      if (it->is_regular_file(error) && isWaveName(it->path()))
        found.push_back(it->path().string());
    }
    if (error) {
      report(path, error.message());
      failed = true;
    }
    // Sorting is done per folder, by full path string, so the order of the paths named on the
    // command line is kept.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

// The text of a table cell or a JSON member, as set() takes it.
std::string cellText(const json& value) {
  // Strings pass through unchanged; numbers, booleans and null from a JSON table become text
  // through the vocabulary's formatting, so set() receives text either way.
  if (value.is_string()) return value.get<std::string>();
  return MetadataVocabulary::format(value);
}

// The quotes let an empty text be told apart from an unset value in the dry-run lines.
std::string quoted(const json& value) {
  if (value.is_null()) return "(unset)";
  if (value.is_string()) return "'" + terminalSafe(value.get<std::string>()) + "'";
  return MetadataVocabulary::format(value);
}

struct ImportRow {
  std::string path;
  std::vector<std::pair<std::string, std::string>> cells;
};

std::vector<ImportRow> readTable(const std::string& table) {
  std::ifstream in(table, std::ios::binary);
  if (!in) throw std::runtime_error("cannot be read");
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  size_t first = text.find_first_not_of(" \t\r\n");
  std::vector<ImportRow> rows;
  // A table counts as JSON when it is named .json or when its first non-blank character is '[';
  // otherwise it is read as CSV, whatever its extension.
  bool is_json = lowerCase(fs::path(table).extension().string()) == ".json" ||
                 (first != std::string::npos && text[first] == '[');
  if (is_json) {
    // A syntax error throws nlohmann's parse error, which importMeta reports with status 2.
    json doc = json::parse(text);
    if (!doc.is_array()) throw std::runtime_error("a JSON table is an array of objects");
    for (const json& object : doc) {
      if (!object.is_object() || !object.contains(PATH_COLUMN) || !object[PATH_COLUMN].is_string())
        throw std::runtime_error("every object of a JSON table needs a \"path\"");
      ImportRow row{object[PATH_COLUMN].get<std::string>(), {}};
      // nlohmann::json keeps object members sorted by key, so the cells are applied in name order,
      // not in the order they appear in the file.
      for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() != PATH_COLUMN) row.cells.emplace_back(it.key(), cellText(it.value()));
      }
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<CsvTable::Row> table_rows = CsvTable::parse(text);
  // An empty table, or one whose first cell is not exactly path, is refused.
  if (table_rows.empty() || table_rows[0].empty() || table_rows[0][0] != PATH_COLUMN)
    throw std::runtime_error("the first row names the columns, starting with \"path\"");
  const CsvTable::Row& header = table_rows[0];
  for (size_t r = 1; r < table_rows.size(); ++r) {
    const CsvTable::Row& cells = table_rows[r];
    // Row numbers count the header as row 1: the third data row, r = 3, is reported as row 4.
    if (cells.size() != header.size())
      throw std::runtime_error("row " + std::to_string(r + 1) + " has " +
                               std::to_string(cells.size()) + " cells; the header has " +
                               std::to_string(header.size()));
    ImportRow row{cells[0], {}};
    for (size_t c = 1; c < cells.size(); ++c) row.cells.emplace_back(header[c], cells[c]);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// Builds one JSON entry per vocabulary field, then prints either the entries or a text line for
// each. Only the numeric types carry min and max.
int MetaCommands::fields(bool as_json) {
  json list = json::array();
  for (const MetadataField& f : MetadataVocabulary::fields()) {
    json item = {{"name", f.name},
                 {"type", MetadataVocabulary::typeName(f.type)},
                 {"settable", static_cast<bool>(f.set)},
                 {"nullable", f.nullable}};
    if (f.width != 0) item["width"] = f.width;
    if (f.type == FieldType::INTEGER || f.type == FieldType::MILLISECONDS ||
        f.type == FieldType::SAMPLES) {
      item["min"] = f.min;
      item["max"] = f.max;
    }
    list.push_back(item);
  }
  if (as_json) {
    std::cout << list.dump(1) << "\n";
    return EXIT_OK;
  }
  for (const json& item : list) {
    std::cout << item["name"].get<std::string>() << "  " << item["type"].get<std::string>();
    if (item.contains("width")) std::cout << ", at most " << item["width"] << " bytes";
    // The text form shows a range only for the type named integer, although milliseconds and
    // samples fields carry one in JSON too.
    if (item.contains("max") && item["type"] == "integer")
      std::cout << ", " << item["min"] << " to " << item["max"];
    if (item["nullable"].get<bool>()) std::cout << ", may be unset";
    if (!item["settable"].get<bool>()) std::cout << ", read-only";
    std::cout << "\n";
  }
  // LIST INFO items are open-ended, so this pattern describes them instead of a list of fields.
  std::cout << "info.XXXX  text (the LIST INFO item XXXX: INAM, IART, ICMT, ICRD, ...)\n";
  return EXIT_OK;
}

int MetaCommands::get(const std::string& file, const std::vector<std::string>& names,
                      bool as_json) {
  // Every name is resolved before the file is opened, so an unknown name exits with 2 without
  // reading anything.
  std::vector<MetadataField> wanted;
  try {
    for (const std::string& name : names) wanted.push_back(MetadataVocabulary::find(name));
  } catch (const FieldError& e) {
    std::cerr << "sonorel: " << e.what() << std::endl;
    return EXIT_USAGE;
  }
  std::map<std::string, json> values;
  try {
    WaveFile wave = WaveFile::read(ccxx::String(file));
    // A file whose first chunk is not RIFF is refused, with the reader's first error as the reason
    // when it has one.
    if (wave.getChunks().empty() || wave.getChunks().front().type != "RIFF")
      throw FieldError(wave.isOk() ? "not a RIFF file" : wave.getErrors().front());
    for (auto& value : MetadataVocabulary::read(wave.getChunks())) values.insert(value);
  } catch (const std::exception& e) {
    report(file, e.what());
    return EXIT_FAILED;
  }
  json object = json::object();
  for (const MetadataField& f : wanted) {
    auto found = values.find(f.name);
    // A field the file lacks is null: the text output prints its formatted form, and the JSON
    // output a null member.
    json value = found == values.end() ? json() : found->second;
    if (as_json) {
      object[f.name] = value.is_string() ? json(terminalSafe(value.get<std::string>())) : value;
    } else {
      std::cout << terminalSafe(MetadataVocabulary::format(value)) << "\n";
    }
  }
  if (as_json) std::cout << object.dump() << "\n";
  return EXIT_OK;
}

int MetaCommands::set(const std::string& file, const std::vector<std::string>& assignments) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Each assignment is split at its first '=', and its name is checked before the file is opened,
  // so a value may itself contain '='.
  for (const std::string& a : assignments) {
    size_t eq = a.find('=');
    if (eq == std::string::npos) {
      std::cerr << "sonorel: '" << terminalSafe(a) << "' is not NAME=VALUE" << std::endl;
      return EXIT_USAGE;
    }
    try {
      MetadataVocabulary::find(a.substr(0, eq));
    } catch (const FieldError& e) {
      std::cerr << "sonorel: " << e.what() << std::endl;
      return EXIT_USAGE;
    }
    pairs.emplace_back(a.substr(0, eq), a.substr(eq + 1));
  }
  try {
    MetadataEditor editor(file);
    // All assignments go to one editor and are written by one save, so a value that set() refuses
    // means save() is never called.
    for (const auto& p : pairs) editor.set(p.first, p.second);
    editor.save();
  } catch (const std::exception& e) {
    report(file, e.what());
    return EXIT_FAILED;
  }
  return EXIT_OK;
}

int MetaCommands::exportMeta(const std::vector<std::string>& paths, bool as_json,
                             const std::vector<std::string>& names, const std::string& output,
                             bool progress) {
  std::vector<std::string> columns;
  try {
    for (const std::string& name : names) columns.push_back(MetadataVocabulary::find(name).name);
  } catch (const FieldError& e) {
    std::cerr << "sonorel: " << e.what() << std::endl;
    return EXIT_USAGE;
  }
  bool failed = false;
  std::vector<std::string> files = filesOf(paths, failed);
  struct Row {
    std::string path;
    std::map<std::string, json> values;
  };
  std::vector<Row> rows;
  // seen keeps the order in which field names were first met across files; seen_set answers
  // whether a name was met.
  std::vector<std::string> seen;
  std::set<std::string> seen_set;
  ProgressBar bar(progress, "reading");
  for (size_t i = 0; i < files.size(); ++i) {
    try {
      WaveFile wave = WaveFile::read(ccxx::String(files[i]));
      if (wave.getChunks().empty() || wave.getChunks().front().type != "RIFF")
        throw FieldError(wave.isOk() ? "not a RIFF file" : wave.getErrors().front());
      Row row{files[i], {}};
      for (auto& value : MetadataVocabulary::read(wave.getChunks())) {
        if (seen_set.insert(value.first).second) seen.push_back(value.first);
        row.values.insert(value);
      }
      rows.push_back(std::move(row));
    } catch (const std::exception& e) {
      report(files[i], e.what());
      failed = true;
    }
    bar.update(i + 1, files.size(), 0);
  }
  bar.finish();
  if (names.empty()) {
    // Every field of the chunks that any of the files has, in vocabulary order, then the LIST
    // INFO items in the order they were met.
    for (const MetadataField& f : MetadataVocabulary::fields()) {
      if (seen_set.count(f.name)) columns.push_back(f.name);
    }
    for (const std::string& name : seen) {
      if (name.compare(0, 5, "info.") == 0) columns.push_back(name);
    }
  }

  std::ofstream file_out;
  if (!output.empty()) {
    // The output file is opened only after every input has been read, so a failure to open it
    // loses the whole table and returns 1.
    file_out.open(output, std::ios::binary);
    if (!file_out) {
      report(output, "cannot be written");
      return EXIT_FAILED;
    }
  }
  std::ostream& out = output.empty() ? std::cout : file_out;
  // A table shown on a terminal gets its texts made safe; one written to a file keeps them.
  const bool shown = output.empty() && stdoutIsTerminal();
  auto cell = [shown](const std::string& text) { return shown ? terminalSafe(text) : text; };
  if (as_json) {
    json list = json::array();
    for (const Row& row : rows) {
      // toValidUtf8 is needed because a JSON string must be UTF-8, while a path may hold any
      // bytes.
      json object = {{PATH_COLUMN, cell(toValidUtf8(row.path))}};
      for (const std::string& name : columns) {
        auto found = row.values.find(name);
        // A missing value is left out of a JSON object but written as an empty CSV cell.
        if (found == row.values.end()) continue;
        object[name] = found->second.is_string() ? json(cell(found->second.get<std::string>()))
                                                 : found->second;
      }
      list.push_back(object);
    }
    out << list.dump(1) << "\n";
  } else {
    CsvTable::Row header{PATH_COLUMN};
    header.insert(header.end(), columns.begin(), columns.end());
    CsvTable::writeRow(out, header);
    for (const Row& row : rows) {
      CsvTable::Row cells{cell(row.path)};
      for (const std::string& name : columns) {
        auto found = row.values.find(name);
        cells.push_back(
            found == row.values.end() ? "" : cell(MetadataVocabulary::format(found->second)));
      }
      CsvTable::writeRow(out, cells);
    }
  }
  out.flush();
  // The stream's state after flushing catches a write that failed anywhere along the way, for
  // example on a full disk.
  if (!out) {
    report(output.empty() ? "stdout" : output, "could not be written");
    return EXIT_FAILED;
  }
  // Even when some files failed, the table of the others was written; the status still reports the
  // failure.
  return failed ? EXIT_FAILED : EXIT_OK;
}

int MetaCommands::importMeta(const std::string& table, bool dry_run, bool progress) {
  std::vector<ImportRow> rows;
  try {
    // The table and every name in every row are checked before any file is opened, so a bad name
    // in the last row stops the whole import with 2.
    rows = readTable(table);
    for (const ImportRow& row : rows) {
      for (const auto& c : row.cells) MetadataVocabulary::find(c.first);
    }
  } catch (const std::exception& e) {
    report(table, e.what());
    return EXIT_USAGE;
  }
  bool failed = false;
  // No progress bar during a dry run, whose listing is printed as it goes.
  ProgressBar bar(progress && !dry_run, "writing");
  for (size_t i = 0; i < rows.size(); ++i) {
    const ImportRow& row = rows[i];
    try {
      MetadataEditor editor(row.path);
      for (const auto& c : row.cells) {
        MetadataField field = MetadataVocabulary::find(c.first);
        // An empty cell of a chunk the file lacks asks for nothing.
        if (c.second.empty() && !editor.hasChunk(field.chunk)) continue;
        editor.set(c.first, c.second);
      }
      // The changes are taken before save(), so they describe what this row alters.
      std::vector<MetadataEditor::Change> changes = editor.getChanges();
      if (dry_run) {
        // A check() that throws is reported like a failing save and sets the status to 1.
        editor.check();
        std::cout << terminalSafe(row.path) << (changes.empty() ? ": no change" : "") << "\n";
        for (const auto& change : changes)
          std::cout << "  " << change.name << ": " << quoted(change.before) << " -> "
                    << quoted(change.after) << "\n";
      } else {
        editor.save();
        if (!changes.empty()) {
          std::cout << terminalSafe(row.path) << ": changed";
          for (size_t k = 0; k < changes.size(); ++k)
            std::cout << (k == 0 ? " " : ", ") << changes[k].name;
          std::cout << "\n";
        }
      }
    } catch (const std::exception& e) {
      report(row.path, e.what());
      failed = true;
    }
    bar.update(i + 1, rows.size(), 0);
  }
  bar.finish();
  std::cout.flush();
  return failed ? EXIT_FAILED : EXIT_OK;
}

}  // namespace tool
}  // namespace sonorel
