/*
 * A handler for FILE_TYPE_DAF whose codec hooks ignore their arguments. Both decode steps return 0
 * and both encode steps return false, without touching the buffers or outputs they are given.
 */
#include "sonorel/foundation/daf_sonorel_handler.h"

namespace sonorel {

DAFSonorelHandler::DAFSonorelHandler() : SonorelHandler(FILE_TYPE_DAF) {}

DAFSonorelHandler::~DAFSonorelHandler() = default;

ccxx::int64 DAFSonorelHandler::decodeFileInitial(ccxx::ByteBuffer*, AudioFormat*, ccxx::int64*,
                                                 ccxx::int64*, ccxx::uint32*) {
  return 0;
}

ccxx::int64 DAFSonorelHandler::decodeFileFinal(ccxx::ByteBuffer*) { return 0; }

bool DAFSonorelHandler::encodeFileInitial(ccxx::ByteBuffer*, const AudioFormat*, ccxx::int64*) {
  return false;
}

bool DAFSonorelHandler::encodeFileFinal(ccxx::ByteBuffer*, ccxx::int64*) { return false; }

}  // namespace sonorel
