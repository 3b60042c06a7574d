#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cool_filter_interface.h"

namespace flt_host {

// The plug-in's 17 entry points as the host finds them.
struct FilterExports {
  QueryCoolFilterFn QueryCoolFilter = nullptr;
  FilterUnderstandsFormatFn FilterUnderstandsFormat = nullptr;
  GetSuggestedSampleTypeFn GetSuggestedSampleType = nullptr;
  OpenFilterOutputFn OpenFilterOutput = nullptr;
  FilterWriteSpecialDataFn FilterWriteSpecialData = nullptr;
  WriteFilterOutputFn WriteFilterOutput = nullptr;
  CloseFilterOutputFn CloseFilterOutput = nullptr;
  OpenFilterInputFn OpenFilterInput = nullptr;
  FilterGetFileSizeFn FilterGetFileSize = nullptr;
  FilterGetFirstSpecialDataFn FilterGetFirstSpecialData = nullptr;
  FilterGetNextSpecialDataFn FilterGetNextSpecialData = nullptr;
  ReadFilterInputFn ReadFilterInput = nullptr;
  CloseFilterInputFn CloseFilterInput = nullptr;
  FilterGetOptionsFn FilterGetOptions = nullptr;
  FilterOptionsFn FilterOptions = nullptr;
  FilterOptionsStringFn FilterOptionsString = nullptr;
  FilterSetOptionsFn FilterSetOptions = nullptr;
};

// One special-data record as the host keeps it: the chunk type and the chunk body.
struct SpecialData {
  std::string type;
  std::vector<std::uint8_t> body;
};

// What the host takes from a file it opens through the plug-in.
struct OpenedFile {
  std::uint32_t rate = 0;
  std::uint16_t bits = 0;
  std::uint16_t channels = 0;
  std::uint32_t transferSize = 0;
  std::uint32_t fileSize = 0;
  std::vector<SpecialData> records;
  std::vector<std::uint8_t> samples;
};

// The editor's side of the filter interface: loads the plug-in (dlopen natively, LoadLibrary on
// Windows) and drives it through its exports in the order the editor uses them. Failures throw
// std::runtime_error.
class FilterHost {
 public:
  static constexpr std::uint32_t SPECIAL_DATA_BUFFER = 65536;

  explicit FilterHost(const std::string& pluginPath);
  ~FilterHost();
  FilterHost(const FilterHost&) = delete;
  FilterHost& operator=(const FilterHost&) = delete;

  const FilterExports& exports() const { return exports_; }
  // Unloads the plug-in by the library-unload call; nothing may be called afterwards.
  void unload();

  bool understands(const std::string& path) const;
  // Recognise, open for reading, size, special data (first, next ...), every sample, close.
  OpenedFile open(const std::string& path) const;
  // Open for writing, hand back the records, write the samples in blocks of blockBytes, close.
  void save(const std::string& path, std::uint32_t rate, std::uint16_t bits, std::uint16_t channels,
            const std::vector<SpecialData>& records, const std::vector<std::uint8_t>& samples,
            std::size_t blockBytes = 4096) const;

  // The OEM code page the native plug-in is told (Windows: the system's own); 0 for its default.
  static void setOemCodePage(std::uint32_t codePage);
  // A path as the host passes it: zero-terminated UTF-16.
  static std::vector<FltChar16> utf16Path(const std::string& utf8);

 private:
  void* module_ = nullptr;
  FilterExports exports_;
};

}  // namespace flt_host
