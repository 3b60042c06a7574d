# Sources of the mux subsystem, relative to this folder.
list(APPEND SUB_SOURCES
)
