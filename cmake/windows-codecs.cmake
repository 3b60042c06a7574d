# The Windows build of the library: the codec DLLs it links, built once from Debian's source
# packages into the build tree (scripts/build-windows-codecs.sh), and the header-only and test
# libraries, which the cross toolchain cannot take from the build machine's CMake packages.
set(SONOREL_WINDOWS_CODECS_DIR ${CMAKE_BINARY_DIR}/windows-codecs CACHE PATH
  "Cache folder of the Windows codec build")
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-windows-codecs.sh
  ${SONOREL_WINDOWS_CODECS_DIR} RESULT_VARIABLE codecs_result)
if(NOT codecs_result EQUAL 0)
  message(FATAL_ERROR "The Windows codec libraries could not be built (see the output above)")
endif()
set(SONOREL_WINDOWS_CODECS_PREFIX ${SONOREL_WINDOWS_CODECS_DIR}/prefix)
file(STRINGS ${SONOREL_WINDOWS_CODECS_DIR}/versions.txt codec_versions)
message(STATUS "Windows codecs: ${codec_versions}")

# Floating point in SSE2 registers, as on 64-bit x86: with the x87 unit's extended precision,
# conversions such as samples to milliseconds would round differently from the native build.
add_compile_options(-msse2 -mfpmath=sse)

# pkg-config and find_library look in the codec prefix only, never at the build machine's libraries.
list(APPEND CMAKE_FIND_ROOT_PATH ${SONOREL_WINDOWS_CODECS_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR} ${SONOREL_WINDOWS_CODECS_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
file(GLOB SONOREL_WINDOWS_CODEC_DLLS ${SONOREL_WINDOWS_CODECS_PREFIX}/bin/*.dll)
install(FILES ${SONOREL_WINDOWS_CODEC_DLLS} DESTINATION bin)
install(FILES ${SONOREL_WINDOWS_CODECS_DIR}/versions.txt DESTINATION share/sonorel
  RENAME codec-versions.txt)

# Header-only libraries: their headers are copied into the build tree, so that no folder of the
# build machine's headers (with its C library) reaches the Windows compiler.
set(host_headers ${CMAKE_BINARY_DIR}/windows-host-headers)
set(host_packages ${CMAKE_BINARY_DIR}/windows-host-packages)
foreach(header_dir CLI nlohmann)
  if(EXISTS /usr/include/${header_dir})
    file(COPY /usr/include/${header_dir} DESTINATION ${host_headers})
  endif()
endforeach()
foreach(package CLI11 nlohmann_json)
  set(target CLI11::CLI11)
  if(package STREQUAL "nlohmann_json")
    set(target nlohmann_json::nlohmann_json)
  endif()
  file(WRITE ${host_packages}/${package}/${package}Config.cmake
    "if(NOT TARGET ${target})\n"
    "  add_library(${target} INTERFACE IMPORTED)\n"
    "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_headers})\n"
    "endif()\n")
  # Any version asked for is taken: the headers are the build machine's own.
  file(WRITE ${host_packages}/${package}/${package}ConfigVersion.cmake
    "set(PACKAGE_VERSION 99)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
  set(${package}_DIR ${host_packages}/${package} CACHE PATH "" FORCE)
endforeach()

# GoogleTest is built from the sources Debian's googletest package installs; a stub package lets
# find_package(GTest) take the targets built here.
if(SONOREL_TESTS)
  set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
  file(WRITE ${host_packages}/GTest/GTestConfig.cmake "")
  set(GTest_DIR ${host_packages}/GTest CACHE PATH "" FORCE)
  # Test discovery runs the programs: under Wine, and only when the tests run, not at every build.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env
    "WINE_RUN_DLL_DIRS=${SONOREL_WINDOWS_CODECS_PREFIX}/bin:${CMAKE_BINARY_DIR}/sonorel"
    ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
endif()

# The DLL exports every symbol of its own objects and of ccxx, as a shared library does on Linux
# (ccxx marks nothing for export on Windows, and an explicit export would otherwise turn the
# rest off), but none of the statically linked C++ runtime: a program linking the DLL has its own,
# and exporting both would define them twice.
#
# The exception unwinder (libgcc_eh) is the one part that must be shared. The library throws to
# its callers, and with DWARF-2 unwinding each copy of the unwinder only knows the frames of the
# modules that registered with it; an exception crossing from the DLL into a program with its own
# copy finds no handler and ends the process. So the DLL exports its unwinder, and every program
# linking it takes all the unwinder's entry points (among them the frame registration its start-up
# code calls) from the DLL before the linker reaches its own static copy.
set(SONOREL_WINDOWS_UNWINDER_SYMBOLS
  __register_frame_info_bases __register_frame_info __register_frame
  __register_frame_info_table_bases __register_frame_info_table __register_frame_table
  __deregister_frame_info_bases __deregister_frame_info __deregister_frame _Unwind_Find_FDE
  _Unwind_GetGR _Unwind_GetCFA _Unwind_SetGR _Unwind_GetIP _Unwind_GetIPInfo _Unwind_SetIP
  _Unwind_GetLanguageSpecificData _Unwind_GetRegionStart _Unwind_FindEnclosingFunction
  _Unwind_GetDataRelBase _Unwind_GetTextRelBase __frame_state_for _Unwind_RaiseException
  _Unwind_ForcedUnwind _Unwind_Resume _Unwind_Resume_or_Rethrow _Unwind_DeleteException
  _Unwind_Backtrace)
function(sonorel_windows_library_options)
  if(NOT TARGET sonorel)
    return()
  endif()
  # sonorel.dll, as Windows applications name it; the import library stays libsonorel.dll.a.
  set_target_properties(sonorel PROPERTIES PREFIX "")
  target_link_options(sonorel PRIVATE -Wl,--export-all-symbols
    "-Wl,--exclude-libs,libgcc.a:libstdc++.a:libsupc++.a:libpthread.a:libwinpthread.a:libmingwex.a:libmsvcrt.a")
  # Programs declare nothing of the library as imported: a class marked for export does not export
  # its inline constants (static constexpr members), which a program then has to define itself,
  # and the linker's auto-import reaches every other symbol through the import library.
  target_compile_definitions(sonorel INTERFACE SONOREL_STATIC)
  # Windows programs link the DLL through its import library, so that ships too.
  install(TARGETS sonorel ARCHIVE DESTINATION lib RUNTIME DESTINATION bin)
  # 32-bit x86 symbols carry a leading underscore.
  foreach(symbol ${SONOREL_WINDOWS_UNWINDER_SYMBOLS})
    target_link_options(sonorel INTERFACE "LINKER:-u,_${symbol}")
  endforeach()
endfunction()
