#pragma once

#include "sonorel/export.h"
#include "sonorel/foundation/sonorel_handler_builder.h"

namespace sonorel {

// Makes RIFFSonorelHandler for FILE_TYPE_RIFF, and for files whose first 12 bytes are "RIFF",
// any length, "WAVE".
class SONOREL_API RIFFSonorelHandlerBuilder : public SonorelHandlerBuilder {
 public:
  RIFFSonorelHandlerBuilder();
  ~RIFFSonorelHandlerBuilder() override;

  std::unique_ptr<SonorelHandler> createHandler(FileType type) override;
  std::unique_ptr<SonorelHandler> createHandler(const ccxx::String& name, const ccxx::uint8* bytes,
                                                size_t length) override;
};

}  // namespace sonorel
