#pragma once

#include <cstdint>
#include <string>

#include "amio_host_interface.h"

namespace sonorel::amio {

class Pack;

// The export selectors: GetExportSettingsInfo, RunExportDg, WriteStart,
// WriteSamples and WriteFinish.
class AmioWriter {
 public:
  static constexpr const char* MIME_TYPE = "audio/x-wav";
  static constexpr uint32_t FORMAT_CODE = 0x20202020;  // four blanks
  static constexpr int32_t NEXT_SETTING = 24;
  static constexpr int32_t EXPORT_CHANNELS = 2;
  static constexpr int32_t EXPORT_SAMPLE_RATE = 44100;
  static constexpr int32_t EXPORT_BYTES_PER_SAMPLE = 2;
  static constexpr const char* EXPORT_DESCRIPTION =
      "Calvantis Uncompressed\n16-bit Samples\nOndrel compatible";
  static constexpr int32_t WRITE_FILE_VALUE = 0x18;
  static constexpr const char* SAVED_TEXT = "Saved Using Calvantis Write";
  static constexpr const char* SAVED_CAPTION = "Calvantis";
  // Layout of a written file.
  static constexpr int64_t FMT_OFFSET = 12;
  static constexpr int64_t SCOT_OFFSET = 36;
  static constexpr int64_t DATA_HEADER_OFFSET = 476;
  static constexpr int64_t DATA_OFFSET = 484;
  // Host XMP chunks and sidecar files larger than this are not taken.
  static constexpr int64_t MAX_XMP_SIZE = 16 * 1024 * 1024;

  static int32_t getExportSettingsInfo(const AmioExportSettings* settings);
  static int32_t runExportDialog(const AmioExportSettings* settings);
  // Returns the new context, or null when no path was given at all.
  static Pack* writeStart(const AmioChar16* path, const AmioFileInfo* info);
  static int32_t writeSamples(Pack& pack, const AmioSampleBuffers* buffers);
  static int32_t writeFinish(Pack& pack);

 private:
  // The scot record (filled from the XMP) and the data chunk header.
  static void writeRecordAndDataHeader(Pack& pack);
  static bool loadXmp(Pack& pack, std::string& xmp);
};

}  // namespace sonorel::amio
