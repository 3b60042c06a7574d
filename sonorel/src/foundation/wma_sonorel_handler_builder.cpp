// The builder logs as the WMA audio file, the component it stands for.
#define LOG_SOURCE "wma_audio_file"

#include "sonorel/foundation/wma_sonorel_handler_builder.h"

#include "ccxx/log.h"
#include "sonorel/foundation/wma_sonorel_handler.h"

namespace sonorel {

WMASonorelHandlerBuilder::WMASonorelHandlerBuilder() = default;

WMASonorelHandlerBuilder::~WMASonorelHandlerBuilder() = default;

// Answers only FILE_TYPE_WMA with a new WMA handler; for any other type it returns nullptr, so the
// handler factory goes on to its next builder.
std::unique_ptr<SonorelHandler> WMASonorelHandlerBuilder::createHandler(FileType type) {
  if (type == FILE_TYPE_WMA) return std::make_unique<WMASonorelHandler>();
  return nullptr;
}

std::unique_ptr<SonorelHandler> WMASonorelHandlerBuilder::createHandler(const ccxx::String& name,
                                                                        const ccxx::uint8*,
                                                                        size_t) {
  // Recognises no content: it logs the name at trace level and returns nullptr, so this builder
  // yields a WMA handler only when asked by file type.
  CCXX_LOG(ccxx::Log::TRACE, "testing if %s is a WMA audio file!", name.c_str());
  return nullptr;
}

}  // namespace sonorel
