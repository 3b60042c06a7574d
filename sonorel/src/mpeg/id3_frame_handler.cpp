/*
 * Out-of-line defaulted destructor of the ID3 frame handler base.
 */
#include "sonorel/mpeg/id3_frame_handler.h"

namespace sonorel {

ID3FrameHandler::~ID3FrameHandler() = default;

}  // namespace sonorel
