# Sources of the mpeg subsystem, relative to this folder.
list(APPEND SUB_SOURCES
  mpeg1_audio_decoder.cpp
  mpeg1_audio_encoder.cpp
  mpeg1_layer2_audio_encoder.cpp
  mpeg1_layer3_audio_encoder.cpp
)
# Registers the codecs above with the codec factory when the library loads.
list(APPEND SUB_SOURCES mpeg_codec_kinds.cpp)
