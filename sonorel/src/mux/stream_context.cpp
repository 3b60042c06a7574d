#include "sonorel/mux/stream_context.h"

#include "ccxx/exception.h"

namespace sonorel {

StreamContext::StreamContext(ccxx::uint32 index, ccxx::uint32 bufferSize)
    : index_(index),
      internal_buffer_(std::make_unique<ccxx::ByteBuffer>(bufferSize)),
      client_buffer_(std::make_unique<ccxx::ByteBuffer>(bufferSize)) {}

StreamContext::~StreamContext() {
  try {
    task_.waitForCompletion();
  } catch (const ccxx::Exception&) {
    // A failed transfer is over as well; destructors never throw.
  }
}

}  // namespace sonorel
