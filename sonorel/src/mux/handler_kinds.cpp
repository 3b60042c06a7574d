#include <memory>

#include "sonorel/foundation/daf_sonorel_handler_builder.h"
#include "sonorel/foundation/sonorel_handler_factory.h"
#include "sonorel/foundation/wma_sonorel_handler_builder.h"
#include "sonorel/wave/riff_sonorel_handler_builder.h"

namespace sonorel {
namespace {

// Registers one handler builder per file type when libsonorel is loaded. They are registered
// here, in one list, because sniffing asks them in registration order (DAF, MPEG1, RIFF, WMA)
// and the order of initialisers across files is not fixed.
class HandlerKinds {
 public:
  HandlerKinds() {
    SonorelHandlerFactory& factory = SonorelHandlerFactory::getInstance();
    factory.registerFileIOHandlerBuilder(std::make_unique<DAFSonorelHandlerBuilder>());
    // The MPEG1 builder's place: after DAF, before RIFF.
    factory.registerFileIOHandlerBuilder(std::make_unique<RIFFSonorelHandlerBuilder>());
    factory.registerFileIOHandlerBuilder(std::make_unique<WMASonorelHandlerBuilder>());
  }
};

const HandlerKinds handler_kinds;

}  // namespace
}  // namespace sonorel
