#include "sonorel/foundation/sonorel_handler_factory.h"

#include "ccxx/exception.h"

namespace sonorel {

SonorelHandlerFactory::SonorelHandlerFactory() = default;

SonorelHandlerFactory::~SonorelHandlerFactory() = default;

SonorelHandlerFactory& SonorelHandlerFactory::getInstance() {
  // Built at its first use, so that registrations made while the library loads find it ready
  // whatever order the initialisers run in.
  static SonorelHandlerFactory instance;
  return instance;
}

void SonorelHandlerFactory::registerFileIOHandlerBuilder(
    std::unique_ptr<SonorelHandlerBuilder> builder) {
  if (!builder) throw ccxx::InvalidArgumentException("no handler builder");
  ccxx::CriticalSection::Lock lock(lock_);
  builders_.push_back(std::move(builder));
}

std::unique_ptr<SonorelHandler> SonorelHandlerFactory::createHandler(FileType type) {
  ccxx::CriticalSection::Lock lock(lock_);
  for (auto& builder : builders_) {
    std::unique_ptr<SonorelHandler> handler = builder->createHandler(type);
    if (handler) return handler;
  }
  return nullptr;
}

std::unique_ptr<SonorelHandler> SonorelHandlerFactory::createHandler(const ccxx::String& name,
                                                                     const ccxx::uint8* bytes,
                                                                     size_t length) {
  ccxx::CriticalSection::Lock lock(lock_);
  for (auto& builder : builders_) {
    try {
      std::unique_ptr<SonorelHandler> handler = builder->createHandler(name, bytes, length);
      if (handler) return handler;
    } catch (const ccxx::IOException&) {
      // A builder that cannot read the bytes does not recognise them; the next one may.
    }
  }
  return nullptr;
}

}  // namespace sonorel
