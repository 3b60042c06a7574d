/*
 * Handles files of type MPEG1. Its decode steps return 0 and its encode steps return false, and
 * none of them reads or writes the buffers or outputs it is given.
 */
#include "sonorel/mpeg/mpeg1_sonorel_handler.h"

namespace sonorel {

MPEG1SonorelHandler::MPEG1SonorelHandler() : SonorelHandler(FILE_TYPE_MPEG1) {}

MPEG1SonorelHandler::~MPEG1SonorelHandler() = default;

ccxx::int64 MPEG1SonorelHandler::decodeFileInitial(ccxx::ByteBuffer*, AudioFormat*, ccxx::int64*,
                                                   ccxx::int64*, ccxx::uint32*) {
  return 0;
}

ccxx::int64 MPEG1SonorelHandler::decodeFileFinal(ccxx::ByteBuffer*) { return 0; }

bool MPEG1SonorelHandler::encodeFileInitial(ccxx::ByteBuffer*, const AudioFormat*, ccxx::int64*) {
  return false;
}

bool MPEG1SonorelHandler::encodeFileFinal(ccxx::ByteBuffer*, ccxx::int64*) { return false; }

}  // namespace sonorel
