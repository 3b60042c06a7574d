#pragma once

#include <memory>

#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/foundation/file_type.h"
#include "sonorel/foundation/sonorel_handler.h"
#include "sonorel/foundation/sonorel_handler_builder.h"

namespace sonorel {

// Makes MPEG1SonorelHandler for FILE_TYPE_MPEG1. Recognises no file by its content: its handler
// reports no format, so claiming a file would hand the multiplexer a format it never set.
class SONOREL_API MPEG1SonorelHandlerBuilder : public SonorelHandlerBuilder {
 public:
  MPEG1SonorelHandlerBuilder();
  ~MPEG1SonorelHandlerBuilder() override;

  std::unique_ptr<SonorelHandler> createHandler(FileType type) override;
  // Logs the test and returns null.
  std::unique_ptr<SonorelHandler> createHandler(const ccxx::String& name, const ccxx::uint8* bytes,
                                                size_t length) override;
};

}  // namespace sonorel
