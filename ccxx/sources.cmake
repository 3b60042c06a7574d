# ccxx sources beyond the binary coders: files and streams, dates, charsets, variants, ...
set(CCXX_EXTRA_SOURCES
  src/bit_set.cpp
  src/charset_converter.cpp
  src/date_time.cpp
  src/file_name.cpp
  src/file_temporary.cpp
  src/hex.cpp
  src/stream.cpp
  src/stream_data_reader.cpp
  src/stream_data_writer.cpp
  src/variant.cpp
)
if(WIN32)
  list(APPEND CCXX_EXTRA_SOURCES
    src/win32/win32_text.cpp
    src/win32/async_io_task.cpp
    src/win32/charset_converter.cpp
    src/win32/file.cpp
    src/win32/process.cpp
  )
else()
  list(APPEND CCXX_EXTRA_SOURCES
    src/posix/async_io_task.cpp
    src/posix/charset_converter.cpp
    src/posix/file.cpp
    src/posix/process.cpp
  )
endif()
