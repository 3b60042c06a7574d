/*
 * Converts byte text from one character set to another with iconv. The constructor opens one iconv
 * descriptor, or two when the source is UCS-2, one for each byte order. convert() picks a
 * descriptor from a leading byte-order mark, resets it, and grows an output buffer until iconv has
 * taken all the input and flushed any shift state. The mutex in the shared State serialises calls,
 * because an iconv descriptor carries state from one call to the next.
 */
#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "../charset_converter_impl.h"
#include "ccxx/exception.h"

namespace ccxx {

namespace {

constexpr const char* UCS2 = "UCS-2";
constexpr size_t BOM_SIZE = 2;

// Owns one iconv descriptor and closes it on destruction; it cannot be copied, so no second object
// closes the same descriptor. Arguments come in from-then-to order and are swapped into
// iconv_open's to-then-from order; the String names are used only in the error message.
class Iconv {
 public:
  Iconv(const std::string& from, const std::string& to, const String& from_name,
        const String& to_name)
      : cd_(iconv_open(to.c_str(), from.c_str())) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw IOException("unknown character set conversion from \"" + from_name.str() + "\" to \"" +
                        to_name.str() + "\"");
    }
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

struct CharsetConverter::Impl::State {
  String from;
  String to;
  std::mutex mutex;
  // UCS-2 input picks its byte order from a byte-order mark: two converters, one per order.
  std::unique_ptr<Iconv> little;
  std::unique_ptr<Iconv> big;
};

CharsetConverter::Impl::Impl(const String& from, const String& to) : state_(new State()) {
  state_->from = from;
  state_->to = to;
  std::string f = String(from.str()).toUpperCase().str();
  std::string t = String(to.str()).toUpperCase().str();
  // A UCS-2 target is asked for as UCS-2LE, so the output always has little-endian byte order.
  if (t == UCS2) t = "UCS-2LE";
  if (f == UCS2) {
    state_->little.reset(new Iconv("UCS-2LE", t, from, to));
    state_->big.reset(new Iconv("UCS-2BE", t, from, to));
  } else {
    state_->little.reset(new Iconv(f, t, from, to));
  }
}

CharsetConverter::Impl::~Impl() = default;

Blob CharsetConverter::Impl::convert(const uint8* data, size_t length) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  iconv_t cd = state_->little->get();
  size_t skipped = 0;
  // FE FF selects the big-endian descriptor and FF FE keeps the little-endian one, and in both
  // cases the two mark bytes are skipped. Input with no mark, or shorter than two bytes, is read
  // as little-endian.
  if (state_->big && length >= BOM_SIZE) {
    if (data[0] == 0xFE && data[1] == 0xFF) {
      cd = state_->big->get();
      skipped = BOM_SIZE;
    } else if (data[0] == 0xFF && data[1] == 0xFE) {
      skipped = BOM_SIZE;
    }
  }
  // Clears any shift state that an earlier call left in the reused descriptor.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Room for the common case (up to four bytes out per byte in); E2BIG below grows it.
  constexpr size_t EXPANSION = 4;
  constexpr size_t SLACK = 16;
  // Keeps length * EXPANSION + SLACK from wrapping around size_t.
  if (length > (SIZE_MAX - SLACK) / (2 * EXPANSION)) throw IOException("text too long to convert");
  std::vector<char> out(length * EXPANSION + SLACK);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(data + skipped));
  size_t in_left = length - skipped;
  size_t used = 0;
  auto fail = [&](const char* what) {
    // The offset counts from the start of data, mark included: 6 bytes with a BOM that fail at the
    // first character leave in_left at 4, so the message says byte 2.
    size_t at = length - in_left;
    throw IOException(std::string(what) + " converting from \"" + state_->from.str() + "\" to \"" +
                      state_->to.str() + "\" at byte " + std::to_string(at));
  };
  // The first pass converts the input. Once it succeeds, a call with null input flushes the shift
  // state, and the loop ends only when that flush succeeds. On E2BIG, used already counts the
  // bytes written and in/in_left have moved forward, so the retry resumes there with twice the
  // room: 10 input bytes start with 56 output bytes, then 112.
  for (bool flushing = false;;) {
    char* dest = out.data() + used;
    size_t out_left = out.size() - used;
    size_t rc = flushing ? iconv(cd, nullptr, nullptr, &dest, &out_left)
                         : iconv(cd, &in, &in_left, &dest, &out_left);
    used = out.size() - out_left;
    if (rc != static_cast<size_t>(-1)) {
      if (flushing) break;
      // Stateful encodings (UTF-7) may still hold a shift sequence to close.
      flushing = true;
      continue;
    }
    if (errno == E2BIG) {
      if (out.size() > SIZE_MAX / 4) throw IOException("text too long to convert");
      out.resize(out.size() * 2);
      continue;
    }
    if (errno == EILSEQ) fail("invalid or unrepresentable character");
    if (errno == EINVAL) fail("incomplete character");
    fail("conversion failure");
  }
  return Blob(out.data(), used);
}

}  // namespace ccxx
