// sonorel: shows what is inside broadcast WAV files and converts their audio without losing their
// metadata.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "ccxx/exception.h"
#include "ccxx/log.h"
#include "check_command.h"
#include "conversion.h"
#include "json_text.h"
#ifdef SONOREL_LOUDNESS
#include "loudness_command.h"
#endif
#include "progress_bar.h"
#include "wav_report.h"

namespace {

// Exit statuses shared by all subcommands: 2 is for a command line that CLI11 refuses, or for a
// conversion that reports a usage error.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
// Bit rates in kbit/s, used when encode is given no --bitrate.
constexpr unsigned DEFAULT_MP2_KBPS = 192;
constexpr unsigned DEFAULT_MP3_KBPS = 128;

// Every failure and warning goes to stderr as 'sonorel: PATH: reason', the form the help texts
// describe. Callers make the path safe for a terminal where it needs it.
void reportFailure(const std::string& path, const std::string& reason) {
  std::cerr << "sonorel: " << path << ": " << reason << std::endl;
}

// The texts joined with "; ", each made safe for a terminal: they may quote bytes of the file.
std::string joinTerminalSafe(const std::vector<std::string>& texts) {
  // The separator is added only once something has been joined, so a single text gets no leading
  // '; '.
  std::string joined;
  for (const std::string& text : texts)
    joined += (joined.empty() ? "" : "; ") + sonorel::tool::terminalSafe(text);
  return joined;
}

// Inspects and shows each file in turn, going on after a file that fails.
int runInfo(const std::vector<std::string>& files, bool json) {
  using sonorel::tool::WavReport;
  // The status becomes 1 at the first file with errors and stays 1; later files are still
  // inspected and shown.
  int status = EXIT_OK;
  bool first = true;
  for (const std::string& path : files) {
    WavReport report = WavReport::inspect(path);
    if (json) {
      sonorel::tool::writeReportJson(std::cout, report);
      std::cout << "\n";
    } else {
      // Text reports are separated by a blank line; JSON reports sit one per line with nothing
      // between them.
      if (!first) std::cout << "\n";
      report.print(std::cout);
    }
    first = false;
    // Flushing before anything is written to stderr keeps a file's warning and error lines after
    // its report when both streams reach one terminal.
    std::cout.flush();
    // One line for the warnings and one for the errors of a file, however many there are. A
    // warning alone does not fail the file: what it names was read and is shown.
    // A path may come from listing a folder that anyone can write to.
    const std::string shown_path = sonorel::tool::terminalSafe(path);
    if (!report.getWarnings().empty())
      reportFailure(shown_path, "warning: " + joinTerminalSafe(report.getWarnings()));
    if (!report.isOk()) {
      status = EXIT_FAILED;
      reportFailure(shown_path, joinTerminalSafe(report.getErrors()));
    }
  }
  return status;
}

int runConversion(const std::string& input, const std::string& output,
                  const sonorel::tool::ConversionOptions& options) {
  try {
    // convertFile returns the warnings of a conversion that succeeded; they leave the exit status
    // at 0.
    for (const std::string& warning : sonorel::tool::convertFile(input, output, options))
      reportFailure(input, "warning: " + warning);
    return EXIT_OK;
  } catch (const sonorel::tool::ConversionError& e) {
    // A ConversionError carries its own path, which need not be the input, and says whether the
    // command line itself was at fault.
    reportFailure(e.getPath(), e.what());
    return e.isUsageError() ? EXIT_USAGE : EXIT_FAILED;
  } catch (const std::exception& e) {
    // Any other exception is reported against the input file.
    reportFailure(input, e.what());
    return EXIT_FAILED;
  }
}

}  // namespace

// Parses the command line with CLI11, then runs the one chosen subcommand and returns its exit
// status.
int main(int argc, char** argv) {
  CLI::App app{
      "Shows what is inside broadcast WAV files and converts their audio, keeping every "
      "metadata chunk (cart, scot, bext, av10, LIST, ...)."};
  app.name("sonorel");
  app.set_version_flag("--version", std::string("sonorel ") + SONOREL_VERSION);
  // Exactly one subcommand is required, so the dispatch below reaches encode only when none of the
  // others was chosen.
  app.require_subcommand(1);

  // The same quiet variable is bound to the top-level flag and to each subcommand's flag, so -q
  // works before or after the subcommand name.
  bool quiet = false;
  app.add_flag("-q,--quiet", quiet, "No progress bar");
  bool verbose = false;
  app.add_flag("-v,--verbose", verbose, "Show the library's warnings and errors on stderr");

  std::vector<std::string> info_files;
  bool json = false;
  CLI::App* info = app.add_subcommand(
      "info",
      "List every chunk of each file with its offset, length and contents, then the "
      "audio format");
  info->footer(
      "A run of zero bytes between chunks is shown as one 'zero padding' entry. Bytes after the "
      "end of the RIFF chunk are shown as chunks while they read as chunks, else as one 'trailing "
      "bytes' entry, with a warning either way (in the output and as 'sonorel: FILE: warning: ...' "
      "on stderr). Control characters in texts from the file are shown escaped (\\x1B, \\n, "
      "\\u0085).\n"
      "Exit status: 0 when every file could be read, with or without warnings; 1 when one could "
      "not (a line 'sonorel: FILE: reason' on stderr for it; the other files are still shown).");
  info->add_option("FILE", info_files, "WAV files")->required();
  info->add_flag("--json", json, "One JSON document per file, one per line");

  std::string decode_in;
  std::string decode_out;
  // Appended to the descriptions of both decode and encode.
  const std::string conversion_note =
      ". Every other chunk is copied byte for byte and in its place. The output is written to a "
      "temporary file named .OUT.sonorel-XXXXXX beside OUT and renamed to OUT when complete; such "
      "a file left behind comes from a run that was killed and can be deleted.";
  CLI::App* decode = app.add_subcommand(
      "decode",
      "Write the audio of a WAV file (8-, 16-, 24- or 32-bit integer or float PCM, or "
      "MPEG audio) as 16-bit PCM" +
          conversion_note);
  decode->add_option("IN", decode_in, "Input WAV file")->required();
  decode->add_option("OUT", decode_out, "Output WAV file")->required();
  decode->add_flag("-q,--quiet", quiet, "No progress bar");

  std::string encode_in;
  std::string encode_out;
  std::string codec;
  // 0 stands for no --bitrate given; the codec's default replaces it below.
  unsigned bitrate = 0;
  CLI::App* encode = app.add_subcommand(
      "encode",
      "Write the audio of a WAV file (PCM of any width, or MPEG audio) as MPEG-1 audio "
      "in a WAV file" +
          conversion_note);
  encode->add_option("IN", encode_in, "Input WAV file")->required();
  encode->add_option("OUT", encode_out, "Output WAV file")->required();
  encode->add_option("--codec", codec, "mp2 (MPEG-1 Layer II) or mp3 (Layer III)")
      ->required()
      ->check(CLI::IsMember({"mp2", "mp3"}));
  encode->add_option("--bitrate", bitrate,
                     "Bit rate in kbit/s (default: 192 for mp2, 128 for mp3). mp2: 32 to 384 "
                     "(mono up to 192, stereo from 64); mp3: 32 to 320");
  encode->add_flag("-q,--quiet", quiet, "No progress bar");

  std::vector<std::string> check_paths;
  bool check_json = false, check_csv = false;
  unsigned check_jobs = sonorel::tool::CheckCommand::DEFAULT_JOBS;
  CLI::App* check = app.add_subcommand(
      "check",
      "Read the audio of every file (folders: their .wav files) and report format, "
      "durations, peak level, clipping, metadata chunks and problems; exit 1 on any problem");
  check->add_option("PATH", check_paths, "WAV files or folders")->required();
  check->add_flag("--json", check_json, "One JSON document");
  check->add_flag("--csv", check_csv, "CSV, one line per file");
  // CLI::Range rejects 0 and anything above 1024 during parsing, before CheckCommand sees the
  // value.
  check->add_option("--jobs", check_jobs, "Files read at once (default 16)")
      ->check(CLI::Range(1u, 1024u));
  check->add_flag("-q,--quiet", quiet, "No progress bar");
#ifdef SONOREL_LOUDNESS
  std::vector<std::string> loudness_files;
  bool loudness_write = false;
  bool loudness_json = false;
  CLI::App* loudness = app.add_subcommand(
      "loudness",
      "Measure the EBU R 128 loudness of each file's audio (PCM of any width, or MPEG audio): "
      "integrated loudness, loudness range, true peak, maximum momentary and short-term loudness");
  loudness->footer(
      "--write stores the values in the file's bext chunk (version 2; created when absent, "
      "upgraded when older), writing the file anew through a temporary file beside it that "
      "replaces it when complete; every other part of the file is copied byte for byte.\n"
      "Exit status: 0 when every file was measured (and written); 1 when one was not (a line "
      "'sonorel: FILE: reason' on stderr for it; the other files are still measured).");
  loudness->add_option("FILE", loudness_files, "WAV files")->required();
  loudness->add_flag("--write", loudness_write, "Store the values in each file's bext chunk");
  loudness->add_flag("--json", loudness_json, "One JSON document per file, one per line");
#endif

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help, the version or the parse error. It returns 0 for --help and
    // --version, which then succeed, and nonzero for a real error, which becomes exit status 2.
    int code = app.exit(e);
    return code == 0 ? EXIT_OK : EXIT_USAGE;
  }

  // The library's own log lines (legacy pad bytes, short chunks) are for diagnosis; the tool
  // reports failures itself.
  ccxx::Log::setUseConsoleLog(verbose);

  sonorel::tool::ConversionOptions options;
  // A progress bar is shown only when it was not turned off and ProgressBar::isTerminal() holds;
  // check receives the same choice.
  options.show_progress = !quiet && sonorel::tool::ProgressBar::isTerminal();
  if (*info) return runInfo(info_files, json);
  if (*check) {
    using sonorel::tool::CheckCommand;
    // --json takes precedence over --csv when both are given; with neither, the output is text.
    CheckCommand command(check_json  ? CheckCommand::JSON
                         : check_csv ? CheckCommand::CSV
                                     : CheckCommand::TEXT,
                         check_jobs, options.show_progress);
    return command.run(check_paths, std::cout, std::cerr);
  }
#ifdef SONOREL_LOUDNESS
  if (*loudness) return sonorel::tool::runLoudness(loudness_files, loudness_write, loudness_json);
#endif
  if (*decode) {
    // Decoding targets 16-bit PCM whatever the input's encoding.
    options.target = sonorel::ENCODING_PCM16;
    return runConversion(decode_in, decode_out, options);
  }
  // Only encode reaches this point, with codec already limited to mp2 or mp3.
  bool mp2 = codec == "mp2";
  options.target = mp2 ? sonorel::ENCODING_MPEG1_LAYER2 : sonorel::ENCODING_MPEG1_LAYER3;
  // For example, --codec mp2 without --bitrate gives 192 kbit/s, and --codec mp3 without it gives
  // 128.
  options.bitrate_kbps = bitrate != 0 ? bitrate : (mp2 ? DEFAULT_MP2_KBPS : DEFAULT_MP3_KBPS);
  // A rate the codec never takes is refused before any file is touched; one that only the
  // input's channel count rules out is refused once the input is read.
  std::vector<unsigned> rates = sonorel::tool::validBitrates(options.target, 0);
  // A refused rate prints the valid ones and exits with 2 before IN or OUT is opened.
  if (std::find(rates.begin(), rates.end(), options.bitrate_kbps) == rates.end()) {
    std::cerr << "sonorel: --bitrate " << options.bitrate_kbps << " is not a bit rate of "
              << (mp2 ? "MPEG-1 Layer II" : "MPEG-1 Layer III")
              << "; valid rates: " << sonorel::tool::bitrateList(rates) << std::endl;
    return EXIT_USAGE;
  }
  return runConversion(encode_in, encode_out, options);
}
