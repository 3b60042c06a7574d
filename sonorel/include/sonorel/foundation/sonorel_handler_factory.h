#pragma once

#include <memory>
#include <vector>

#include "ccxx/critical_section.h"
#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/foundation/file_type.h"
#include "sonorel/foundation/sonorel_handler.h"
#include "sonorel/foundation/sonorel_handler_builder.h"

namespace sonorel {

// The single registry of handler builders. When the library is loaded one builder per file type
// is registered, in the order DAF, MPEG1, RIFF, WMA; both createHandler operations ask the
// builders in that order and return the first handler made. All operations are safe from several
// threads at once.
class SONOREL_API SonorelHandlerFactory {
 public:
  // The factory, created on first use.
  static SonorelHandlerFactory& getInstance();

  // Appends a builder, which the factory keeps for the life of the library. A null builder
  // throws ccxx::InvalidArgumentException.
  void registerFileIOHandlerBuilder(std::unique_ptr<SonorelHandlerBuilder> builder);

  // A new handler for the file type, or null when no builder makes one (FILE_TYPE_UNKNOWN).
  std::unique_ptr<SonorelHandler> createHandler(FileType type);
  // A new handler for the file whose first length bytes are given, or null when no builder
  // recognises them. An IOException of a builder counts as "not recognised". The name (the
  // file's path) is only logged.
  std::unique_ptr<SonorelHandler> createHandler(const ccxx::String& name, const ccxx::uint8* bytes,
                                                size_t length);

  SonorelHandlerFactory(const SonorelHandlerFactory&) = delete;
  SonorelHandlerFactory& operator=(const SonorelHandlerFactory&) = delete;

 private:
  SonorelHandlerFactory();
  ~SonorelHandlerFactory();

  std::vector<std::unique_ptr<SonorelHandlerBuilder>> builders_;
  ccxx::CriticalSection lock_;
};

}  // namespace sonorel
