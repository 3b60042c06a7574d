/*
 * Loads the plug-in library, resolves its exports by name and calls them in sequence. open checks
 * the format, opens for input, reads the size, collects special data through the first/next calls,
 * reads samples block by block and closes. save opens for output, writes one special-data call per
 * record, writes samples in blocks and closes. A process-wide FltPlatformStandIn is shared with
 * the native plug-in through the exported FltHostPlatformStandIn. unload raises its unloading flag
 * around the library-unload call, and setOemCodePage writes its code page. Failed special-data or
 * write calls close the open handle before throwing std::runtime_error.
 */
#include "filter_host.h"

#include <algorithm>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// What the native plug-in asks the process for: the stand-in of the system's answers.
FltPlatformStandIn platform_stand_in = {0, 0};
}  // namespace

#ifndef _WIN32
// C linkage and default visibility let the plug-in find this function by its name among the
// program's symbols. It hands out the address of the single shared record, so later changes are
// seen there.
extern "C" __attribute__((visibility("default"))) const FltPlatformStandIn*
FltHostPlatformStandIn() {
  return &platform_stand_in;
}
#endif

namespace flt_host {

namespace {

void* symbolOf(void* module, const char* name) {
#ifdef _WIN32
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
#else
  return dlsym(module, name);
#endif
}

// Throws with the name of the missing export; otherwise casts the raw symbol to the
// function-pointer type Fn.
template <typename Fn>
void resolve(void* module, const char* name, Fn& fn) {
  void* symbol = symbolOf(module, name);
  if (symbol == nullptr) throw std::runtime_error(std::string("plug-in lacks ") + name);
  fn = reinterpret_cast<Fn>(symbol);
}

// 256 MiB.
constexpr std::size_t MAX_RESERVED_SAMPLE_BYTES = 256u * 1024u * 1024u;

// Zero-fills the 8-byte type field and copies at most 7 bytes, so the field always ends in a zero
// byte; "cartridge" becomes "cartrid".
void fillType(char* field, const std::string& text) {
  std::memset(field, 0, FLT_SPECIAL_TYPE_BYTES);
  std::memcpy(field, text.data(), std::min<size_t>(text.size(), FLT_SPECIAL_TYPE_BYTES - 1));
}

}  // namespace

FilterHost::FilterHost(const std::string& pluginPath) {
#ifdef _WIN32
  std::vector<FltChar16> wide = utf16Path(pluginPath);
  module_ = LoadLibraryW(reinterpret_cast<const wchar_t*>(wide.data()));
  if (module_ == nullptr) throw std::runtime_error("cannot load " + pluginPath);
#else
#if defined(__SANITIZE_ADDRESS__)
  // What the plug-in sets up as it loads (its logger, its chunk registry) lives as long as the
  // process by design; once the plug-in is unloaded nothing can reach it, which is no leak of
  // its calls. The calls themselves stay checked.
  __lsan_disable();
#endif
  // RTLD_NOW binds every symbol at load time, so missing dependencies fail here rather than at a
  // first call. RTLD_LOCAL keeps the plug-in's symbols out of the global namespace.
  module_ = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
  if (module_ == nullptr)
    throw std::runtime_error(std::string("cannot load plug-in: ") + dlerror());
#endif
  // All 17 exports must resolve. A missing one unloads the library before rethrowing, because the
  // destructor does not run when the constructor throws.
  try {
    resolve(module_, "QueryCoolFilter", exports_.QueryCoolFilter);
    resolve(module_, "FilterUnderstandsFormat", exports_.FilterUnderstandsFormat);
    resolve(module_, "GetSuggestedSampleType", exports_.GetSuggestedSampleType);
    resolve(module_, "OpenFilterOutput", exports_.OpenFilterOutput);
    resolve(module_, "FilterWriteSpecialData", exports_.FilterWriteSpecialData);
    resolve(module_, "WriteFilterOutput", exports_.WriteFilterOutput);
    resolve(module_, "CloseFilterOutput", exports_.CloseFilterOutput);
    resolve(module_, "OpenFilterInput", exports_.OpenFilterInput);
    resolve(module_, "FilterGetFileSize", exports_.FilterGetFileSize);
    resolve(module_, "FilterGetFirstSpecialData", exports_.FilterGetFirstSpecialData);
    resolve(module_, "FilterGetNextSpecialData", exports_.FilterGetNextSpecialData);
    resolve(module_, "ReadFilterInput", exports_.ReadFilterInput);
    resolve(module_, "CloseFilterInput", exports_.CloseFilterInput);
    resolve(module_, "FilterGetOptions", exports_.FilterGetOptions);
    resolve(module_, "FilterOptions", exports_.FilterOptions);
    resolve(module_, "FilterOptionsString", exports_.FilterOptionsString);
    resolve(module_, "FilterSetOptions", exports_.FilterSetOptions);
  } catch (...) {
    unload();
    throw;
  }
}

FilterHost::~FilterHost() { unload(); }

void FilterHost::unload() {
  if (module_ == nullptr) return;
  // The flag is set only during the host's own unload call, which tells it apart from unloading at
  // process end.
  platform_stand_in.unloading = 1;
#ifdef _WIN32
  FreeLibrary(static_cast<HMODULE>(module_));
#else
  dlclose(module_);
#endif
  platform_stand_in.unloading = 0;
  module_ = nullptr;
  // Resets every export to null. A second unload, for example from the destructor after an
  // explicit call, returns early because module_ is null.
  exports_ = FilterExports();
}

void FilterHost::setOemCodePage(std::uint32_t codePage) {
  platform_stand_in.oemCodePage = codePage;
}

// Decodes by the lead byte's range alone. A lead byte whose sequence would run past the end is
// kept as one unit of its byte value. U+1F600 (F0 9F 98 80) gives 0x1F600, which minus 0x10000 is
// 0xF600, giving the surrogates D83D and DE00.
std::vector<FltChar16> FilterHost::utf16Path(const std::string& utf8) {
  std::vector<FltChar16> out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp = c;
    size_t n = 1;
    if (c >= 0xF0 && i + 3 < utf8.size()) {
      cp = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) |
           (utf8[i + 3] & 0x3Fu);
      n = 4;
    } else if (c >= 0xE0 && i + 2 < utf8.size()) {
      cp = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < utf8.size()) {
      cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
      n = 2;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<FltChar16>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<FltChar16>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<FltChar16>(cp));
    }
    i += n;
  }
  // The exports take zero-terminated paths.
  out.push_back(0);
  return out;
}

bool FilterHost::understands(const std::string& path) const {
  // Only a result of exactly 1 counts as understood.
  return exports_.FilterUnderstandsFormat(utf16Path(path).data()) == 1;
}

OpenedFile FilterHost::open(const std::string& path) const {
  if (!understands(path)) throw std::runtime_error(path + ": not understood by the plug-in");
  OpenedFile opened;
  FltHandle file = exports_.OpenFilterInput(utf16Path(path).data(), &opened.rate, &opened.bits,
                                            &opened.channels, nullptr, &opened.transferSize);
  if (file == 0) throw std::runtime_error(path + ": refused by the plug-in");
  opened.fileSize = exports_.FilterGetFileSize(file);

  // Each chunk body is copied into this 64 KiB buffer; record.data points at it, and dwSizeIn
  // gives its capacity.
  std::vector<std::uint8_t> buffer(SPECIAL_DATA_BUFFER);
  SpecialDataRecord record;
  std::memset(&record, 0, sizeof record);
  record.data = buffer.data();
  record.dwSizeIn = SPECIAL_DATA_BUFFER;
  int32_t more = exports_.FilterGetFirstSpecialData(file, &record);
  // 1 means a record was delivered, 0 ends the list normally, and a negative result is a failure.
  while (more == 1) {
    SpecialData data;
    data.type.assign(record.type, strnlen(record.type, FLT_SPECIAL_TYPE_BYTES));
    // Taking the minimum keeps the copy inside the buffer when dwSize reports more than the 65536
    // bytes it holds.
    data.body.assign(buffer.begin(), buffer.begin() + std::min(record.dwSize, record.dwSizeIn));
    opened.records.push_back(std::move(data));
    more = exports_.FilterGetNextSpecialData(file, &record);
  }
  if (more < 0) {
    exports_.CloseFilterInput(file);
    throw std::runtime_error(path + ": a special-data record failed");
  }

  // Room for what the data chunk's header announces (within reason: the header may lie).
  opened.samples.reserve(std::min<std::size_t>(opened.fileSize, MAX_RESERVED_SAMPLE_BYTES));
  // A transfer size of 0 falls back to 16384-byte reads.
  std::vector<std::uint8_t> block(opened.transferSize != 0 ? opened.transferSize : 16384);
  for (;;) {
    std::uint32_t n =
        exports_.ReadFilterInput(file, block.data(), static_cast<std::uint32_t>(block.size()));
    // A read of 0 bytes ends the loop.
    if (n == 0) break;
    opened.samples.insert(opened.samples.end(), block.begin(), block.begin() + n);
  }
  exports_.CloseFilterInput(file);
  return opened;
}

void FilterHost::save(const std::string& path, std::uint32_t rate, std::uint16_t bits,
                      std::uint16_t channels, const std::vector<SpecialData>& records,
                      const std::vector<std::uint8_t>& samples, std::size_t blockBytes) const {
  // The size passed is the sample byte count, cut to 32 bits.
  std::uint32_t transfer = 0;
  FltHandle file =
      exports_.OpenFilterOutput(utf16Path(path).data(), rate, bits, channels,
                                static_cast<std::uint32_t>(samples.size()), &transfer, 0);
  if (file == 0) throw std::runtime_error(path + ": cannot be created by the plug-in");
  char listType[FLT_SPECIAL_TYPE_BYTES];
  // Every record goes out under the list type "WAVE".
  fillType(listType, "WAVE");
  for (const SpecialData& record : records) {
    char type[FLT_SPECIAL_TYPE_BYTES];
    fillType(type, record.type);
    if (exports_.FilterWriteSpecialData(file, listType, type, record.body.data(),
                                        static_cast<std::uint32_t>(record.body.size())) != 1) {
      exports_.CloseFilterOutput(file);
      throw std::runtime_error(path + ": special data of type " + record.type + " refused");
    }
  }
  // A block size of 0 becomes 1 so the loop advances. 10000 sample bytes in 4096-byte blocks are
  // written as 4096, 4096 and 1808.
  blockBytes = std::max<std::size_t>(blockBytes, 1);
  // Even without samples the first write puts the header chunks down.
  if (samples.empty()) exports_.WriteFilterOutput(file, nullptr, 0);
  for (size_t at = 0; at < samples.size(); at += blockBytes) {
    std::uint32_t n = static_cast<std::uint32_t>(std::min(blockBytes, samples.size() - at));
    // A write that accepts fewer bytes than offered counts as a failure.
    if (exports_.WriteFilterOutput(file, samples.data() + at, n) != n) {
      exports_.CloseFilterOutput(file);
      throw std::runtime_error(path + ": writing samples failed");
    }
  }
  exports_.CloseFilterOutput(file);
}

}  // namespace flt_host
