# Sources of the foundation subsystem, relative to this folder.
list(APPEND SUB_SOURCES
  audio_format.cpp
)
list(APPEND SUB_SOURCES
  audio_decoder.cpp
  audio_encoder.cpp
  codec_factory.cpp
  library_init.cpp
)
list(APPEND SUB_SOURCES
  audio_file_exception.cpp
  audio_file.cpp
)
