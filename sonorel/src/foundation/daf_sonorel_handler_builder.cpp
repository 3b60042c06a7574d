// The builder logs as the DAF audio file, the component it stands for.
#define LOG_SOURCE "daf_audio_file"

#include "sonorel/foundation/daf_sonorel_handler_builder.h"

#include "ccxx/log.h"
#include "sonorel/foundation/daf_sonorel_handler.h"

namespace sonorel {

DAFSonorelHandlerBuilder::DAFSonorelHandlerBuilder() = default;

DAFSonorelHandlerBuilder::~DAFSonorelHandlerBuilder() = default;

// Answers only FILE_TYPE_DAF with a new DAF handler; for any other type it returns nullptr, so the
// handler factory goes on to its next builder.
std::unique_ptr<SonorelHandler> DAFSonorelHandlerBuilder::createHandler(FileType type) {
  if (type == FILE_TYPE_DAF) return std::make_unique<DAFSonorelHandler>();
  return nullptr;
}

std::unique_ptr<SonorelHandler> DAFSonorelHandlerBuilder::createHandler(const ccxx::String& name,
                                                                        const ccxx::uint8*,
                                                                        size_t) {
  // Recognises no content: it logs the name at trace level and returns nullptr, so this builder
  // yields a DAF handler only when asked by file type.
  CCXX_LOG(ccxx::Log::TRACE, "testing if %s is a DAF audio file!", name.c_str());
  return nullptr;
}

}  // namespace sonorel
