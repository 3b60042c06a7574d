# Sources of the foundation subsystem, relative to this folder.
list(APPEND SUB_SOURCES
  audio_format.cpp
)
