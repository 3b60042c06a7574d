/*
 * Formats a scot record for people: describe puts each getter on its own line, and text reads
 * fixed-width fields through recordText.
 */
#include "scot_record.h"

#include <sstream>

#include "record_text.h"

namespace flt_host {

std::string ScotRecord::text(std::size_t offset, std::size_t width) const {
  return recordText(body_, offset, width);
}

std::string ScotRecord::describe() const {
  std::ostringstream out;
  out << "  title:      " << title() << "\n"
      << "  cart:       " << cart() << "\n"
      << "  artist:     " << artist() << "\n"
      << "  trivia:     " << trivia() << "\n"
      << "  ending:     " << endingType() << "\n"
      << "  year:       " << year() << "\n";
  return out.str();
}

}  // namespace flt_host
