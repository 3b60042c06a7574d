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
list(APPEND SUB_SOURCES
  sonorel_handler.cpp
  sonorel_handler_builder.cpp
  sonorel_handler_factory.cpp
  daf_audio_file.cpp
  daf_sonorel_handler.cpp
  daf_sonorel_handler_builder.cpp
  wma_audio_file.cpp
  wma_sonorel_handler.cpp
  wma_sonorel_handler_builder.cpp
)
