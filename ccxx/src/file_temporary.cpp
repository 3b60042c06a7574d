#include <chrono>
#include <random>
#include <string>

#include "ccxx/exception.h"
#include "ccxx/file.h"

namespace ccxx {

namespace {

constexpr int RANDOM_CHARACTERS = 6;
// Enough tries that only a folder we cannot write to, not a crowded one, makes creation fail.
constexpr int ATTEMPTS = 100;
constexpr char ALPHABET[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

#if defined(_WIN32)
constexpr char SEPARATOR = '\\';
#else
constexpr char SEPARATOR = '/';
#endif

std::string randomSuffix(std::mt19937_64& generator) {
  std::uniform_int_distribution<size_t> pick(0, sizeof ALPHABET - 2);
  std::string suffix;
  for (int i = 0; i < RANDOM_CHARACTERS; ++i) suffix += ALPHABET[pick(generator)];
  return suffix;
}

}  // namespace

std::unique_ptr<File> File::createTemporary(const String& folder, const String& prefix,
                                            Permissions permissions) {
  std::random_device device;
  // The clock is mixed in for platforms whose random device is weak.
  std::seed_seq seed{
      device(), device(),
      static_cast<unsigned>(std::chrono::high_resolution_clock::now().time_since_epoch().count())};
  std::mt19937_64 generator(seed);
  std::string base = folder.str();
  if (!base.empty() && base.back() != SEPARATOR && base.back() != '/') base += SEPARATOR;
  std::string last_error;
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    auto file = std::make_unique<File>(String(base + prefix.str() + randomSuffix(generator)));
    try {
      file->open(IO_READ_WRITE, FO_CREATE, Permissions::USER_READ_WRITE);
    } catch (const IOException& e) {
      // A taken name (a file, a directory or a planted link, even a dangling one) gets another
      // try; an unwritable folder fails every time and ends in the error below.
      last_error = e.what();
      continue;
    }
    try {
      file->setPermissions(permissions);
    } catch (...) {
      file->close();
      File::remove(file->getPath());
      throw;
    }
    return file;
  }
  throw IOException("cannot create a temporary file in \"" +
                    (folder.str().empty() ? std::string(".") : folder.str()) + "\": " + last_error);
}

}  // namespace ccxx
