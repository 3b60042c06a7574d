#pragma once

#include "sonorel/export.h"
#include "sonorel/foundation/sonorel_handler_builder.h"

namespace sonorel {

// Makes WMASonorelHandler for FILE_TYPE_WMA; recognises no file by its content.
class SONOREL_API WMASonorelHandlerBuilder : public SonorelHandlerBuilder {
 public:
  WMASonorelHandlerBuilder();
  ~WMASonorelHandlerBuilder() override;

  std::unique_ptr<SonorelHandler> createHandler(FileType type) override;
  // Logs the test and returns null.
  std::unique_ptr<SonorelHandler> createHandler(const ccxx::String& name, const ccxx::uint8* bytes,
                                                size_t length) override;
};

}  // namespace sonorel
