// The builder logs as the RIFF audio file, the component it stands for.
#define LOG_SOURCE "riff_audio_file"

#include "sonorel/wave/riff_sonorel_handler_builder.h"

#include <cstring>

#include "ccxx/log.h"
#include "sonorel/wave/riff_sonorel_handler.h"

namespace sonorel {

namespace {
// A RIFF file starts with the four-byte "RIFF" code and a four-byte length, so its form type
// begins at byte 8.
constexpr size_t FORM_TYPE_OFFSET = 8;
constexpr size_t CODE_LENGTH = 4;
}  // namespace

RIFFSonorelHandlerBuilder::RIFFSonorelHandlerBuilder() = default;

RIFFSonorelHandlerBuilder::~RIFFSonorelHandlerBuilder() = default;

// Picks a handler by the declared file type: only FILE_TYPE_RIFF gets one, and any other type gets
// null.
std::unique_ptr<SonorelHandler> RIFFSonorelHandlerBuilder::createHandler(FileType type) {
  if (type == FILE_TYPE_RIFF) return std::make_unique<RIFFSonorelHandler>();
  return nullptr;
}

// Picks a handler by content. It needs at least RIFF_HEADER_LENGTH bytes, "RIFF" at byte 0 and
// "WAVE" at byte 8. The name is only logged, and the length field at bytes 4 to 7 is not checked.
std::unique_ptr<SonorelHandler> RIFFSonorelHandlerBuilder::createHandler(const ccxx::String& name,
                                                                         const ccxx::uint8* bytes,
                                                                         size_t length) {
  CCXX_LOG(ccxx::Log::TRACE, "testing if %s is a RIFF audio file!", name.c_str());
  if (bytes == nullptr || length < RIFFSonorelHandler::RIFF_HEADER_LENGTH) return nullptr;
  if (std::memcmp(bytes, "RIFF", CODE_LENGTH) != 0) return nullptr;
  if (std::memcmp(bytes + FORM_TYPE_OFFSET, "WAVE", CODE_LENGTH) != 0) return nullptr;
  return std::make_unique<RIFFSonorelHandler>();
}

}  // namespace sonorel
