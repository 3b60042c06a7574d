# Sources of the broadcast subsystem, relative to this folder.
list(APPEND SUB_SOURCES
)
list(APPEND SUB_SOURCES waveform_chunk.cpp)
