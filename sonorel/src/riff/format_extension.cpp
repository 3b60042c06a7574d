/*
 * Stores the fixed byte length each format extension reports; destruction is default.
 */
#include "sonorel/riff/format_extension.h"

namespace sonorel {

FormatExtension::FormatExtension(ccxx::uint16 length) : length_(length) {}
FormatExtension::~FormatExtension() = default;

}  // namespace sonorel
