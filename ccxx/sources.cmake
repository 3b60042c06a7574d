# ccxx sources beyond the binary coders: files and streams, dates, charsets, variants, ...
set(CCXX_EXTRA_SOURCES
  src/date_time.cpp
)
