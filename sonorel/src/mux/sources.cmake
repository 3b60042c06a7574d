# Sources of the multiplexer subsystem, relative to this folder.
list(APPEND SUB_SOURCES
  handler_kinds.cpp
  sonorel_muxer.cpp
  stream_context.cpp
)
