#include "sonorel/broadcast/av10_chunk.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/broadcast/waveform_chunk.h"
#include "sonorel/riff/chunk_factory.h"

namespace sonorel {
namespace {

// Registers the broadcast chunks with the chunk factory when libsonorel is loaded, so that
// RIFFAudioFile reads them as their classes although riff, the layer below, cannot name them.
class BroadcastChunkKinds {
 public:
  BroadcastChunkKinds() {
    ChunkFactory& factory = ChunkFactory::global();
    factory.registerKind<AV10Chunk>();
    factory.registerKind<BWFExtensionChunk>();
    factory.registerKind<CartChunk>();
    factory.registerKind<ScottChunk>();
    factory.registerKind<WaveformChunk>();
  }
};

const BroadcastChunkKinds broadcast_chunk_kinds;

}  // namespace
}  // namespace sonorel
