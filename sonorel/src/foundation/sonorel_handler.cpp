/*
 * The base of file handlers, which records the file type that a subclass passes in.
 */
#include "sonorel/foundation/sonorel_handler.h"

namespace sonorel {

SonorelHandler::SonorelHandler(FileType fileType) : file_type_(fileType) {}

SonorelHandler::~SonorelHandler() = default;

}  // namespace sonorel
