# The library sources that the filter plug-in (ondrel_flt) compiles a second time, in its own
# variant (compile definition SONOREL_FILTER_PLUGIN): the foundation, RIFF and broadcast
# subsystems, as absolute paths in SONOREL_FILTER_PLUGIN_SOURCES. Sources added to those
# subsystems' lists come along; what the plug-in must not carry is removed below, one line each.
set(SONOREL_FILTER_PLUGIN_SOURCES)
foreach(sub foundation riff broadcast)
  set(SUB_SOURCES)
  include(${CMAKE_CURRENT_LIST_DIR}/src/${sub}/sources.cmake)
  foreach(src ${SUB_SOURCES})
    list(APPEND SONOREL_FILTER_PLUGIN_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/${sub}/${src})
  endforeach()
endforeach()
# The RIFF stream handler and its builder sit in the whole-file layer (they write cart and scot)
# but need nothing else of it: the plug-in carries them beside the other handler classes.
foreach(src riff_sonorel_handler.cpp riff_sonorel_handler_builder.cpp)
  list(APPEND SONOREL_FILTER_PLUGIN_SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/wave/${src})
endforeach()
# The plug-in links no codec library: nothing sets one up, and its codec factory stays empty.
list(REMOVE_ITEM SONOREL_FILTER_PLUGIN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/foundation/library_init.cpp)
set(SONOREL_FILTER_PLUGIN_INCLUDE_DIRS
  ${CMAKE_CURRENT_LIST_DIR}/include ${CMAKE_CURRENT_LIST_DIR}/src)
