# Sources of the riff subsystem, relative to this folder.
list(APPEND SUB_SOURCES
  data_block.cpp
  chunk.cpp
  binary_chunk.cpp
  container_chunk.cpp
)
