/*
 * Defines the defaulted DataBlock destructor out of line.
 */
#include "sonorel/riff/data_block.h"

namespace sonorel {

DataBlock::~DataBlock() = default;

}  // namespace sonorel
