/*
 * Owns the RIFF audio file behind one host file handle.
 */
#include "filter_file.h"

#include <utility>

namespace sonorel::flt {

FilterFile::FilterFile(std::unique_ptr<RIFFAudioFile> file) : file_(std::move(file)) {}

FilterFile::~FilterFile() = default;

}  // namespace sonorel::flt
