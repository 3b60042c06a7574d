// The plug-in's single export.
#include "amio_dispatcher.h"
#include "amio_host_interface.h"

#if defined(_WIN32) || !defined(__GNUC__)
#define AMIO_EXPORT
#else
#define AMIO_EXPORT __attribute__((visibility("default")))
#endif

extern "C" AMIO_EXPORT int32_t AMIO_CALL AmioInterface(int32_t selector, void* first,
                                                       void* second) {
  return sonorel::amio::AmioDispatcher::dispatch(selector, first, second);
}
