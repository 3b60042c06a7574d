# Sources of the mpeg subsystem, relative to this folder.
list(APPEND SUB_SOURCES
)
