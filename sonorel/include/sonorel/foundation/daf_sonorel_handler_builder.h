#pragma once

#include "sonorel/export.h"
#include "sonorel/foundation/sonorel_handler_builder.h"

namespace sonorel {

// Makes DAFSonorelHandler for FILE_TYPE_DAF; recognises no file by its content.
class SONOREL_API DAFSonorelHandlerBuilder : public SonorelHandlerBuilder {
 public:
  DAFSonorelHandlerBuilder();
  ~DAFSonorelHandlerBuilder() override;

  std::unique_ptr<SonorelHandler> createHandler(FileType type) override;
  // Logs the test and returns null.
  std::unique_ptr<SonorelHandler> createHandler(const ccxx::String& name, const ccxx::uint8* bytes,
                                                size_t length) override;
};

}  // namespace sonorel
