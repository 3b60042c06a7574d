#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sonorel {
namespace tool {

// Comma-separated tables as spreadsheets write and read them: a cell with a comma, a quote, a
// line end or spaces at either end is quoted, with quotes doubled.
class CsvTable {
 public:
  using Row = std::vector<std::string>;

  // Writes one row ending in CR LF.
  static void writeRow(std::ostream& os, const Row& row);
  // The rows of a table; a leading byte order mark is dropped, lines may end in LF or CR LF, and
  // an empty line ends no row of its own. Throws std::runtime_error for a quote left open.
  static std::vector<Row> parse(const std::string& text);
};

}  // namespace tool
}  // namespace sonorel
