#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "wav_report.h"

namespace sonorel {
namespace tool {

// Text fields of broadcast chunks are bytes, mostly Latin-1 or UTF-8. Valid UTF-8 is kept as it
// is; anything else is read as Latin-1, so the result is always valid UTF-8 and loses no byte.
std::string toValidUtf8(const std::string& bytes);

// The JSON form of a report: path, chunks (type, offset, length, dump lines, children, error),
// format and errors. Every string in it is valid UTF-8.
nlohmann::json reportToJson(const WavReport& report);

}  // namespace tool
}  // namespace sonorel
