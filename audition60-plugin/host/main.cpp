// amio-host: drives ondrel_amio as the editor does, for people and for CI.
//   amio-host [--plugin FILE] register
//   amio-host [--plugin FILE] import FILE
//   amio-host [--plugin FILE] export IN OUT [--sidecar]
//   amio-host [--plugin FILE] check FOLDER
//   amio-host [--plugin FILE] check-log FOLDER
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host_simulator.h"
#include "round_trip_check.h"
#include "wav_image.h"

using sonorel::amio::HostSimulator;
using sonorel::amio::RoundTripCheck;
using sonorel::amio::WavImage;

namespace {
// Exit status: 0 when every checked step succeeded, 1 when a plug-in step or check failed or an
// exception escaped, 2 for a command line that matches no form.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Writes the synopsis to stderr and returns EXIT_USAGE, so main can return the call directly.
int usage() {
  std::fprintf(stderr,
               "usage: amio-host [--plugin FILE] register\n"
               "       amio-host [--plugin FILE] import FILE\n"
               "       amio-host [--plugin FILE] export IN OUT [--sidecar]\n"
               "       amio-host [--plugin FILE] check FOLDER\n"
               "       amio-host [--plugin FILE] check-log FOLDER\n");
  return EXIT_USAGE;
}

// Prints each step's result code first, so a failing step is visible even when the fields after it
// stay at their defaults; the _PMX text is printed with %s and therefore stops at its first NUL
// byte.
void printImport(const HostSimulator::Import& imported) {
  std::printf("open %d, format %d, samples %d, meta %d, close %d\n", imported.open_result,
              imported.format_result, imported.samples_result, imported.meta_result,
              imported.close_result);
  std::printf("format name: %s (value %d)\n", imported.format_name.c_str(), imported.file_value);
  std::printf("channels %d, sample rate %d, sample type %d, frames %lld\n", imported.channels,
              imported.sample_rate, imported.sample_type, static_cast<long long>(imported.frames));
  std::printf("note: %s\n", imported.note.c_str());
  for (const auto& chunk : imported.chunks) {
    std::printf("private chunk %s, %u bytes, type %s, hint %.1f\n", chunk.name.c_str(), chunk.size,
                chunk.host_type.c_str(), chunk.hint);
  }
  std::printf("%zu sample bytes\n", imported.samples.size());
  if (!imported.pmx.empty()) std::printf("_PMX:\n%s\n", imported.pmx.c_str());
}

// Problems go to stderr and the one-line verdict goes to stdout; the exit status depends only on
// whether the list is empty.
int report(const std::vector<std::string>& problems, const char* what) {
  for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
  std::printf("%s: %s\n", what, problems.empty() ? "passed" : "FAILED");
  return problems.empty() ? EXIT_OK : EXIT_FAILED;
}

// Imports IN through the plug-in, splits the interleaved samples into one buffer per channel, and
// exports them to OUT; only 16-bit input with at least one channel is accepted, since the rebuild
// below reads two bytes per sample.
int exportFile(HostSimulator& host, const std::string& in, const std::string& out, bool sidecar) {
  HostSimulator::Import imported = host.importFile(in);
  if (imported.open_result != AMIO_OK || imported.channels < 1 ||
      imported.sample_type != AMIO_SAMPLE_16) {
    std::fprintf(stderr, "%s: not a 16-bit PCM file the plug-in can read\n", in.c_str());
    return EXIT_FAILED;
  }
  HostSimulator::ExportRequest request;
  auto channels = static_cast<std::size_t>(imported.channels);
  // A partial trailing frame is dropped, e.g. 40002 bytes in stereo give 40002 / 4 = 10000 frames.
  std::size_t frames = imported.samples.size() / (2 * channels);
  request.channels.assign(channels, std::vector<int16_t>(frames));
  for (std::size_t i = 0; i < frames; ++i) {
    for (std::size_t c = 0; c < channels; ++c) {
      // Byte offset of channel c in frame i: in stereo, frame 3, channel 1 starts at (3*2+1)*2 =
      // 14.
      std::size_t at = (i * channels + c) * 2;
      // Little-endian: the low byte comes first; bytes 0xFF 0xFF make 65535, which becomes -1 as
      // int16_t.
      auto value =
          static_cast<uint16_t>(static_cast<unsigned char>(imported.samples[at]) |
                                (static_cast<unsigned char>(imported.samples[at + 1]) << 8));
      request.channels[c][i] = static_cast<int16_t>(value);
    }
  }
  request.sample_rate = imported.sample_rate;
  // The _PMX packet goes either into a sidecar file or into the export as the XMP host chunk,
  // never both; with no packet, neither is written.
  if (!imported.pmx.empty()) {
    if (sidecar) {
      // The extension is replaced, e.g. "take.wav" gives "take.xmp"; without a dot, find_last_of
      // returns npos, so "take" gives "take.xmp".
      std::string side = out.substr(0, out.find_last_of('.')) + ".xmp";
      WavImage::writeFile(side, imported.pmx);
      std::printf("sidecar %s\n", side.c_str());
    } else {
      request.host_chunks.push_back(HostSimulator::xmpChunk(imported.pmx));
    }
  }
  HostSimulator::Export exported = host.exportFile(out, request);
  std::printf("settings %d, start %d, finish %d, %zu blocks\n", exported.settings_result,
              exported.start_result, exported.finish_result, exported.sample_results.size());
  // Any failed block fails the command; the settings result is printed but not checked.
  for (int32_t rc : exported.sample_results) {
    if (rc != AMIO_OK) return EXIT_FAILED;
  }
  return exported.start_result == AMIO_OK && exported.finish_result == AMIO_OK ? EXIT_OK
                                                                               : EXIT_FAILED;
}
}  // namespace

// --plugin is recognised only as the first two arguments; otherwise the plug-in is looked for
// beside the program.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string plugin = HostSimulator::pluginBeside(argv[0]);
  if (args.size() >= 2 && args[0] == "--plugin") {
    plugin = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return usage();
  try {
    // The constructor throws std::runtime_error when the plug-in cannot be loaded; the catch below
    // turns that into EXIT_FAILED.
    HostSimulator host(plugin);
    const std::string& command = args[0];
    if (command == "register" && args.size() == 1) {
      HostSimulator::Registration r = host.registerPlugin();
      std::printf("result %d\nidentifier %s\nname %s\nimport %d, export %d\n", r.result,
                  r.identifier.c_str(), r.display_name.c_str(), r.can_import, r.can_export);
      for (const auto& f : r.import_formats) std::printf("import format %s\n", f.name.c_str());
      for (const auto& f : r.export_formats) std::printf("export format %s\n", f.name.c_str());
      return r.result == AMIO_OK ? EXIT_OK : EXIT_FAILED;
    }
    if (command == "import" && args.size() == 2) {
      HostSimulator::Import imported = host.importFile(args[1]);
      printImport(imported);
      return imported.open_result == AMIO_OK ? EXIT_OK : EXIT_FAILED;
    }
    // --sidecar is accepted only as the fourth argument.
    if (command == "export" && (args.size() == 3 || (args.size() == 4 && args[3] == "--sidecar"))) {
      return exportFile(host, args[1], args[2], args.size() == 4);
    }
    if (command == "check" && args.size() == 2) {
      // Dismissal is turned on here so a plug-in message box cannot block an unattended run;
      // check-log turns it on inside runWithViewer.
      host.setDismissMessageBoxes(true);
      return report(RoundTripCheck::run(host, args[1]), "round trip");
    }
    if (command == "check-log" && args.size() == 2) {
      return report(RoundTripCheck::runWithViewer(host, args[1]), "round trip with log viewer");
    }
    // A known command with the wrong number of arguments also ends here.
    return usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "amio-host: %s\n", e.what());
    return EXIT_FAILED;
  }
}
