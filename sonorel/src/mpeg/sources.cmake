# Sources of the mpeg subsystem, relative to this folder.
list(APPEND SUB_SOURCES
  mpeg1_audio_decoder.cpp
  mpeg1_audio_encoder.cpp
  mpeg1_layer2_audio_encoder.cpp
  mpeg1_layer3_audio_encoder.cpp
)
# Frame headers, ID3 tags and the MPEG audio file.
list(APPEND SUB_SOURCES
  mpeg1_audio_frame_header.cpp
  id3_text.cpp
  id3_tag.cpp
  id3_v1_tag.cpp
  id3_frame_handler.cpp
  id3_v2_tag.cpp
  id3_v2_2_tag.cpp
  id3_v2_3_tag.cpp
  id3_v2_4_tag.cpp
  mpeg1_audio_file.cpp
  mpeg1_sonorel_handler.cpp
  mpeg1_sonorel_handler_builder.cpp
)
# Registers the codecs above with the codec factory when the library loads.
list(APPEND SUB_SOURCES mpeg_codec_kinds.cpp)
