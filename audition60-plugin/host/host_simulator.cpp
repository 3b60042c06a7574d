#include "host_simulator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sonorel::amio {

// Decodes UTF-8 by taking the sequence length from the lead byte: below 0x80 is one byte, 110xxxxx
// two, 1110xxxx three and any other lead four. The lead keeps 0x3F >> extra of its bits (0x1F,
// 0x0F or 0x07), and each continuation byte adds six. For example, C3 A9 gives 0x03, then (0x03 <<
// 6) | 0x29 = 0xE9. A sequence cut off by the end of the text uses the bits it has.
std::u16string toUtf16(const std::string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    char32_t c = b;
    std::size_t extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
    if (extra > 0) c = b & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra && i + k < text.size(); ++k)
      c = (c << 6) | (text[i + k] & 0x3F);
    i += extra + 1;
    // Code points from 0x10000 up become a surrogate pair of ten bits each. U+1F600 less 0x10000
    // is 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string fromUtf16(const std::u16string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A unit from 0xD800 to 0xDBFF absorbs the next unit as its partner, and ++i skips that unit.
    // A high surrogate that ends the text is encoded alone in the three-byte form.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {
// Reads a zero-terminated 16-bit text from the plug-in; a null pointer yields an empty string.
std::string text16ToUtf8(const AmioChar16* text) {
  std::u16string units;
  for (std::size_t i = 0; text != nullptr && text[i] != 0; ++i)
    units += static_cast<char16_t>(text[i]);
  return fromUtf16(units);
}

// Copies at most capacity - 1 bytes plus a zero, but returns the full text length, so a result of
// capacity or more tells the caller the copy was cut. A null buffer or a capacity of zero copies
// nothing and still returns the length, which lets a caller ask for the size first.
int32_t copyText(const std::string& text, char* buffer, int32_t capacity) {
  if (buffer != nullptr && capacity > 0) {
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int32_t>(text.size());
}

// ---- registration ----
struct RegistrationHost {
  // The table handed to the plug-in; registerPlugin fills it with this struct's address as
  // context.
  AmioRegistration api{};
  HostSimulator::Registration* out = nullptr;
  // Owns every list handed out by regNewList. Each vector sits behind its own unique_ptr, so an
  // address given to the plug-in stays valid while more lists are added, until this struct ends
  // with registerPlugin.
  std::vector<std::unique_ptr<std::vector<std::string>>> lists;
};

// Each callback group has a cast like this one. The context must be the pointer its table was
// built with.
RegistrationHost& reg(void* host) { return *static_cast<RegistrationHost*>(host); }

// Copies the list's names out; a null list gives no extensions.
std::vector<std::string> extensionsOf(AmioExtensionList* list) {
  auto* extensions = reinterpret_cast<std::vector<std::string>*>(list);
  return extensions != nullptr ? *extensions : std::vector<std::string>();
}

// Both texts are assigned to std::string fields of the Registration record, so they must be
// non-null.
void AMIO_CALL regSetIdentity(void* host, const char* identifier, const char* name) {
  reg(host).out->identifier = identifier;
  reg(host).out->display_name = name;
}
void AMIO_CALL regSetCapabilities(void* host, int32_t canImport, int32_t canExport) {
  reg(host).out->can_import = canImport;
  reg(host).out->can_export = canExport;
}
// Reports the simulator's fixed version whatever the context; both pointers must be valid.
void AMIO_CALL regGetHostVersion(void*, int32_t* major, int32_t* minor) {
  *major = HostSimulator::HOST_MAJOR;
  *minor = HostSimulator::HOST_MINOR;
}
// The returned handle is the address of a vector owned by the registration struct.
AmioExtensionList* AMIO_CALL regNewList(void* host) {
  reg(host).lists.push_back(std::make_unique<std::vector<std::string>>());
  return reinterpret_cast<AmioExtensionList*>(reg(host).lists.back().get());
}
// A null list is ignored.
void AMIO_CALL regAddExtension(void*, AmioExtensionList* list, const char* extension) {
  if (list != nullptr) reinterpret_cast<std::vector<std::string>*>(list)->push_back(extension);
}
// The record takes a copy of the list as it is now, so extensions added to the list later are not
// seen in this format.
void AMIO_CALL regImport(void* host, const char* name, AmioExtensionList* list, int32_t flags,
                         int32_t reserved) {
  reg(host).out->import_formats.push_back({name, extensionsOf(list), flags, reserved});
}
void AMIO_CALL regExport(void* host, const char* name, AmioExtensionList* list, int32_t flags,
                         int32_t reserved) {
  reg(host).out->export_formats.push_back({name, extensionsOf(list), flags, reserved});
}

// ---- private chunks ----
struct ChunksHost {
  AmioPrivateChunks api{};
  // Chunks the plug-in declares through chDeclare during getFormat, in call order with duplicates
  // kept; getFormat copies them into Import::chunks.
  std::vector<HostSimulator::DeclaredChunk> declared;
  // Chunks the host offers the plug-in, indexed from 0; writeStart fills this from
  // ExportRequest::host_chunks.
  std::vector<HostSimulator::HostChunk> offered;
};
ChunksHost& chunks(void* host) { return *static_cast<ChunksHost*>(host); }

void AMIO_CALL chDeclare(void* host, const char* name, uint32_t size, const char* type,
                         float hint) {
  chunks(host).declared.push_back({name, size, type, hint});
}
int32_t AMIO_CALL chCount(void* host) { return static_cast<int32_t>(chunks(host).offered.size()); }
// Every indexed callback checks through this and answers 0, or copies nothing, for an index
// outside offered.
bool validIndex(void* host, int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < chunks(host).offered.size();
}
int32_t AMIO_CALL chType(void* host, int32_t index, char* buffer, int32_t capacity) {
  return validIndex(host, index) ? copyText(chunks(host).offered[index].type, buffer, capacity) : 0;
}
uint32_t AMIO_CALL chSize(void* host, int32_t index) {
  return validIndex(host, index) ? static_cast<uint32_t>(chunks(host).offered[index].bytes.size())
                                 : 0;
}
float AMIO_CALL chHint(void* host, int32_t index) {
  return validIndex(host, index) ? chunks(host).offered[index].hint : 0.0f;
}
// Copies no more than capacity bytes and returns the count, so a longer body is cut without error.
// The destination must hold capacity bytes.
uint32_t AMIO_CALL chCopy(void* host, int32_t index, void* destination, uint32_t capacity) {
  if (!validIndex(host, index)) return 0;
  const std::string& bytes = chunks(host).offered[index].bytes;
  auto n = static_cast<uint32_t>(std::min<std::size_t>(bytes.size(), capacity));
  std::memcpy(destination, bytes.data(), n);
  return n;
}

// ---- output format ----
struct OutputHost {
  // Describes the audio being written. writeStart fills it before calling the plug-in, and the
  // callbacks only read it.
  AmioOutputFormat api{};
  int32_t rate = 0;
  int32_t channels = 0;
  int64_t frames = 0;
  int32_t type = 0;
};
OutputHost& out(void* host) { return *static_cast<OutputHost*>(host); }
int32_t AMIO_CALL outRate(void* host) { return out(host).rate; }
int32_t AMIO_CALL outChannels(void* host) { return out(host).channels; }
int64_t AMIO_CALL outFrames(void* host) { return out(host).frames; }
int32_t AMIO_CALL outType(void* host) { return out(host).type; }

// ---- file information ----
struct FileHost {
  AmioFileInfo api{};
  std::u16string path;
  std::string format_name;
  // The plug-in sets this through fiHandle; open and writeStart return it as the handle for later
  // calls.
  void* handle = nullptr;
  int32_t value = 0;
  // Both pointers stay null when opening for reading, so fiOutput and fiChunks give the plug-in
  // null there; writeStart points them at its own locals.
  OutputHost* output = nullptr;
  ChunksHost* chunks = nullptr;
};
FileHost& file(void* host) { return *static_cast<FileHost*>(host); }
// Works like copyText on 16-bit units. A 10-unit path with capacity 4 gets 3 units and a zero, and
// the call returns 10.
int32_t AMIO_CALL fiPath(void* host, AmioChar16* buffer, int32_t capacity) {
  const std::u16string& path = file(host).path;
  if (buffer != nullptr && capacity > 0) {
    std::size_t n = std::min<std::size_t>(path.size(), static_cast<std::size_t>(capacity - 1));
    for (std::size_t i = 0; i < n; ++i) buffer[i] = path[i];
    buffer[n] = 0;
  }
  return static_cast<int32_t>(path.size());
}
void AMIO_CALL fiFormatName(void* host, const char* name) { file(host).format_name = name; }
void AMIO_CALL fiHandle(void* host, void* handle) { file(host).handle = handle; }
void AMIO_CALL fiValue(void* host, int32_t value) { file(host).value = value; }
const AmioOutputFormat* AMIO_CALL fiOutput(void* host) {
  return file(host).output != nullptr ? &file(host).output->api : nullptr;
}
const AmioPrivateChunks* AMIO_CALL fiChunks(void* host) {
  return file(host).chunks != nullptr ? &file(host).chunks->api : nullptr;
}

// ---- format description ----
struct FormatHost {
  AmioFormatDescription api{};
  // The Import record that getFormat fills; the setters below write straight into it.
  HostSimulator::Import* import = nullptr;
  ChunksHost* chunks = nullptr;
};
FormatHost& fmt(void* host) { return *static_cast<FormatHost*>(host); }
// Reports 48000, AMIO_SAMPLE_32 and a count of 0 whatever the plug-in's file holds, and ignores
// the context.
void AMIO_CALL fdCurrent(void*, int32_t* rate, int32_t* type, int32_t* count) {
  *rate = 48000;
  *type = AMIO_SAMPLE_32;
  *count = 0;
}
void AMIO_CALL fdChannels(void* host, int32_t v) { fmt(host).import->channels = v; }
void AMIO_CALL fdRate(void* host, int32_t v) { fmt(host).import->sample_rate = v; }
void AMIO_CALL fdType(void* host, int32_t v) { fmt(host).import->sample_type = v; }
void AMIO_CALL fdFrames(void* host, int64_t v) { fmt(host).import->frames = v; }
// The note arrives as UTF-16 and is kept as UTF-8.
void AMIO_CALL fdNote(void* host, const AmioChar16* text) {
  fmt(host).import->note = text16ToUtf8(text);
}
// Has no null check because getFormat always sets chunks before calling the plug-in.
const AmioPrivateChunks* AMIO_CALL fdChunks(void* host) { return &fmt(host).chunks->api; }

// ---- export settings ----
struct SettingsHost {
  AmioExportSettings api{};
  HostSimulator::Export* result = nullptr;
  // These are the starting settings the plug-in sees. It may change channels, rate and type
  // through the setters, and exportSettings copies the channels and rate back out afterwards.
  int32_t channels = 1;
  int32_t rate = 22050;
  int32_t type = AMIO_SAMPLE_32;
  std::string mime = "audio/wav";
  int64_t frames = 0;
};
SettingsHost& set(void* host) { return *static_cast<SettingsHost*>(host); }
// The dialog, change, code and next callbacks accept their arguments and do nothing.
void AMIO_CALL esDialog(void*, int32_t) {}
void AMIO_CALL esChanged(void*, int32_t) {}
void AMIO_CALL esCode(void*, uint32_t) {}
// Stores the plug-in's type in the Export record; esGetMime keeps answering from this struct's own
// mime field.
void AMIO_CALL esMime(void* host, const char* mime) { set(host).result->mime_type = mime; }
void AMIO_CALL esNext(void*, int32_t) {}
void AMIO_CALL esSetType(void* host, int32_t type) { set(host).type = type; }
int32_t AMIO_CALL esChannels(void* host) { return set(host).channels; }
int32_t AMIO_CALL esRate(void* host) { return set(host).rate; }
int32_t AMIO_CALL esType(void* host) { return set(host).type; }
int32_t AMIO_CALL esGetMime(void* host, char* buffer, int32_t capacity) {
  return copyText(set(host).mime, buffer, capacity);
}
void AMIO_CALL esSetChannels(void* host, int32_t v) { set(host).channels = v; }
void AMIO_CALL esSetRate(void* host, int32_t v) { set(host).rate = v; }
int64_t AMIO_CALL esFrames(void* host) { return set(host).frames; }
void AMIO_CALL esEstimate(void* host, int64_t bytes) { set(host).result->estimated_size = bytes; }
void AMIO_CALL esDescription(void* host, const AmioChar16* text) {
  set(host).result->description = text16ToUtf8(text);
}
// Always reports kind 1.
int32_t AMIO_CALL esKind(void*) { return 1; }

// ---- sample buffers ----
struct BuffersHost {
  // One request struct serves both directions. readRaw and readMeta fill offset, count,
  // destination and type; writeSamples fills start, frames and channels; the remaining fields stay
  // zero.
  AmioSampleBuffers api{};
  int64_t offset = 0;
  int32_t count = 0;
  void* destination = nullptr;
  uint32_t type = 0;
  int32_t frames = 0;
  int64_t start = 0;
  std::vector<const int16_t*> channels;
};
BuffersHost& buf(void* host) { return *static_cast<BuffersHost*>(host); }
int64_t AMIO_CALL sbOffset(void* host) { return buf(host).offset; }
int32_t AMIO_CALL sbCount(void* host) { return buf(host).count; }
void* AMIO_CALL sbDestination(void* host) { return buf(host).destination; }
uint32_t AMIO_CALL sbType(void* host) { return buf(host).type; }
int32_t AMIO_CALL sbFrames(void* host) { return buf(host).frames; }
int64_t AMIO_CALL sbStart(void* host) { return buf(host).start; }
// Returns this block's pointer for a channel, or null for an index outside the channels given.
const int16_t* AMIO_CALL sbChannel(void* host, int32_t channel) {
  if (channel < 0 || static_cast<std::size_t>(channel) >= buf(host).channels.size()) return nullptr;
  return buf(host).channels[channel];
}

// The table's context is this struct's own address, so a BuffersHost or ChunksHost must be
// initialized where it stays. A copy made afterwards would still point at the original.
void initBuffers(BuffersHost& b) {
  b.api = {&b, sbOffset, sbCount, sbDestination, sbType, sbFrames, sbStart, sbChannel};
}

void initChunks(ChunksHost& c) { c.api = {&c, chDeclare, chCount, chType, chSize, chHint, chCopy}; }

// Packs the first four characters with the first in the lowest byte, so "_PMX" gives '_' | 'P' <<
// 8 | 'M' << 16 | 'X' << 24. The text must have at least four characters.
uint32_t fourCharacterCode(const char* id) {
  return uint32_t{static_cast<unsigned char>(id[0])} |
         (uint32_t{static_cast<unsigned char>(id[1])} << 8) |
         (uint32_t{static_cast<unsigned char>(id[2])} << 16) |
         (uint32_t{static_cast<unsigned char>(id[3])} << 24);
}
}  // namespace

// ---- the desktop ----
struct HostSimulator::Desktop {
  AmioDesktop api{};
  // Guards log and boxes. The plug-in's calls, the viewer window procedure and the dismissing
  // thread may fill them while the test takes them.
  std::mutex mutex;
  bool viewer_open = false;
  std::vector<CopyDataRecord> log;
  std::vector<MessageBoxRecord> boxes;
#ifdef _WIN32
  HWND window = nullptr;
#endif

  // Copies the data before taking the lock, so only the append is serialized. Null data keeps
  // byte_count but records no bytes.
  void receive(uintptr_t tag, uint32_t byteCount, const void* data) {
    CopyDataRecord record;
    record.tag = tag;
    record.byte_count = byteCount;
    if (data != nullptr) record.bytes.assign(static_cast<const char*>(data), byteCount);
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(record);
  }
};

namespace {
// The window value dtFind hands out natively; dtSend delivers only to this value.
constexpr intptr_t STAND_IN_VIEWER = 1;
constexpr int32_t BUTTON_OK = 1;
constexpr const char* VIEWER_TITLE = "MLFWINDOW";
// Points at the desktop of the most recently constructed simulator and is read by the window
// procedure and amioDesktopStandIn. A destructor clears it only while it still points at its own
// desktop.
HostSimulator::Desktop* active_desktop = nullptr;

// Finds the viewer only while openViewer has opened it and the title equals VIEWER_TITLE exactly;
// otherwise it returns 0. The title must be non-null.
intptr_t AMIO_CALL dtFind(void* host, const char* title) {
  auto& d = *static_cast<HostSimulator::Desktop*>(host);
  return d.viewer_open && std::strcmp(title, VIEWER_TITLE) == 0 ? STAND_IN_VIEWER : 0;
}
// Returns 1 when the message reached the log and 0 for any other window value.
intptr_t AMIO_CALL dtSend(void* host, intptr_t window, uintptr_t tag, uint32_t byteCount,
                          const void* data) {
  if (window != STAND_IN_VIEWER) return 0;
  static_cast<HostSimulator::Desktop*>(host)->receive(tag, byteCount, data);
  return 1;
}
// Records the box under the lock and answers as if OK were pressed, without showing anything.
int32_t AMIO_CALL dtBox(void* host, const char* text, const char* caption, uint32_t type) {
  auto& d = *static_cast<HostSimulator::Desktop*>(host);
  std::lock_guard<std::mutex> lock(d.mutex);
  d.boxes.push_back({text, caption, type});
  return BUTTON_OK;
}

#ifdef _WIN32
const wchar_t* VIEWER_CLASS = L"SonorelAmioLogViewer";
constexpr const char* BOX_CAPTION = "Calvantis";

// On Windows the plug-in sends WM_COPYDATA to the real viewer window. The tag, byte count and data
// are logged the same way as through dtSend, and all other messages go to the default handler.
LRESULT CALLBACK viewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA && active_desktop != nullptr) {
    auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    active_desktop->receive(record->dwData, record->cbData, record->lpData);
    return TRUE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Finds the plug-in's message box and presses OK on it, as a person would.
void dismissBoxes(HostSimulator::Desktop* desktop, std::atomic<bool>* stop) {
  // Polls every 20 ms until stop is set. It records only the first box found, presses OK and
  // returns, so one thread handles at most one box.
  while (!stop->load()) {
    HWND box = FindWindowW(L"#32770", L"Calvantis");
    if (box != nullptr) {
      wchar_t text[256] = {0};
      GetDlgItemTextW(box, 0xFFFF, text, 255);
      std::u16string wide;
      // Copies the UTF-16 units one by one, so text beyond 255 units is not recorded.
      for (const wchar_t* p = text; *p != 0; ++p) wide += static_cast<char16_t>(*p);
      {
        std::lock_guard<std::mutex> lock(desktop->mutex);
        desktop->boxes.push_back({fromUtf16(wide), BOX_CAPTION, 0});
      }
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      return;
    }
    Sleep(20);
  }
}
#endif
}  // namespace

}  // namespace sonorel::amio

#ifndef _WIN32
// The desktop stand-in the native plug-in looks for in its process.
extern "C" __attribute__((visibility("default"))) const AmioDesktop* AMIO_CALL
amioDesktopStandIn() {
  // Exported with default visibility so the plug-in can find it in the process by name. It returns
  // null while no simulator's desktop is active.
  return sonorel::amio::active_desktop != nullptr ? &sonorel::amio::active_desktop->api : nullptr;
}
#endif

namespace sonorel::amio {

HostSimulator::HostSimulator(const std::string& pluginPath)
    : desktop_(std::make_unique<Desktop>()) {
  // The desktop table is ready before the library loads. active_desktop is set only after loading
  // and the entry lookup succeed, so a failed construction leaves the previous value in place.
  desktop_->api = {desktop_.get(), dtFind, dtSend, dtBox};
#ifdef _WIN32
  // Converts the UTF-8 path to UTF-16 and copies it unit by unit into a wide string for
  // LoadLibraryW.
  std::u16string wide = toUtf16(pluginPath);
  std::wstring path(wide.begin(), wide.end());
  HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) throw std::runtime_error("cannot load plug-in " + pluginPath);
  library_ = module;
  entry_ = reinterpret_cast<AmioInterfaceFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, AMIO_INTERFACE_NAME)));
#else
  // RTLD_NOW binds every symbol at load, so unresolved symbols fail here rather than during a
  // call. RTLD_LOCAL keeps the plug-in's symbols out of later global lookups.
  library_ = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr)
    throw std::runtime_error("cannot load plug-in " + pluginPath + ": " + dlerror());
  entry_ = reinterpret_cast<AmioInterfaceFunction>(dlsym(library_, AMIO_INTERFACE_NAME));
#endif
  // Both builds throw std::runtime_error when the library lacks AMIO_INTERFACE_NAME.
  if (entry_ == nullptr)
    throw std::runtime_error(std::string("no ") + AMIO_INTERFACE_NAME + " in " + pluginPath);
  active_desktop = desktop_.get();
}

// Closes the viewer and clears the global desktop before the library is unloaded. A newer
// simulator's desktop is left in place.
HostSimulator::~HostSimulator() {
  closeViewer();
  if (active_desktop == desktop_.get()) active_desktop = nullptr;
#ifdef _WIN32
  if (library_ != nullptr) FreeLibrary(static_cast<HMODULE>(library_));
#else
  if (library_ != nullptr) dlclose(library_);
#endif
}

// Every selector passes through here; first and second carry a handle, a table or null depending
// on the selector.
int32_t HostSimulator::call(int32_t selector, void* first, void* second) {
  return entry_(selector, first, second);
}

// The table and every extension list live on this frame, so list handles are valid only during the
// call.
HostSimulator::Registration HostSimulator::registerPlugin() {
  Registration result;
  RegistrationHost host;
  host.out = &result;
  host.api = {&host,      regSetIdentity,  regSetCapabilities, regGetHostVersion,
              regNewList, regAddExtension, regImport,          regExport};
  result.result = call(AMIO_SEL_GET_AMIO, nullptr, &host.api);
  return result;
}

// The file table carries the path as UTF-16, with null output and chunks. Whatever the plug-in set
// through fiHandle, fiFormatName and fiValue is copied into the Import, and the handle is returned
// even when open failed.
void* HostSimulator::open(const std::string& path, Import& into) {
  FileHost info;
  info.path = toUtf16(path);
  info.api = {&info, fiPath, fiFormatName, fiHandle, fiValue, fiOutput, fiChunks};
  into.open_result = call(AMIO_SEL_OPEN, nullptr, &info.api);
  into.handle = info.handle;
  into.format_name = info.format_name;
  into.file_value = info.value;
  return info.handle;
}

int32_t HostSimulator::getFormat(void* handle, Import& into) {
  ChunksHost chunks;
  initChunks(chunks);
  FormatHost format;
  format.import = &into;
  format.chunks = &chunks;
  format.api = {&format, fdCurrent, fdChannels, fdRate, fdType, fdFrames, fdNote, fdChunks};
  into.format_result = call(AMIO_SEL_GET_FORMAT, handle, &format.api);
  // Replaces into.chunks with the declared chunks even when the call failed.
  into.chunks = chunks.declared;
  return into.format_result;
}

// Reads count bytes from byte offset into a buffer that the caller provides.
int32_t HostSimulator::readRaw(void* handle, int64_t offset, int32_t count, void* destination) {
  BuffersHost request;
  initBuffers(request);
  request.offset = offset;
  request.count = count;
  request.destination = destination;
  return call(AMIO_SEL_READ_SAMPLES_RAW, handle, &request.api);
}

int32_t HostSimulator::readMeta(void* handle, const std::string& type, int64_t offset,
                                int32_t count, void* destination) {
  BuffersHost request;
  initBuffers(request);
  // Appending four spaces pads a short type before packing, so "ab" packs as "ab  ". A longer type
  // uses only its first four characters.
  request.type = fourCharacterCode((type + "    ").c_str());
  request.offset = offset;
  request.count = count;
  request.destination = destination;
  return call(AMIO_SEL_READ_META, handle, &request.api);
}

// Always sends AMIO_SEL_DONE_WITH_AUDIO_READ before AMIO_SEL_CLOSE and returns only the close
// result.
int32_t HostSimulator::close(void* handle) {
  call(AMIO_SEL_DONE_WITH_AUDIO_READ, handle, nullptr);
  return call(AMIO_SEL_CLOSE, handle, nullptr);
}

HostSimulator::Import HostSimulator::importFile(const std::string& path, int32_t readBlockBytes) {
  Import result;
  void* handle = open(path, result);
  // A failed open returns at once, without reading or closing.
  if (result.open_result != AMIO_OK) return result;
  // The format result is recorded but does not stop the reading below.
  getFormat(handle, result);

  // Each channel is taken as sample_type / 10 bytes wide: a type of 20 with 2 channels gives 2 * 2
  // = 4 bytes per frame.
  int64_t frameBytes = int64_t{result.sample_type / 10} * result.channels;
  int64_t total = result.frames * frameBytes;
  result.samples.assign(static_cast<std::size_t>(std::max<int64_t>(0, total)), '\0');
  // readBlockBytes must be positive or the loop never advances. For 10000 bytes in blocks of 4096,
  // reads start at 0, 4096 and 8192 with counts 4096, 4096 and 1808. samples_result keeps the last
  // failing code while the other reads go on.
  for (int64_t at = 0; at < total; at += readBlockBytes) {
    auto count = static_cast<int32_t>(std::min<int64_t>(readBlockBytes, total - at));
    int32_t rc = readRaw(handle, at, count, &result.samples[static_cast<std::size_t>(at)]);
    if (rc != AMIO_OK) result.samples_result = rc;
  }

  // Stays AMIO_CHUNK_NOT_FOUND when the plug-in declared no "_PMX". Only the first such
  // declaration is read, at its declared size, and a failed read leaves pmx empty.
  result.meta_result = AMIO_CHUNK_NOT_FOUND;
  for (const DeclaredChunk& chunk : result.chunks) {
    if (chunk.name != "_PMX") continue;
    result.pmx.assign(chunk.size, '\0');
    result.meta_result =
        readMeta(handle, "_PMX", 0, static_cast<int32_t>(chunk.size), result.pmx.data());
    if (result.meta_result != AMIO_OK) result.pmx.clear();
    break;
  }
  // Closes even after failed reads.
  result.close_result = close(handle);
  return result;
}

HostSimulator::HostChunk HostSimulator::xmpChunk(const std::string& packet) {
  HostChunk chunk;
  chunk.type = XMP_CHUNK_TYPE;
  chunk.bytes = packet;
  chunk.hint = 1.0f;
  return chunk;
}

// The plug-in sees frames through esFrames and writes mime, estimate and description straight into
// the Export record. The channels and rate it leaves in the settings are copied out after the
// call.
int32_t HostSimulator::exportSettings(int64_t frames, Export& into) {
  SettingsHost settings;
  settings.result = &into;
  settings.frames = frames;
  settings.api = {&settings, esDialog,   esChanged,  esCode,        esMime,    esNext,
                  esSetType, esChannels, esRate,     esType,        esGetMime, esSetChannels,
                  esSetRate, esFrames,   esEstimate, esDescription, esKind};
  into.settings_result = call(AMIO_SEL_GET_EXPORT_SETTINGS_INFO, nullptr, &settings.api);
  into.channels_after = settings.channels;
  into.rate_after = settings.rate;
  return into.settings_result;
}

// Every table lives on this frame, so the plug-in must take what it needs from the output format
// and the offered chunks during this call. The offered chunks are a copy of request.host_chunks.
void* HostSimulator::writeStart(const std::string& path, const ExportRequest& request,
                                int64_t frames, Export& into) {
  OutputHost output;
  output.api = {&output, outRate, outChannels, outFrames, outType};
  output.rate = request.sample_rate;
  output.channels = static_cast<int32_t>(request.channels.size());
  output.frames = frames;
  output.type = request.sample_type;
  ChunksHost chunks;
  initChunks(chunks);
  chunks.offered = request.host_chunks;
  FileHost info;
  info.path = toUtf16(path);
  info.output = &output;
  info.chunks = &chunks;
  info.api = {&info, fiPath, fiFormatName, fiHandle, fiValue, fiOutput, fiChunks};
  into.start_result = call(AMIO_SEL_WRITE_START, nullptr, &info.api);
  into.handle = info.handle;
  into.format_name = info.format_name;
  into.file_value = info.value;
  return info.handle;
}

// Each channel pointer must already point at frame start of its channel, and frames is the length
// of this block.
int32_t HostSimulator::writeSamples(void* handle, const std::vector<const int16_t*>& channels,
                                    int64_t start, int32_t frames) {
  BuffersHost buffers;
  initBuffers(buffers);
  buffers.start = start;
  buffers.frames = frames;
  buffers.channels = channels;
  return call(AMIO_SEL_WRITE_SAMPLES, handle, &buffers.api);
}

int32_t HostSimulator::writeFinish(void* handle) {
#ifdef _WIN32
  std::atomic<bool> stop{false};
  std::thread dismisser;
  // When dismiss_boxes_ is set, a thread watches for the plug-in's box while the finish call runs.
  if (dismiss_boxes_) dismisser = std::thread(dismissBoxes, desktop_.get(), &stop);
#endif
  int32_t result = call(AMIO_SEL_WRITE_FINISH, handle, nullptr);
#ifdef _WIN32
  if (dismisser.joinable()) {
    // The box may not appear at all (no display): give it a moment, then stop looking.
    auto noBoxYet = [this] {
      std::lock_guard<std::mutex> lock(desktop_->mutex);
      return desktop_->boxes.empty();
    };
    // Waits up to 50 times 20 ms, one second in all, for any box to be recorded, then stops the
    // thread and joins it.
    for (int i = 0; i < 50 && noBoxYet(); ++i) Sleep(20);
    stop = true;
    dismisser.join();
  }
#endif
  return result;
}

HostSimulator::Export HostSimulator::exportFile(const std::string& path,
                                                const ExportRequest& request) {
  Export result;
  // The frame count comes from the first channel. Every other channel must be at least as long,
  // because each block reads the same frames from all of them.
  int64_t frames = request.channels.empty() ? 0 : static_cast<int64_t>(request.channels[0].size());
  exportSettings(frames, result);
  void* handle = writeStart(path, request, frames, result);
  // The settings result does not stop the export, but a failed write start returns before any
  // samples are sent.
  if (result.start_result != AMIO_OK) return result;
  // Blocks are at least one frame. With 10 frames in blocks of 4, writes start at 0, 4 and 8 with
  // 4, 4 and 2 frames, and each result is appended.
  int64_t block = std::max<int32_t>(1, request.block_frames);
  for (int64_t at = 0; at < frames; at += block) {
    std::vector<const int16_t*> channels;
    for (const auto& channel : request.channels) channels.push_back(channel.data() + at);
    result.sample_results.push_back(writeSamples(
        handle, channels, at, static_cast<int32_t>(std::min<int64_t>(block, frames - at))));
  }
  // Finish is called whatever the sample results were.
  result.finish_result = writeFinish(handle);
  return result;
}

// On Windows this creates a real window titled MLFWINDOW, not shown, whose procedure logs
// WM_COPYDATA. Once a window exists, later calls just return true. Natively only the flag is set.
bool HostSimulator::openViewer() {
#ifdef _WIN32
  if (desktop_->window != nullptr) return true;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = viewerProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = VIEWER_CLASS;
  RegisterClassW(&windowClass);
  desktop_->window = CreateWindowExW(0, VIEWER_CLASS, L"MLFWINDOW", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                     100, nullptr, nullptr, windowClass.hInstance, nullptr);
  desktop_->viewer_open = desktop_->window != nullptr;
  return desktop_->viewer_open;
#else
  desktop_->viewer_open = true;
  return true;
#endif
}

// Called without an open viewer, it only clears the flag.
void HostSimulator::closeViewer() {
#ifdef _WIN32
  if (desktop_->window != nullptr) DestroyWindow(desktop_->window);
  desktop_->window = nullptr;
#endif
  desktop_->viewer_open = false;
}

// Swaps the log out under the lock, so each record is returned once and the log starts empty
// again.
std::vector<HostSimulator::CopyDataRecord> HostSimulator::takeLog() {
  std::lock_guard<std::mutex> lock(desktop_->mutex);
  std::vector<CopyDataRecord> records;
  records.swap(desktop_->log);
  return records;
}

std::vector<HostSimulator::MessageBoxRecord> HostSimulator::takeMessageBoxes() {
  std::lock_guard<std::mutex> lock(desktop_->mutex);
  std::vector<MessageBoxRecord> boxes;
  boxes.swap(desktop_->boxes);
  return boxes;
}

// "/opt/bin/tool" gives "/opt/bin/ondrel_amio.so". A path without a separator gives
// "./ondrel_amio.so" natively and the bare "ondrel_amio.dll" on Windows.
std::string HostSimulator::pluginBeside(const std::string& programPath) {
  std::size_t slash = programPath.find_last_of("/\\");
  std::string folder =
      slash == std::string::npos ? std::string() : programPath.substr(0, slash + 1);
#ifdef _WIN32
  return folder + "ondrel_amio.dll";
#else
  if (folder.empty()) folder = "./";
  return folder + "ondrel_amio.so";
#endif
}

}  // namespace sonorel::amio
