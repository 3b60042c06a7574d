# Sources of the broadcast subsystem, relative to this folder.
list(APPEND SUB_SOURCES
  automation_metadata_chunk.cpp
  cart_chunk.cpp
  bwf_extension_chunk.cpp
  av10_chunk.cpp
  scott_chunk.cpp
)
list(APPEND SUB_SOURCES waveform_chunk.cpp)
# The clock that cart date repairs measure against.
list(APPEND SUB_SOURCES reference_clock.cpp)
# Registers the chunk kinds above with the chunk factory when the library loads.
list(APPEND SUB_SOURCES broadcast_chunk_kinds.cpp)
