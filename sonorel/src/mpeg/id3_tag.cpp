#include "sonorel/mpeg/id3_tag.h"

namespace sonorel {

ID3Tag::~ID3Tag() = default;

}  // namespace sonorel
