#include "plugin_startup.h"

#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "ccxx/process.h"
#include "platform.h"

#ifdef _WIN32
#include <windows.h>
#endif

#define LOG_SOURCE "audition_plugin"

namespace sonorel::flt {

namespace {
const char* const LOG_BASE_NAME = "ondrel";
const char* const LOG_LINE_FORMAT = "[%T] %l %F:%L - %m";
constexpr ccxx::uint32 LOG_MAX_SIZE = 512;
constexpr ccxx::uint32 LOG_ROTATE_COUNT = 1;
}  // namespace

void PluginStartup::attach() {
  try {
    ccxx::Log::setLogFile(ccxx::Process::getExecutableDir(), ccxx::String(LOG_BASE_NAME));
  } catch (const ccxx::IOException&) {
    // Without the program's folder there is no log file; loading goes on regardless.
  }
  ccxx::Log::setFileLogFormat(ccxx::String(LOG_LINE_FORMAT));
  ccxx::Log::setUseFileLog(true);
  ccxx::Log::setUseConsoleLog(false);
  ccxx::Log::setLogFileMaxSize(LOG_MAX_SIZE);
  ccxx::Log::setLogFileRotateCount(LOG_ROTATE_COUNT);
  CCXX_LOG(ccxx::Log::INFO, "Plugin initialized");
}

void PluginStartup::detach(bool processEnding) {
  CCXX_LOG(ccxx::Log::INFO, "Plugin DETACHED");
  CCXX_LOG(ccxx::Log::INFO, processEnding ? "from Static" : "by LoadLibrary");
}

}  // namespace sonorel::flt

#ifdef _WIN32

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) sonorel::flt::PluginStartup::attach();
  // A reserved argument means the process is ending; none, that the host freed the library.
  if (reason == DLL_PROCESS_DETACH) sonorel::flt::PluginStartup::detach(reserved != nullptr);
  return TRUE;
}

#else

namespace {
// The shared object's load and unload hooks stand in for the Windows entry point. Natively the
// loader does not say why the object goes, so the host's stand-in tells whether it is unloading
// the plug-in by its own call.
__attribute__((constructor)) void onLoad() { sonorel::flt::PluginStartup::attach(); }
__attribute__((destructor)) void onUnload() {
  sonorel::flt::PluginStartup::detach(!sonorel::flt::Platform::isHostUnloading());
}
}  // namespace

#endif
