/*
 * Writes and reads comma-separated rows. writeRow quotes only the cells that would otherwise be
 * misread. parse is a character-by-character state machine that tracks whether it is inside quotes
 * and whether the current row has begun.
 */
#include "csv_table.h"

namespace sonorel {
namespace tool {

namespace {

const char* const BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool needsQuotes(const std::string& cell) {
  if (cell.empty()) return false;
  return cell.find_first_of(",\"\r\n") != std::string::npos || cell.front() == ' ' ||
         cell.back() == ' ' || cell.front() == '\t' || cell.back() == '\t';
}

}  // namespace

void CsvTable::writeRow(std::ostream& os, const Row& row) {
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) os << ',';
    const std::string& cell = row[i];
    if (!needsQuotes(cell)) {
      os << cell;
      continue;
    }
    os << '"';
    for (char c : cell) {
      // Each quote is doubled, so a"b is written as "a""b".
      if (c == '"') os << '"';
      os << c;
    }
    os << '"';
  }
  os << "\r\n";
}

std::vector<CsvTable::Row> CsvTable::parse(const std::string& input) {
  std::string text = input.compare(0, 3, BYTE_ORDER_MARK) == 0 ? input.substr(3) : input;
  std::vector<Row> rows;
  Row row;
  std::string cell;
  bool quoted = false;
  // Whether the row has anything yet: an empty line is no row.
  bool started = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      // Inside quotes, a doubled quote is one literal quote and a single quote ends the quoting;
      // characters after it join the same cell unquoted, so "ab"cd reads as abcd.
      if (c != '"') {
        cell += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      started = true;
    } else if (c == ',') {
      row.push_back(cell);
      cell.clear();
      started = true;
    } else if (c == '\n' || c == '\r') {
      // CR LF counts as one line end, and a lone CR is a line end too.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (started || !cell.empty()) {
        row.push_back(cell);
        rows.push_back(row);
      }
      row.clear();
      cell.clear();
      started = false;
    } else {
      cell += c;
      started = true;
    }
  }
  if (quoted) throw std::runtime_error("a quoted cell is not closed");
  // Text that does not end in a line end still yields its last row.
  if (started || !cell.empty()) {
    row.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace tool
}  // namespace sonorel
