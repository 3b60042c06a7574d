#pragma once

#include <memory>

#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/foundation/file_type.h"
#include "sonorel/foundation/sonorel_handler.h"

namespace sonorel {

// Makes the handler of one file type; registered with the SonorelHandlerFactory, which asks every
// builder in turn. The handlers made belong to the caller.
class SONOREL_API SonorelHandlerBuilder {
 public:
  virtual ~SonorelHandlerBuilder();
  SonorelHandlerBuilder(const SonorelHandlerBuilder&) = delete;
  SonorelHandlerBuilder& operator=(const SonorelHandlerBuilder&) = delete;

  // A new handler when the type is this builder's, else null.
  virtual std::unique_ptr<SonorelHandler> createHandler(FileType type) = 0;
  // A new handler when the file's first length bytes are of this builder's type, else null. The
  // name (the file's path) is only logged. May throw IOException, which the factory swallows.
  virtual std::unique_ptr<SonorelHandler> createHandler(const ccxx::String& name,
                                                        const ccxx::uint8* bytes,
                                                        size_t length) = 0;

 protected:
  SonorelHandlerBuilder();
};

}  // namespace sonorel
