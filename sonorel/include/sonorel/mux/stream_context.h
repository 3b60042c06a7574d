#pragma once

#include <memory>

#include "ccxx/async_io_task.h"
#include "ccxx/buffer.h"
#include "ccxx/file.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/foundation/file_type.h"
#include "sonorel/foundation/sonorel_handler.h"

namespace sonorel {

class SonorelMuxer;

// The state of one stream of a SonorelMuxer: the open file, its handler, the two buffers that
// alternate between the transfer and the application, and where the stream stands. Created by
// SonorelMuxer::init and reused for file after file; only the multiplexer reads and changes it.
class SONOREL_API StreamContext {
 public:
  // I/O states: free, a transfer to start, a transfer under way, waiting for the application or
  // the handler (3 is not used).
  static constexpr ccxx::int32 IDLE = 0;
  static constexpr ccxx::int32 PENDING = 1;
  static constexpr ccxx::int32 IN_PROGRESS = 2;
  static constexpr ccxx::int32 WAITING = 4;
  // Stages of a stream.
  static constexpr ccxx::int32 READ_INITIAL = 0;
  static constexpr ccxx::int32 WRITE_INITIAL = 1;
  static constexpr ccxx::int32 READ_FINAL = 2;
  static constexpr ccxx::int32 WRITE_FINAL = 3;
  static constexpr ccxx::int32 READ = 4;
  static constexpr ccxx::int32 WRITE = 5;

  // A free context with two buffers of bufferSize bytes.
  StreamContext(ccxx::uint32 index, ccxx::uint32 bufferSize);
  // Waits for a transfer still under way, then closes the file.
  ~StreamContext();
  StreamContext(const StreamContext&) = delete;
  StreamContext& operator=(const StreamContext&) = delete;

  ccxx::uint32 getIndex() const { return index_; }
  ccxx::int32 getIOState() const { return io_state_; }
  ccxx::int32 getStage() const { return stage_; }

 private:
  friend class SonorelMuxer;

  ccxx::uint32 index_;
  std::unique_ptr<ccxx::File> file_;
  std::unique_ptr<SonorelHandler> handler_;
  std::unique_ptr<ccxx::ByteBuffer> internal_buffer_;
  std::unique_ptr<ccxx::ByteBuffer> client_buffer_;
  ccxx::int32 io_state_ = IDLE;
  ccxx::int32 stage_ = READ_INITIAL;
  // Declared after the file and the buffers, so that it is destroyed first: its destructor waits
  // for a transfer still under way into or out of them.
  ccxx::AsyncIOTask task_;
  ccxx::uint32 audio_begin_mark_ = 0;
  bool ignore_begin_mark_ = false;
  ccxx::uint32 start_position_ = 0;
  ccxx::int64 data_length_ = 0;
  ccxx::int64 offset_ = 0;
  ccxx::int64 previous_offset_ = -1;
  ccxx::int64 requested_offset_ = -1;
  ccxx::int64 start_offset_ = -1;
  ccxx::int64 end_offset_ = -1;
  AudioFormat format_;
  FileType file_type_ = FILE_TYPE_UNKNOWN;
  bool close_requested_ = false;
  bool buffer_in_use_ = false;
  bool delivered_ = true;
  // A file being written whose header could not be produced is removed when it is closed.
  bool remove_on_close_ = false;
};

}  // namespace sonorel
