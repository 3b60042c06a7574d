// Decodes MPEG audio to 16-bit PCM through an mpg123 handle in feed mode: the caller pushes
// compressed bytes with in and pulls output with out, or one frame at a time with decodeFrame.
// open creates and configures the handle and has to come first; until then every other call except
// a zero-size out throws. Whenever mpg123 reports a new format, captureFormat records rate,
// channels and layer, and out and decodeFrame reject any encoding other than signed 16-bit. seek
// and scan work on the same handle, and close, also run by the destructor, releases it.
#define LOG_SOURCE "mpeg1_audio_decoder"

#include "sonorel/mpeg/mpeg1_audio_decoder.h"

#include <mpg123.h>

#include <cstdio>

#include "ccxx/exception.h"
#include "ccxx/log.h"

namespace sonorel {

namespace {
mpg123_handle* asHandle(void* handle) { return static_cast<mpg123_handle*>(handle); }
// mpg123's resync limit for "until the end of the stream".
constexpr long UNLIMITED_RESYNC = -1;
constexpr size_t BYTES_PER_VALUE = 2;
}  // namespace

MPEG1AudioDecoder::MPEG1AudioDecoder() = default;

MPEG1AudioDecoder::~MPEG1AudioDecoder() { close(); }

void MPEG1AudioDecoder::open() {
  // Opening twice keeps the existing handle.
  if (handle_ != nullptr) return;
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  if (handle == nullptr) throw ccxx::IOException(mpg123_strerror(nullptr));
  // Corrupt bytes inside a stream are skipped however many there are, and mpg123's own messages
  // stay off the application's stderr. ID3v2 tags are skipped unparsed: the library reads tags
  // itself, and mpg123 would allocate whatever size a tag header claims.
  if (mpg123_param(handle, MPG123_RESYNC_LIMIT, UNLIMITED_RESYNC, 0) != MPG123_OK ||
      mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0) != MPG123_OK ||
      mpg123_open_feed(handle) != MPG123_OK) {
    // The message is taken before the handle is deleted, since it is read from the handle.
    ccxx::IOException failure(mpg123_strerror(handle));
    mpg123_delete(handle);
    throw failure;
  }
  handle_ = handle;
}

void MPEG1AudioDecoder::close() {
  if (handle_ == nullptr) return;
  mpg123_close(asHandle(handle_));
  mpg123_delete(asHandle(handle_));
  // Cleared so a later close or the destructor does nothing and open can start over.
  handle_ = nullptr;
}

void MPEG1AudioDecoder::in(const ccxx::uint8* data, ccxx::uint32 size, ccxx::uint32* consumed) {
  requireOpen();
  // On success the whole size is reported consumed.
  if (mpg123_feed(asHandle(handle_), data, size) != MPG123_OK) throwError();
  *consumed = size;
}

bool MPEG1AudioDecoder::out(ccxx::uint8* dest, ccxx::uint32 size, ccxx::uint32* produced) {
  *produced = 0;
  // Returns before requireOpen, so a zero-size request works even when closed.
  if (size == 0) return true;
  requireOpen();
  while (size > 0) {
    size_t done = 0;
    int rc = mpg123_read(asHandle(handle_), dest, size, &done);
    CCXX_LOG(ccxx::Log::TRACE, "decoded %d bytes", static_cast<int>(done));
    // mpg123 never reports more than it was offered; the clamp keeps a surprise from overrunning.
    auto taken = static_cast<ccxx::uint32>(done < size ? done : size);
    // NEW_FORMAT keeps filling the rest of dest; OK and NEED_MORE end the call, and false tells
    // the caller more input is needed before more output.
    switch (rc) {
      case MPG123_NEW_FORMAT:
        captureFormat();
        if (!pcm16_) throw ccxx::IOException("Unsupported encoding");
        // Bytes delivered together with a format change are still part of the output.
        *produced += taken;
        dest += taken;
        size -= taken;
        break;
      case MPG123_OK:
      case MPG123_NEED_MORE:
        *produced += taken;
        return rc == MPG123_OK;
      default:
        throwError();
    }
  }
  return true;
}

bool MPEG1AudioDecoder::decodeFrame(Frame& frame) {
  requireOpen();
  for (;;) {
    off_t number = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    int rc = mpg123_decode_frame(asHandle(handle_), &number, &audio, &bytes);
    // A format change carries no frame, so the format is checked and decoding is tried again.
    if (rc == MPG123_NEW_FORMAT) {
      captureFormat();
      if (!pcm16_) throw ccxx::IOException("Unsupported encoding");
      continue;
    }
    // Running out of fed bytes and reaching the end of the stream both return false and leave
    // frame untouched.
    if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) return false;
    if (rc != MPG123_OK) throwError();
    mpg123_frameinfo info{};
    if (mpg123_info(asHandle(handle_), &info) != MPG123_OK) throwError();
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(asHandle(handle_), &rate, &channels, &encoding) != MPG123_OK) throwError();
    frame.offset = static_cast<ccxx::int64>(mpg123_framepos(asHandle(handle_)));
    frame.size = static_cast<ccxx::uint32>(info.framesize > 0 ? info.framesize : 0);
    frame.sample_rate = static_cast<ccxx::uint32>(rate);
    frame.channels = static_cast<ccxx::uint16>(channels);
    frame.layer = static_cast<ccxx::uint8>(info.layer);
    // mpg123 hands out whole 16-bit values of its own, suitably aligned buffer.
    frame.pcm = reinterpret_cast<const ccxx::int16*>(audio);
    // values counts 16-bit samples over all channels: 4608 bytes give 2304 values.
    frame.values = audio == nullptr ? 0 : bytes / BYTES_PER_VALUE;
    return true;
  }
}

ccxx::int64 MPEG1AudioDecoder::seek(ccxx::uint32 sample) {
  requireOpen();
  off_t input_offset = 0;
  // input_offset receives the byte position the caller has to feed from next, and that is what is
  // returned.
  off_t rc =
      mpg123_feedseek(asHandle(handle_), static_cast<off_t>(sample), SEEK_SET, &input_offset);
  if (rc < 0) throwError();
  return static_cast<ccxx::int64>(input_offset);
}

bool MPEG1AudioDecoder::scan(ccxx::Buffer<ccxx::uint8>& buffer) {
  requireOpen();
  auto size = static_cast<ccxx::uint32>(buffer.getRemaining());
  CCXX_LOG(ccxx::Log::TRACE, "mpg123_decode %d bytes", static_cast<int>(size));
  size_t done = 0;
  // No output buffer is given, so the call only parses input until the format is known: true then,
  // false when more input is needed, anything else throws.
  int rc = mpg123_decode(asHandle(handle_), buffer.getPointer(), size, nullptr, 0, &done);
  if (rc == MPG123_NEW_FORMAT) {
    captureFormat();
    return true;
  }
  if (rc == MPG123_NEED_MORE) return false;
  throwError();
}

void MPEG1AudioDecoder::captureFormat() {
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(asHandle(handle_), &rate, &channels, &encoding) != MPG123_OK) throwError();
  // A false pcm16_ makes out and decodeFrame reject the stream; rate, channels and layer are
  // stored either way.
  pcm16_ = encoding == MPG123_ENCODING_SIGNED_16;
  channels_ = static_cast<ccxx::uint16>(channels);
  sample_rate_ = static_cast<ccxx::uint32>(rate);
  mpg123_frameinfo info{};
  if (mpg123_info(asHandle(handle_), &info) != MPG123_OK) throwError();
  layer_ = static_cast<ccxx::uint8>(info.layer);
}

void MPEG1AudioDecoder::throwError() const {
  throw ccxx::IOException(mpg123_strerror(asHandle(handle_)));
}

void MPEG1AudioDecoder::requireOpen() const {
  if (handle_ == nullptr) throw ccxx::IOException(mpg123_strerror(nullptr));
}

}  // namespace sonorel
