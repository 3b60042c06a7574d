# Sources of the whole-file layer, relative to this folder.
list(APPEND SUB_SOURCES
  copied_chunk.cpp
  wave_file.cpp
  wave_file_writer.cpp
)
list(APPEND SUB_SOURCES
  riff_sonorel_handler.cpp
  riff_sonorel_handler_builder.cpp
)
