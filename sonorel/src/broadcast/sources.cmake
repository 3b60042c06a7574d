# Sources of the broadcast subsystem, relative to this folder.
list(APPEND SUB_SOURCES
  automation_metadata_chunk.cpp
  cart_chunk.cpp
  bwf_extension_chunk.cpp
  av10_chunk.cpp
  scott_chunk.cpp
)
list(APPEND SUB_SOURCES waveform_chunk.cpp)
