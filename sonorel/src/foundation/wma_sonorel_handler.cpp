/*
 * A handler for FILE_TYPE_WMA whose codec hooks ignore their arguments. Both decode steps return 0
 * and both encode steps return false, without touching the buffers or outputs they are given.
 */
#include "sonorel/foundation/wma_sonorel_handler.h"

namespace sonorel {

WMASonorelHandler::WMASonorelHandler() : SonorelHandler(FILE_TYPE_WMA) {}

WMASonorelHandler::~WMASonorelHandler() = default;

ccxx::int64 WMASonorelHandler::decodeFileInitial(ccxx::ByteBuffer*, AudioFormat*, ccxx::int64*,
                                                 ccxx::int64*, ccxx::uint32*) {
  return 0;
}

ccxx::int64 WMASonorelHandler::decodeFileFinal(ccxx::ByteBuffer*) { return 0; }

bool WMASonorelHandler::encodeFileInitial(ccxx::ByteBuffer*, const AudioFormat*, ccxx::int64*) {
  return false;
}

bool WMASonorelHandler::encodeFileFinal(ccxx::ByteBuffer*, ccxx::int64*) { return false; }

}  // namespace sonorel
