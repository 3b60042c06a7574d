/*
 * Keeps process-wide tables that map an encoding to a function making its decoder or encoder. One
 * shared mutex guards both tables: registration locks it exclusively and lookup shares it. Looking
 * up an encoding with no maker throws an IOException. Registering a null maker throws
 * InvalidArgumentException, and a second maker for an encoding already present is refused.
 */
#include "sonorel/foundation/codec_factory.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "ccxx/exception.h"

namespace sonorel {

namespace {
[[noreturn]] void throwUnsupported(Encoding encoding) {
  throw ccxx::IOException("unsupported encoding type: " +
                          std::to_string(static_cast<int>(encoding)));
}

// The registered codecs. Built at its first use, so that the registrations that other files make
// while the library loads find it ready whatever order their initialisers run in.
struct Registry {
  std::shared_mutex mutex;
  std::map<Encoding, CodecFactory::DecoderMaker> decoders;
  std::map<Encoding, CodecFactory::EncoderMaker> encoders;

  static Registry& get() {
    static Registry registry;
    return registry;
  }
};

template <typename Maker>
bool addMaker(std::map<Encoding, Maker>& makers, Encoding encoding, Maker maker) {
  if (maker == nullptr) {
    throw ccxx::InvalidArgumentException("no codec maker for encoding type " +
                                         std::to_string(static_cast<int>(encoding)));
  }
  Registry& registry = Registry::get();
  std::unique_lock<std::shared_mutex> lock(registry.mutex);
  // emplace leaves an existing entry untouched, so the first maker for an encoding wins and later
  // registrations return false.
  return makers.emplace(encoding, maker).second;
}

template <typename Maker>
Maker findMaker(const std::map<Encoding, Maker>& makers, Encoding encoding) {
  Registry& registry = Registry::get();
  std::shared_lock<std::shared_mutex> lock(registry.mutex);
  auto it = makers.find(encoding);
  if (it == makers.end()) throwUnsupported(encoding);
  // The maker is returned by value, so makeDecoder and makeEncoder call it after the shared lock
  // has been released.
  return it->second;
}
}  // namespace

std::unique_ptr<AudioDecoder> CodecFactory::makeDecoder(Encoding encoding) {
  return findMaker(Registry::get().decoders, encoding)();
}

std::unique_ptr<AudioEncoder> CodecFactory::makeEncoder(Encoding encoding) {
  return findMaker(Registry::get().encoders, encoding)();
}

bool CodecFactory::registerDecoder(Encoding encoding, DecoderMaker maker) {
  return addMaker(Registry::get().decoders, encoding, maker);
}

bool CodecFactory::registerEncoder(Encoding encoding, EncoderMaker maker) {
  return addMaker(Registry::get().encoders, encoding, maker);
}

}  // namespace sonorel
