// Command-line front end over the codec wrappers, so that they can be timed against the codec
// libraries' own command-line tools on the same files:
//   sonorel_codec_tool decode <in.mpa> <out.raw> [area bytes]
//   sonorel_codec_tool encode-mp2|encode-mp3 <in.raw> <out> <rate> <channels> <bit/s> [area bytes]
//   sonorel_codec_tool generate <out.raw> <seconds> <rate> <channels>
// Raw PCM is signed 16-bit little-endian, channels interleaved. The area is the output area
// offered to the codec on each call (default 4096, the size the audio file classes use).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ccxx/buffer.h"
#include "codec_bench_signal.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/foundation/codec_factory.h"
#include "sonorel/mpeg/mpeg1_audio_decoder.h"

namespace {

using sonorel::AudioFormat;

// READ_SIZE is the number of bytes taken from the input file per read. For encoding it is turned
// into a buffer of READ_SIZE / 2 samples.
constexpr size_t READ_SIZE = 65536;
constexpr unsigned long DEFAULT_AREA = 4096;

// The deleter skips null, so a FilePtr that holds no file can be destroyed without calling fclose.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

FilePtr openFile(const char* path, const char* mode) {
  FilePtr f(std::fopen(path, mode));
  if (!f) throw std::runtime_error(std::string("cannot open ") + path);
  return f;
}

// A zero size is skipped, so an empty output area writes nothing. A short write throws and ends
// the tool through main's catch.
void writeAll(FILE* f, const void* data, size_t size) {
  if (size != 0 && std::fwrite(data, 1, size, f) != size) throw std::runtime_error("write failed");
}

// Decoder output is written out until out() reports nothing more, and only then is another block
// read. End of file sets at_end and goes round once more, so the decoder is drained a last time
// before the loop breaks.
int decode(const char* in_path, const char* out_path, size_t area_bytes) {
  FilePtr in = openFile(in_path, "rb");
  FilePtr out = openFile(out_path, "wb");
  sonorel::MPEG1AudioDecoder decoder;
  decoder.open();
  std::vector<ccxx::uint8> input(READ_SIZE);
  // The area holds 16-bit samples, so its byte size is halved. main raises the size to at least 2,
  // which gives at least one sample.
  ccxx::Buffer<ccxx::int16> area(area_bytes / 2);
  bool at_end = false;
  for (;;) {
    area.setLimit(area.getCapacity());
    area.setPosition(0);
    bool more = decoder.out(area);
    // getPosition() counts samples, so the byte count written is twice that.
    writeAll(out.get(), area.getBase(), area.getPosition() * 2);
    if (more) continue;
    if (at_end) break;
    size_t n = std::fread(input.data(), 1, input.size(), in.get());
    if (n == 0) {
      at_end = true;
      continue;
    }
    ccxx::uint32 consumed = 0;
    decoder.in(input.data(), static_cast<ccxx::uint32>(n), &consumed);
  }
  return 0;
}

// The encoder is made by the factory from the encoding and opened with the format main built. PCM
// is read in blocks of up to 32768 samples. Each in() call takes samples from the buffer and
// advances its position, which is what ends the hasRemaining() loop. Each in() call is preceded by
// a drain, so the encoder has output room.
int encode(sonorel::Encoding encoding, const char* in_path, const char* out_path,
           const AudioFormat& format, size_t area_bytes) {
  FilePtr in = openFile(in_path, "rb");
  FilePtr out = openFile(out_path, "wb");
  auto encoder = sonorel::CodecFactory::makeEncoder(encoding);
  encoder->open(format);
  ccxx::Buffer<ccxx::int16> pcm(READ_SIZE / 2);
  ccxx::Buffer<ccxx::uint8> area(area_bytes);
  auto drain = [&] {
    for (;;) {
      area.setLimit(area.getCapacity());
      area.setPosition(0);
      bool more = encoder->out(area);
      writeAll(out.get(), area.getBase(), area.getPosition());
      if (!more) return;
    }
  };
  for (;;) {
    pcm.setLimit(pcm.getCapacity());
    pcm.setPosition(0);
    // fread counts whole 2-byte items, so an odd byte at the end of the file never becomes a
    // sample.
    size_t n = std::fread(pcm.getBase(), 2, pcm.getCapacity(), in.get());
    if (n == 0) break;
    // The limit is set to the number of samples actually read, so in() sees only those samples.
    pcm.setLimit(n);
    while (pcm.hasRemaining()) {
      drain();
      encoder->in(pcm);
    }
  }
  // Frames still held by the encoder come out only after flush(), so a final drain follows it.
  encoder->flush();
  drain();
  return 0;
}

int generate(const char* out_path, double seconds, ccxx::uint32 rate, int channels) {
  FilePtr out = openFile(out_path, "wb");
  // The same programme generator as the in-memory benchmark is used, so file runs and memory runs
  // encode the same signal.
  std::vector<ccxx::int16> pcm = sonorel::bench::makeProgramme(seconds, rate, channels);
  writeAll(out.get(), pcm.data(), pcm.size() * 2);
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: sonorel_codec_tool decode <in> <out.raw> [area]\n"
               "       sonorel_codec_tool encode-mp2|encode-mp3 <in.raw> <out> <rate> <channels> "
               "<bit/s> [area]\n"
               "       sonorel_codec_tool generate <out.raw> <seconds> <rate> <channels>\n");
  // Exit status 2 marks a usage error, and 1 marks a failure caught in main.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 2) return usage();
    // The pumps need room for at least one sample.
    constexpr unsigned long MIN_AREA = 2;
    std::string command = argv[1];
    // decode takes an in path and an out path plus an optional area size, so argc must be 4 or 5.
    if (command == "decode" && (argc == 4 || argc == 5)) {
      return decode(
          argv[2], argv[3],
          std::max(MIN_AREA, argc == 5 ? std::strtoul(argv[4], nullptr, 10) : DEFAULT_AREA));
    }
    if ((command == "encode-mp2" || command == "encode-mp3") && (argc == 7 || argc == 8)) {
      auto encoding =
          command == "encode-mp2" ? sonorel::ENCODING_MPEG1_LAYER2 : sonorel::ENCODING_MPEG1_LAYER3;
      // AudioFormat takes channels before rate, so argv[5] (channels) comes ahead of argv[4]
      // (rate) here. argv[6] is the bit rate in bit/s.
      AudioFormat format(encoding, static_cast<ccxx::uint16>(std::atoi(argv[5])),
                         static_cast<ccxx::uint32>(std::strtoul(argv[4], nullptr, 10)), 16,
                         static_cast<ccxx::uint32>(std::strtoul(argv[6], nullptr, 10)));
      return encode(
          encoding, argv[2], argv[3], format,
          std::max(MIN_AREA, argc == 8 ? std::strtoul(argv[7], nullptr, 10) : DEFAULT_AREA));
    }
    if (command == "generate" && argc == 6) {
      return generate(argv[2], std::atof(argv[3]),
                      static_cast<ccxx::uint32>(std::strtoul(argv[4], nullptr, 10)),
                      std::atoi(argv[5]));
    }
    return usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sonorel_codec_tool: %s\n", e.what());
    return 1;
  }
}
