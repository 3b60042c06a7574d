// The builder logs as the MPEG audio file, the component it stands for.
#define LOG_SOURCE "mpeg1_audio_file"

#include "sonorel/mpeg/mpeg1_sonorel_handler_builder.h"

#include "ccxx/log.h"
#include "sonorel/mpeg/mpeg1_sonorel_handler.h"

namespace sonorel {

MPEG1SonorelHandlerBuilder::MPEG1SonorelHandlerBuilder() = default;

MPEG1SonorelHandlerBuilder::~MPEG1SonorelHandlerBuilder() = default;

// Only FILE_TYPE_MPEG1 gets a handler; any other type gets null.
std::unique_ptr<SonorelHandler> MPEG1SonorelHandlerBuilder::createHandler(FileType type) {
  if (type == FILE_TYPE_MPEG1) return std::make_unique<MPEG1SonorelHandler>();
  return nullptr;
}

// Logs the name and returns null whatever the bytes hold, so sniffing file content never picks
// this builder.
std::unique_ptr<SonorelHandler> MPEG1SonorelHandlerBuilder::createHandler(const ccxx::String& name,
                                                                          const ccxx::uint8*,
                                                                          size_t) {
  CCXX_LOG(ccxx::Log::TRACE, "testing if %s is an MPEG1 audio file!", name.c_str());
  return nullptr;
}

}  // namespace sonorel
