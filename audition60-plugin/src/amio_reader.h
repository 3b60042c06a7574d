#pragma once

#include <cstdint>
#include <string>

#include "amio_host_interface.h"

namespace sonorel::amio {

class Pack;

// The reading selectors: Open, GetFormat, ReadSamplesRaw, ReadMeta, Close.
class AmioReader {
 public:
  static constexpr const char* FORMAT_NAME = "Calvantis Format";
  static constexpr int32_t OPEN_FILE_VALUE = 25;
  static constexpr const char* XMP_HOST_CHUNK_TYPE = "0D2AE778-D75A-41EA-8B43-55E42F73BA5B";
  static constexpr const char* FORMAT_HOST_CHUNK_TYPE = "D3F80001-8DFA-4E93-B85C-B94A96522E45";
  static constexpr const char* FORMAT_NOTE = "PRIVATE DATA TIME";

  // The path from the host's file information, else from the 16-bit `path`.
  static std::string pathFromHost(const AmioChar16* path, const AmioFileInfo* info);
  // Returns the new context, or null when no path was given at all.
  static Pack* open(const AmioChar16* path, const AmioFileInfo* info);
  static int32_t getFormat(Pack& pack, const AmioFormatDescription* description);
  static int32_t readSamplesRaw(Pack& pack, const AmioSampleBuffers* request);
  static int32_t readMeta(Pack& pack, const AmioSampleBuffers* request);
};

}  // namespace sonorel::amio
