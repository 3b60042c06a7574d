#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "amio_host_interface.h"

namespace sonorel::amio {

// Loads the plug-in and drives it as the editor does: registration, import
// of a file, export of samples. It also plays the desktop the plug-in talks
// to: the "MLFWINDOW" log viewer and the message box.
class HostSimulator {
 public:
  static constexpr int32_t HOST_MAJOR = 6;
  static constexpr int32_t HOST_MINOR = 0;
  static constexpr const char* XMP_CHUNK_TYPE = "0D2AE778-D75A-41EA-8B43-55E42F73BA5B";

  struct CopyDataRecord {
    uintptr_t tag = 0;
    uint32_t byte_count = 0;
    std::string bytes;  // byte_count bytes, terminator included
  };
  struct MessageBoxRecord {
    std::string text;
    std::string caption;
    uint32_t type = 0;
  };
  struct DeclaredChunk {
    std::string name;
    uint32_t size = 0;
    std::string host_type;
    float hint = 0;
  };
  struct HostChunk {
    std::string type;
    std::string bytes;
    float hint = 1.0f;
  };
  struct Registration {
    struct Format {
      std::string name;
      std::vector<std::string> extensions;
      int32_t flags = -1;
      int32_t reserved = -1;
    };
    int32_t result = 0;
    std::string identifier;
    std::string display_name;
    int32_t can_import = 0;
    int32_t can_export = 0;
    std::vector<Format> import_formats;
    std::vector<Format> export_formats;
  };
  struct Import {
    int32_t open_result = 0;
    int32_t format_result = 0;
    int32_t samples_result = 0;
    int32_t meta_result = 0;
    int32_t close_result = 0;
    void* handle = nullptr;
    std::string format_name;
    int32_t file_value = 0;
    int32_t channels = 0;
    int32_t sample_rate = 0;
    int32_t sample_type = 0;
    int64_t frames = 0;
    std::string note;
    std::vector<DeclaredChunk> chunks;
    std::string samples;  // raw bytes of the whole data
    std::string pmx;      // the _PMX chunk's bytes as delivered
  };
  struct ExportRequest {
    std::vector<std::vector<int16_t>> channels;  // one buffer per channel
    int32_t sample_rate = 44100;
    int32_t sample_type = AMIO_SAMPLE_16;
    std::vector<HostChunk> host_chunks;  // e.g. the XMP chunk
    int32_t block_frames = 4096;
  };
  struct Export {
    int32_t settings_result = 0;
    int32_t start_result = 0;
    int32_t finish_result = 0;
    std::vector<int32_t> sample_results;
    void* handle = nullptr;
    std::string format_name;
    int32_t file_value = 0;
    int32_t channels_after = 0;
    int32_t rate_after = 0;
    int64_t estimated_size = 0;
    std::string mime_type;
    std::string description;
  };

  // Throws std::runtime_error when the plug-in cannot be loaded.
  explicit HostSimulator(const std::string& pluginPath);
  ~HostSimulator();
  HostSimulator(const HostSimulator&) = delete;
  HostSimulator& operator=(const HostSimulator&) = delete;

  int32_t call(int32_t selector, void* first, void* second);

  Registration registerPlugin();
  // The whole import: Open, GetFormat, ReadSamplesRaw over the data,
  // ReadMeta of _PMX, DoneWithAudioRead, Close.
  Import importFile(const std::string& path, int32_t readBlockBytes = 65536);
  // The whole export: GetExportSettingsInfo, WriteStart, WriteSamples in
  // blocks, WriteFinish.
  Export exportFile(const std::string& path, const ExportRequest& request);
  // The XMP private chunk of the host holding `packet`.
  static HostChunk xmpChunk(const std::string& packet);

  // Single steps of an import; `into` collects what the plug-in tells.
  void* open(const std::string& path, Import& into);
  int32_t getFormat(void* handle, Import& into);
  int32_t readRaw(void* handle, int64_t offset, int32_t count, void* destination);
  int32_t readMeta(void* handle, const std::string& type, int64_t offset, int32_t count,
                   void* destination);
  int32_t close(void* handle);
  // Single steps of an export.
  int32_t exportSettings(int64_t frames, Export& into);
  // WriteStart with the request's format and chunks and `frames` announced.
  void* writeStart(const std::string& path, const ExportRequest& request, int64_t frames,
                   Export& into);
  int32_t writeSamples(void* handle, const std::vector<const int16_t*>& channels, int64_t start,
                       int32_t frames);
  int32_t writeFinish(void* handle);

  // The log viewer: while open, a window titled "MLFWINDOW" takes the
  // plug-in's copy-data messages. Returns false when no window can be made.
  bool openViewer();
  void closeViewer();
  std::vector<CopyDataRecord> takeLog();
  // Message boxes the plug-in showed (natively) or that were dismissed
  // (Windows, with dismissal on).
  std::vector<MessageBoxRecord> takeMessageBoxes();
  // Windows: dismiss each "Calvantis" box from a second thread during exports.
  void setDismissMessageBoxes(bool dismiss) { dismiss_boxes_ = dismiss; }

  // The plug-in's file name beside the running program.
  static std::string pluginBeside(const std::string& programPath);

  struct Desktop;

 private:
  void* library_ = nullptr;
  AmioInterfaceFunction entry_ = nullptr;
  bool dismiss_boxes_ = false;
  std::unique_ptr<Desktop> desktop_;
};

std::u16string toUtf16(const std::string& text);
std::string fromUtf16(const std::u16string& text);

}  // namespace sonorel::amio
