#pragma once

#include "ccxx/async_io_task.h"
#include "ccxx/buffer.h"
#include "ccxx/export.h"
#include "ccxx/types.h"

namespace ccxx {

// Directions of a stream.
enum IOMode { IO_READ = 0, IO_WRITE = 1, IO_READ_WRITE = 2 };

// Origin of a seek.
enum SeekMode { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

// A source and/or sink of bytes with a position. Synchronous transfers use and advance the
// position; asynchronous ones name their own 64-bit offset and leave the position alone.
// Every failure throws IOException (EOFException where the data ended too early).
class CCXX_API Stream {
 public:
  virtual ~Stream();

  // Reads up to count bytes at the position; returns how many, 0 at the end of the data.
  virtual size_t read(uint8* dest, size_t count) = 0;
  // Reads from the buffer's position up to its limit, advancing the position; returns the count.
  size_t read(ByteBuffer& buffer);
  // Reads up to count bytes at an offset without using the position (on streams that cannot,
  // the position ends after the bytes read); returns how many, 0 at the end of the data.
  virtual size_t readAt(uint8* dest, size_t count, int64 offset);
  // Reads exactly count bytes or throws EOFException.
  void readFully(uint8* dest, size_t count);
  // Writes all count bytes at the position.
  virtual size_t write(const uint8* src, size_t count) = 0;
  // Writes the buffer from its position up to its limit, advancing the position.
  size_t write(ByteBuffer& buffer);

  // Starts a transfer at an offset; task tells when it is complete. Throws IOException when the
  // transfer cannot be started (stream not open in that direction, task still busy, ...).
  // dest/src must stay valid until the task has completed.
  virtual void read(uint8* dest, size_t count, int64 offset, AsyncIOTask& task) = 0;
  virtual void write(const uint8* src, size_t count, int64 offset, AsyncIOTask& task) = 0;

  // Moves the position; returns the new position.
  virtual int64 seek(int64 offset, SeekMode mode = SEEK_FROM_START) = 0;
  int64 tell() { return seek(0, SEEK_FROM_CURRENT); }
  // Size of the data; -1 when the stream has none.
  virtual int64 getSize() const { return -1; }
  // Pushes written data towards the device.
  virtual void flush() {}

  // Closes one direction or both; the stream is closed when no direction is left.
  virtual void close(IOMode mode = IO_READ_WRITE) = 0;
  virtual bool isOpen() const = 0;
  virtual bool isReadable() const = 0;
  virtual bool isWritable() const = 0;
};

}  // namespace ccxx
