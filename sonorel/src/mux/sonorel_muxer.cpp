#define LOG_SOURCE "sonorel_muxer"

#include "sonorel/mux/sonorel_muxer.h"

#include <cstdint>
#include <string>
#include <utility>

#include "ccxx/log.h"
#include "ccxx/permissions.h"
#include "sonorel/foundation/sonorel_handler_factory.h"

namespace sonorel {

using ccxx::int64;
using ccxx::IOException;
using ccxx::uint32;

namespace {
constexpr int MODE_READ = 0;
constexpr int MODE_WRITE = 1;
// The data length that stands for "not known": reading goes on until a read returns nothing.
constexpr int64 UNKNOWN_LENGTH = INT64_MAX;

// Position 0, limit = capacity. The old bytes stay: whatever fills the buffer next overwrites
// what it hands on, so zeroing would only cost time on every transfer.
void resetBuffer(ccxx::ByteBuffer& buffer) {
  buffer.setLimit(buffer.getCapacity());
  buffer.setPosition(0);
}

int idx(const StreamContext& ctx) { return static_cast<int>(ctx.getIndex()); }
}  // namespace

SonorelMuxer::SonorelMuxer() : count_(0), buffer_size_(0), initialized_(false) {}

SonorelMuxer::~SonorelMuxer() = default;

void SonorelMuxer::init(uint32 count, uint32 bufferSize) {
  count_ = count;
  buffer_size_ = bufferSize;
  contexts_.clear();
  contexts_.reserve(count);
  for (uint32 i = 0; i < count; ++i)
    contexts_.push_back(std::make_unique<StreamContext>(i, bufferSize));
  initialized_ = true;
  CCXX_LOG(ccxx::Log::TRACE, "init done");
}

StreamContext* SonorelMuxer::context(uint32 index) {
  return index < contexts_.size() ? contexts_[index].get() : nullptr;
}

uint32 SonorelMuxer::readFile(const ccxx::String& path, uint32 startMs, bool ignoreBeginMark) {
  return startIO(path, MODE_READ, FILE_TYPE_UNKNOWN, startMs, AudioFormat(), ignoreBeginMark);
}

uint32 SonorelMuxer::writeFile(const ccxx::String& path, FileType type, const AudioFormat& format) {
  return startIO(path, MODE_WRITE, type, 0, format, true);
}

uint32 SonorelMuxer::startIO(const ccxx::String& path, int mode, FileType type, uint32 startMs,
                             const AudioFormat& format, bool ignoreBeginMark) {
  StreamContext* ctx = nullptr;
  for (auto& c : contexts_) {
    if (c->io_state_ == StreamContext::IDLE) {
      ctx = c.get();
      break;
    }
  }
  if (ctx == nullptr) throw IOException("No more stream contexts available");

  if (mode == MODE_WRITE) {
    // The header is produced once on a scratch buffer of the contexts' size before the file is
    // created, so that a type without a handler, or a header that cannot fit the buffer, fails
    // here and leaves no file, rather than a file with half a header reported as opened.
    std::unique_ptr<SonorelHandler> probe =
        SonorelHandlerFactory::getInstance().createHandler(type);
    if (!probe)
      throw IOException("no handler for file type " + std::to_string(static_cast<int>(type)));
    ccxx::ByteBuffer scratch(buffer_size_);
    int64 scratch_offset = 0;
    // A handler that asks for its bytes to be written but places none (the placeholders of the
    // types the library cannot write) would leave the stream writing nothing for ever.
    const bool complete = probe->encodeFileInitial(&scratch, &format, &scratch_offset);
    if (!complete && scratch.getPosition() == 0)
      throw IOException("cannot write files of type " + std::to_string(static_cast<int>(type)) +
                        ": its handler produces no header");
  }

  auto file = std::make_unique<ccxx::File>(path);
  if (mode == MODE_WRITE)
    file->open(ccxx::IO_WRITE, ccxx::FO_CREATE_OR_TRUNCATE, ccxx::Permissions::USER_READ_WRITE);
  else
    file->open(ccxx::IO_READ, ccxx::FO_OPEN, ccxx::Permissions::USER_READ_WRITE);

  ctx->ignore_begin_mark_ = ignoreBeginMark;
  ctx->file_ = std::move(file);
  ctx->handler_.reset();
  ctx->start_position_ = startMs;
  ctx->data_length_ = 0;
  ctx->offset_ = 0;
  ctx->previous_offset_ = -1;
  ctx->requested_offset_ = -1;
  ctx->start_offset_ = -1;
  ctx->end_offset_ = -1;
  ctx->format_ = format;
  ctx->file_type_ = type;
  ctx->close_requested_ = false;
  ctx->buffer_in_use_ = false;
  ctx->delivered_ = true;
  ctx->remove_on_close_ = false;
  ctx->audio_begin_mark_ = 0;
  // A reused context starts with empty buffers of full size, so that the first read brings the
  // header in quantity whatever the previous file left.
  resetBuffer(*ctx->internal_buffer_);
  resetBuffer(*ctx->client_buffer_);
  if (mode == MODE_WRITE) {
    ctx->io_state_ = StreamContext::WAITING;
    ctx->stage_ = StreamContext::WRITE_INITIAL;
  } else {
    ctx->io_state_ = StreamContext::PENDING;
    ctx->stage_ = StreamContext::READ_INITIAL;
  }
  return ctx->index_;
}

void SonorelMuxer::mux() {
  if (!initialized_) {
    CCXX_LOG(ccxx::Log::ERROR, "muxer is not initialized! call init() first");
    return;
  }
  for (auto& c : contexts_) {
    StreamContext& ctx = *c;
    switch (ctx.io_state_) {
      case StreamContext::PENDING:
        handleIOStatePending(ctx);
        break;
      case StreamContext::IN_PROGRESS:
        handleIOStateInProgress(ctx);
        break;
      case StreamContext::WAITING:
        handleIOStateWaiting(ctx);
        break;
      default:
        break;
    }
  }
}

void SonorelMuxer::handleIOStatePending(StreamContext& ctx) {
  CCXX_LOG(ccxx::Log::TRACE, "[%d] handle I/O state pending", idx(ctx));
  switch (ctx.stage_) {
    case StreamContext::WRITE_INITIAL:
    case StreamContext::WRITE_FINAL:
    case StreamContext::WRITE:
      doWrite(ctx);
      break;
    default:
      doRead(ctx);
      break;
  }
}

void SonorelMuxer::doRead(StreamContext& ctx) {
  ccxx::ByteBuffer& buffer = *ctx.internal_buffer_;
  if (ctx.stage_ == StreamContext::READ) {
    // A position asked for takes effect at the next read, also of a stream resumed at its end.
    checkForOffsetChange(ctx);
    // A read never reaches past the audio data, whatever position the stream was moved to.
    int64 left = ctx.end_offset_ - ctx.offset_;
    if (left <= 0) {
      endOfData(ctx.index_);
      ctx.io_state_ = StreamContext::WAITING;
      return;
    }
    if (left < static_cast<int64>(buffer.getRemaining()))
      buffer.setLimit(buffer.getPosition() + static_cast<size_t>(left));
  }
  try {
    ctx.file_->read(buffer.getPointer(), buffer.getRemaining(), ctx.offset_, ctx.task_);
    ctx.io_state_ = StreamContext::IN_PROGRESS;
  } catch (const IOException& e) {
    ioError(ctx.index_, e);
    if (ctx.stage_ == StreamContext::READ_INITIAL) {
      // Without its header the file cannot be read at all: it goes, and its context with it.
      fileRejected(ctx.index_);
      doClose(ctx);
      return;
    }
    endOfData(ctx.index_);
    ctx.io_state_ = StreamContext::WAITING;
  }
}

void SonorelMuxer::doWrite(StreamContext& ctx) {
  ccxx::ByteBuffer& buffer = *ctx.internal_buffer_;
  try {
    ctx.file_->write(buffer.getPointer(), buffer.getRemaining(), ctx.offset_, ctx.task_);
    ctx.io_state_ = StreamContext::IN_PROGRESS;
  } catch (const IOException& e) {
    // The state stays as it was: a pending write is tried again on the next pass.
    ioError(ctx.index_, e);
  }
}

void SonorelMuxer::handleIOStateInProgress(StreamContext& ctx) {
  if (!ctx.task_.isCompleted()) return;
  size_t n = 0;
  try {
    n = ctx.task_.getBytesTransferred();
  } catch (const ccxx::EOFException&) {
    n = 0;
  } catch (const IOException& e) {
    ioError(ctx.index_, e);
    n = 0;
  }
  if (n == 0) {
    CCXX_LOG(ccxx::Log::TRACE, "[%d] reached EOF", idx(ctx));
    if (ctx.stage_ == StreamContext::READ_INITIAL) {
      // A file that ends before its header was understood is not one to read: it is rejected
      // and closed, rather than left holding its context for ever.
      fileRejected(ctx.index_);
      doClose(ctx);
      return;
    }
    endOfData(ctx.index_);
    ctx.io_state_ = StreamContext::WAITING;
    return;
  }

  ctx.previous_offset_ = ctx.offset_;
  if (!checkForOffsetChange(ctx)) ctx.offset_ += static_cast<int64>(n);
  ccxx::ByteBuffer& internal = *ctx.internal_buffer_;
  internal.bump(n);
  internal.flip();
  ctx.delivered_ = ctx.file_->isWritable();

  switch (ctx.stage_) {
    case StreamContext::READ_INITIAL: {
      CCXX_LOG(ccxx::Log::TRACE, "[%d] calling decodeFileInitial", idx(ctx));
      int64 r = decodeFileInitial(ctx);
      if (r < 0) {
        fileRejected(ctx.index_);
        doClose(ctx);
      } else if (r > 0) {
        // The handler reads on from a later offset, with a buffer of full size from there.
        ctx.offset_ = r;
        resetBuffer(internal);
        ctx.io_state_ = StreamContext::PENDING;
        doRead(ctx);
      } else {
        headerDecoded(ctx);
      }
      break;
    }
    case StreamContext::WRITE_INITIAL:
      writeHeaderStep(ctx, true);
      break;
    case StreamContext::WRITE_FINAL:
      writeFinalStep(ctx);
      break;
    case StreamContext::READ:
      if (checkForFileClose(ctx)) return;
      if (consumeReadBuffer(ctx)) {
        checkForOffsetChange(ctx);
        checkForEndOfData(ctx);
      }
      break;
    case StreamContext::WRITE:
      writeStageStep(ctx, true);
      break;
    default:
      break;
  }
}

void SonorelMuxer::headerDecoded(StreamContext& ctx) {
  if (ctx.ignore_begin_mark_) ctx.audio_begin_mark_ = 0;
  fileOpened(ctx.index_, ctx.file_type_, ctx.format_, ctx.data_length_, ctx.audio_begin_mark_);
  ctx.stage_ = StreamContext::READ;
  ccxx::ByteBuffer& internal = *ctx.internal_buffer_;
  // Bytes after the audio data (chunks that follow it) are never handed out as audio.
  int64 buffer_end = ctx.previous_offset_ + static_cast<int64>(internal.getLimit());
  if (buffer_end > ctx.end_offset_) {
    int64 keep = ctx.end_offset_ - ctx.previous_offset_;
    internal.setLimit(static_cast<size_t>(std::max<int64>(keep, internal.getPosition())));
  }
  uint32 skip = ctx.format_.samplesToEncodedBytes(
      ctx.format_.timeToSamples(ctx.start_position_ + ctx.audio_begin_mark_));
  if (skip < internal.getRemaining()) {
    internal.bump(skip);
    if (consumeReadBuffer(ctx)) doRead(ctx);
  } else {
    ctx.offset_ = ctx.start_offset_ + skip;
    resetBuffer(internal);
    ctx.io_state_ = StreamContext::PENDING;
    doRead(ctx);
  }
}

void SonorelMuxer::writeHeaderStep(StreamContext& ctx, bool completedTransfer) {
  CCXX_LOG(ccxx::Log::TRACE, "[%d] calling encodeFileInitial", idx(ctx));
  ccxx::ByteBuffer& internal = *ctx.internal_buffer_;
  resetBuffer(internal);
  int64 value = 0;
  bool ok = false;
  try {
    ok = encodeFileInitial(ctx, &value);
  } catch (const IOException& e) {
    // Nothing of a header that cannot be produced is written: the file goes.
    ioError(ctx.index_, e);
    ctx.remove_on_close_ = true;
    doClose(ctx);
    return;
  }
  if (!completedTransfer)
    CCXX_LOG(ccxx::Log::TRACE, "[%d] return value is: %d", idx(ctx), ok ? 1 : 0);
  if (ok) {
    startWriteStream(ctx);
    return;
  }
  CCXX_LOG(ccxx::Log::TRACE, "[%d] flipping internal buffer", idx(ctx));
  internal.flip();
  ctx.offset_ = value;
  if (completedTransfer) {
    ctx.io_state_ = StreamContext::PENDING;
  } else {
    doWrite(ctx);
  }
}

void SonorelMuxer::startWriteStream(StreamContext& ctx) {
  fileOpened(ctx.index_, ctx.file_type_, ctx.format_, 0, 0);
  ctx.buffer_in_use_ = true;
  ccxx::ByteBuffer& client = *ctx.client_buffer_;
  resetBuffer(client);
  int64 cap = static_cast<int64>(client.getCapacity());
  // The first buffer ends where the file offset is a multiple of the buffer size, so that every
  // later full buffer is written on such a boundary.
  if (cap > 0) client.setLimit(static_cast<size_t>(cap - ctx.offset_ % cap));
  ctx.start_offset_ = ctx.offset_;
  ctx.stage_ = StreamContext::WRITE;
  ctx.io_state_ = StreamContext::WAITING;
  int64 position = ctx.offset_ - ctx.start_offset_;
  bufferReady(ctx.index_, &client, position);
}

void SonorelMuxer::writeFinalStep(StreamContext& ctx) {
  CCXX_LOG(ccxx::Log::TRACE, "[%d] calling encodeFileFinal() with file offset %I64d", idx(ctx),
           static_cast<long long>(ctx.offset_));
  ccxx::ByteBuffer& internal = *ctx.internal_buffer_;
  resetBuffer(internal);
  int64 value = ctx.offset_;
  bool done = ctx.handler_ ? ctx.handler_->encodeFileFinal(&internal, &value) : true;
  if (done) {
    doClose(ctx);
    return;
  }
  internal.flip();
  ctx.offset_ = value;
  doWrite(ctx);
}

void SonorelMuxer::writeStageStep(StreamContext& ctx, bool completedTransfer) {
  if (ctx.close_requested_) {
    // What the application put in the buffer before it closed the stream is written first.
    if (ctx.client_buffer_->getPosition() > 0) {
      ctx.buffer_in_use_ = false;
      consumeWriteBuffer(ctx);
      return;
    }
    ctx.stage_ = StreamContext::WRITE_FINAL;
    ctx.io_state_ = StreamContext::WAITING;
    CCXX_LOG(ccxx::Log::TRACE, "[%d] changing stage from WRITE to WRITE_FINAL", idx(ctx));
    return;
  }
  bool consumed = consumeWriteBuffer(ctx);
  if (completedTransfer && !consumed) ctx.io_state_ = StreamContext::WAITING;
}

void SonorelMuxer::handleIOStateWaiting(StreamContext& ctx) {
  switch (ctx.stage_) {
    case StreamContext::WRITE_INITIAL:
      writeHeaderStep(ctx, false);
      break;
    case StreamContext::WRITE_FINAL:
      writeFinalStep(ctx);
      break;
    case StreamContext::READ:
      if (checkForFileClose(ctx)) return;
      if (ctx.delivered_ || consumeReadBuffer(ctx)) {
        checkForOffsetChange(ctx);
        checkForEndOfData(ctx);
      }
      break;
    case StreamContext::WRITE:
      writeStageStep(ctx, false);
      break;
    default:
      break;
  }
}

int64 SonorelMuxer::decodeFileInitial(StreamContext& ctx) {
  ccxx::ByteBuffer& internal = *ctx.internal_buffer_;
  if (!ctx.handler_) {
    ctx.handler_ = SonorelHandlerFactory::getInstance().createHandler(
        ctx.file_->getPath(), internal.getPointer(), internal.getRemaining());
    if (ctx.handler_) ctx.file_type_ = ctx.handler_->getFileType();
  }
  if (!ctx.handler_) return -1;
  int64 r = ctx.handler_->decodeFileInitial(&internal, &ctx.format_, &ctx.start_offset_,
                                            &ctx.data_length_, &ctx.audio_begin_mark_);
  // A handler that reports no audio position leaves the audio at the start of the file.
  if (ctx.start_offset_ < 0) ctx.start_offset_ = 0;
  if (ctx.data_length_ <= 0 || ctx.data_length_ > UNKNOWN_LENGTH - ctx.start_offset_) {
    ctx.data_length_ = UNKNOWN_LENGTH;
    ctx.end_offset_ = UNKNOWN_LENGTH;
  } else {
    ctx.end_offset_ = ctx.start_offset_ + ctx.data_length_;
  }
  CCXX_LOG(ccxx::Log::TRACE,
           "[%d] decodeFileInitial() done: start offset: %I64d, end offset: %I64d, data length: "
           "%I64d, audio begin mark ms: %u",
           idx(ctx), static_cast<long long>(ctx.start_offset_),
           static_cast<long long>(ctx.end_offset_), static_cast<long long>(ctx.data_length_),
           ctx.audio_begin_mark_);
  return r;
}

bool SonorelMuxer::encodeFileInitial(StreamContext& ctx, int64* offset) {
  if (!ctx.handler_)
    ctx.handler_ = SonorelHandlerFactory::getInstance().createHandler(ctx.file_type_);
  if (!ctx.handler_) return false;
  *offset = 0;
  return ctx.handler_->encodeFileInitial(ctx.internal_buffer_.get(), &ctx.format_, offset);
}

bool SonorelMuxer::consumeReadBuffer(StreamContext& ctx) {
  if (!ctx.internal_buffer_->hasRemaining()) {
    CCXX_LOG(ccxx::Log::TRACE, "[%d] internal_buffer is empty", idx(ctx));
    ctx.io_state_ = StreamContext::WAITING;
    return false;
  }
  if (ctx.buffer_in_use_) {
    ctx.io_state_ = StreamContext::WAITING;
    return false;
  }
  std::swap(ctx.internal_buffer_, ctx.client_buffer_);
  ctx.buffer_in_use_ = true;
  int64 position = ctx.previous_offset_ - ctx.start_offset_ +
                   static_cast<int64>(ctx.client_buffer_->getPosition());
  bufferReady(ctx.index_, ctx.client_buffer_.get(), position);
  resetBuffer(*ctx.internal_buffer_);
  ctx.delivered_ = true;
  ctx.io_state_ = StreamContext::PENDING;
  return true;
}

bool SonorelMuxer::consumeWriteBuffer(StreamContext& ctx) {
  if (ctx.buffer_in_use_) return false;
  if (ctx.client_buffer_->getPosition() == 0) {
    ctx.io_state_ = StreamContext::WAITING;
    return true;
  }
  std::swap(ctx.internal_buffer_, ctx.client_buffer_);
  ctx.internal_buffer_->flip();
  resetBuffer(*ctx.client_buffer_);
  ctx.buffer_in_use_ = true;
  ctx.io_state_ = StreamContext::PENDING;
  doWrite(ctx);
  // A stream being closed gets no further buffer to fill.
  if (ctx.close_requested_) return true;
  int64 position =
      static_cast<int64>(ctx.internal_buffer_->getRemaining()) + ctx.offset_ - ctx.start_offset_;
  bufferReady(ctx.index_, ctx.client_buffer_.get(), position);
  return true;
}

bool SonorelMuxer::checkForOffsetChange(StreamContext& ctx) {
  if (ctx.requested_offset_ < 0) return false;
  ctx.offset_ = ctx.start_offset_ + ctx.requested_offset_;
  ctx.requested_offset_ = -1;
  return true;
}

void SonorelMuxer::checkForEndOfData(StreamContext& ctx) {
  if (ctx.io_state_ == StreamContext::WAITING) return;
  int64 left = ctx.end_offset_ - ctx.offset_;
  if (left <= 0) {
    endOfData(ctx.index_);
    ctx.io_state_ = StreamContext::WAITING;
    return;
  }
  ccxx::ByteBuffer& internal = *ctx.internal_buffer_;
  if (left < static_cast<int64>(internal.getCapacity()))
    internal.setLimit(static_cast<size_t>(left));
  doRead(ctx);
}

bool SonorelMuxer::checkForFileClose(StreamContext& ctx) {
  if (!ctx.close_requested_) return false;
  CCXX_LOG(ccxx::Log::TRACE, "[%d] file closed; so cleaning up...", idx(ctx));
  doClose(ctx);
  return true;
}

void SonorelMuxer::doClose(StreamContext& ctx) {
  CCXX_LOG(ccxx::Log::TRACE, "[%d] closing file", idx(ctx));
  ccxx::String path = ctx.file_ ? ctx.file_->getPath() : ccxx::String();
  if (ctx.file_) {
    try {
      ctx.file_->close(ccxx::IO_READ_WRITE);
    } catch (const IOException& e) {
      ioError(ctx.index_, e);
    }
  }
  if (ctx.remove_on_close_) {
    try {
      ccxx::File::remove(path);
    } catch (const IOException& e) {
      ioError(ctx.index_, e);
    }
  }
  // The application hears of the close once the file is closed (and removed, when it had to
  // go), so that it may open the path again at once.
  fileClosed(ctx.index_);
  ctx.file_.reset();
  ctx.handler_.reset();
  ctx.io_state_ = StreamContext::IDLE;
}

void SonorelMuxer::releaseBuffer(uint32 index) {
  if (StreamContext* ctx = context(index)) ctx->buffer_in_use_ = false;
}

void SonorelMuxer::resumeFileStream(uint32 index) {
  if (StreamContext* ctx = context(index)) ctx->io_state_ = StreamContext::PENDING;
}

void SonorelMuxer::closeFile(uint32 index) {
  if (StreamContext* ctx = context(index)) {
    ctx->close_requested_ = true;
    ctx->buffer_in_use_ = false;
  }
}

bool SonorelMuxer::setOffset(uint32 index, int64 offset) {
  StreamContext* ctx = context(index);
  if (ctx == nullptr) return false;
  int64 target = offset + ctx->format_.samplesToEncodedBytes(
                              ctx->format_.timeToSamples(ctx->audio_begin_mark_));
  if (target < 0 || target >= ctx->data_length_) return false;
  ctx->requested_offset_ = target;
  return true;
}

}  // namespace sonorel
