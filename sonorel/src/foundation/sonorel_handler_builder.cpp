/*
 * Constructor and destructor of the base handler builder, both defaulted here.
 */
#include "sonorel/foundation/sonorel_handler_builder.h"

namespace sonorel {

SonorelHandlerBuilder::SonorelHandlerBuilder() = default;

SonorelHandlerBuilder::~SonorelHandlerBuilder() = default;

}  // namespace sonorel
