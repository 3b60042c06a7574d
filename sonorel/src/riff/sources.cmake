# Sources of the riff subsystem, relative to this folder.
list(APPEND SUB_SOURCES
  data_block.cpp
  chunk.cpp
  binary_chunk.cpp
  container_chunk.cpp
  riff_chunk.cpp
  list_chunk.cpp
  data_chunk.cpp
  fact_chunk.cpp
  opaque_chunk.cpp
  format_extension.cpp
  mpeg1_format_extension.cpp
  mpeg1_layer3_format_extension.cpp
  extensible_format_extension.cpp
  format_chunk.cpp
  chunk_factory.cpp
)
list(APPEND SUB_SOURCES
  riff_audio_file.cpp
)
