#define LOG_SOURCE "library_init"

#include <mpg123.h>

#include "ccxx/log.h"

namespace sonorel {
namespace {

// Sets up the decoder library once when libsonorel is loaded and tears it down when it is
// unloaded, so that no decoder has to manage library-wide state.
class LibraryInit {
 public:
  LibraryInit() {
    int rc = mpg123_init();
    if (rc != MPG123_OK) {
      CCXX_LOG(ccxx::Log::ERROR, "mpg123_init failed: %s", mpg123_plain_strerror(rc));
    }
  }
  ~LibraryInit() { mpg123_exit(); }

  LibraryInit(const LibraryInit&) = delete;
  LibraryInit& operator=(const LibraryInit&) = delete;
};

const LibraryInit library_init;

}  // namespace
}  // namespace sonorel
