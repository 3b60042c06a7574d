#pragma once

#include <cstdint>

#include "amio_host_interface.h"

namespace sonorel::amio {

// Selector 0: tells the host who the plug-in is and what it handles.
class AmioRegistrar {
 public:
  static constexpr const char* PLUGIN_IDENTIFIER = "9E2F8A9A-09E6-438e-8F2B-34661CCDF27A";
  static constexpr const char* PLUGIN_NAME = "Calvantis Plug-in For WRITE";
  static constexpr const char* REGISTERED_FORMAT_NAME = "Calvantis Format Write";
  static constexpr const char* EXTENSION = "wav";

  static int32_t registerPlugin(const AmioRegistration* registration);
};

}  // namespace sonorel::amio
