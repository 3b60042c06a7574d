#pragma once

#include <memory>
#include <vector>

#include "ccxx/buffer.h"
#include "ccxx/exception.h"
#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/foundation/file_type.h"
#include "sonorel/mux/stream_context.h"

namespace sonorel {

// Reads and writes many audio files at once on one thread, without blocking. Each open file has
// a StreamContext that issues one asynchronous transfer at a time, lets the file-type handler
// parse or produce the bytes around the audio, and hands raw audio to the application through
// two alternating buffers. An application derives from this class, implements the six
// notifications, opens files with readFile / writeFile and calls mux() repeatedly; each call
// advances every busy context by at most one step. Everything, the notifications included,
// happens on the thread that calls mux(); nothing is locked.
//
// Reading: fileOpened, then bufferReady with each buffer of audio and its byte position in the
// audio data (the next one only after releaseBuffer), then endOfData. Writing: fileOpened, then
// bufferReady with an empty buffer to fill (advancing its position) and releaseBuffer, again and
// again; closeFile writes what the buffer holds, completes the header and ends with fileClosed.
class SONOREL_API SonorelMuxer {
 public:
  virtual ~SonorelMuxer();
  SonorelMuxer(const SonorelMuxer&) = delete;
  SonorelMuxer& operator=(const SonorelMuxer&) = delete;

  // Creates count contexts with two buffers of bufferSize bytes each, allocated once for every
  // file they will serve. Called once, before anything else.
  void init(ccxx::uint32 count, ccxx::uint32 bufferSize);
  // Starts reading a file of any kind the handler factory recognises, startMs milliseconds after
  // its audio begin mark (or after the start of its audio when ignoreBeginMark is set). Returns
  // the context's index. Throws IOException("No more stream contexts available") when every
  // context is busy, and the file's IOException when it cannot be opened; no context is used
  // then.
  ccxx::uint32 readFile(const ccxx::String& path, ccxx::uint32 startMs, bool ignoreBeginMark);
  // Starts writing a new file (created, or emptied when it exists) of the type and format.
  // Returns the context's index. Throws IOException, before the file is created or touched, when
  // every context is busy, when no handler exists for the type, or when the handler cannot
  // produce its header in a buffer of the size given to init; and when the file cannot be made.
  ccxx::uint32 writeFile(const ccxx::String& path, FileType type, const AudioFormat& format);
  // One pass over every context. Logs an error and does nothing before init().
  void mux();

  ccxx::uint32 getContextCount() const { return count_; }
  ccxx::uint32 getBufferSize() const { return buffer_size_; }

 protected:
  SonorelMuxer();

  // A read file's header was decoded (dataLength: bytes of audio; the largest int64 when not
  // known), or a written file's header was produced (dataLength 0, beginMark 0).
  virtual void fileOpened(ccxx::uint32 index, FileType type, const AudioFormat& format,
                          ccxx::int64 dataLength, ccxx::uint32 beginMark) = 0;
  // A transfer could not start or failed.
  virtual void ioError(ccxx::uint32 index, const ccxx::IOException& e) = 0;
  // Reading: the buffer holds audio from its position to its limit, position bytes into the
  // audio data. Writing: the buffer waits to be filled; position is where its data will go. The
  // buffer stays the context's; the application uses it until releaseBuffer.
  virtual void bufferReady(ccxx::uint32 index, ccxx::ByteBuffer* buffer, ccxx::int64& position) = 0;
  // Reading reached the end of the audio or of the file, or a read could not start.
  virtual void endOfData(ccxx::uint32 index) = 0;
  // The context closes its file and becomes free.
  virtual void fileClosed(ccxx::uint32 index) = 0;
  // No handler recognised a file opened for reading, or its header could not be read; the file
  // is closed next (fileClosed).
  virtual void fileRejected(ccxx::uint32 index) = 0;

  // The application has finished with the buffer of the last bufferReady.
  void releaseBuffer(ccxx::uint32 index);
  // Starts the next transfer on the next pass (a read stream waiting at its end, after
  // setOffset).
  void resumeFileStream(ccxx::uint32 index);
  // Closes the stream on a later pass; a written file gets what its buffer holds and its header
  // completed first.
  void closeFile(ccxx::uint32 index);
  // Makes a read stream continue offset bytes after its begin mark, from the next transfer on.
  // False, changing nothing, when that lies outside the audio data.
  bool setOffset(ccxx::uint32 index, ccxx::int64 offset);

 private:
  ccxx::uint32 startIO(const ccxx::String& path, int mode, FileType type, ccxx::uint32 startMs,
                       const AudioFormat& format, bool ignoreBeginMark);
  void handleIOStatePending(StreamContext& ctx);
  void handleIOStateInProgress(StreamContext& ctx);
  void handleIOStateWaiting(StreamContext& ctx);
  void doRead(StreamContext& ctx);
  void doWrite(StreamContext& ctx);
  void doClose(StreamContext& ctx);
  ccxx::int64 decodeFileInitial(StreamContext& ctx);
  bool encodeFileInitial(StreamContext& ctx, ccxx::int64* offset);
  bool consumeReadBuffer(StreamContext& ctx);
  bool consumeWriteBuffer(StreamContext& ctx);
  bool checkForOffsetChange(StreamContext& ctx);
  void checkForEndOfData(StreamContext& ctx);
  bool checkForFileClose(StreamContext& ctx);
  // Steps shared by the states.
  void headerDecoded(StreamContext& ctx);
  void writeHeaderStep(StreamContext& ctx, bool completedTransfer);
  void startWriteStream(StreamContext& ctx);
  void writeFinalStep(StreamContext& ctx);
  void writeStageStep(StreamContext& ctx, bool completedTransfer);
  StreamContext* context(ccxx::uint32 index);

  ccxx::uint32 count_;
  ccxx::uint32 buffer_size_;
  std::vector<std::unique_ptr<StreamContext>> contexts_;
  bool initialized_;
};

}  // namespace sonorel
