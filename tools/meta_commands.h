#pragma once

#include <string>
#include <vector>

namespace sonorel {
namespace tool {

// The commands that treat metadata as data: list the field vocabulary, get and set fields of one
// file, and export the fields of many files to a table and import an edited table back. Each
// returns the tool's exit status: 0 done, 1 a file failed (the others are still done), 2 a usage
// error (an unknown field name, a malformed assignment) before any file is touched.
struct MetaCommands {
  // The vocabulary: name, type, width or range, and whether set takes it.
  static int fields(bool json);
  // The values of the named fields, one line each (texts made safe for a terminal), or one JSON
  // object.
  static int get(const std::string& file, const std::vector<std::string>& names, bool json);
  // NAME=VALUE assignments, all or none: one value that does not fit leaves the file unchanged.
  static int set(const std::string& file, const std::vector<std::string>& assignments);
  // One row per WAV file (folders are searched for *.wav and *.bwf), to output or stdout.
  static int exportMeta(const std::vector<std::string>& paths, bool json,
                        const std::vector<std::string>& names, const std::string& output,
                        bool progress);
  // Applies an exported table (CSV, or JSON when it ends in .json or starts with '['): per file
  // only the fields whose values differ are set. With dry_run, shows what would change.
  static int importMeta(const std::string& table, bool dry_run, bool progress);
};

}  // namespace tool
}  // namespace sonorel
