/*
 * Implements the check subcommand: it expands folders into their .wav files, reads each file's
 * header through WaveFile, and then streams the audio through a CheckMuxer with up to jobs_ files
 * in flight. readHeader runs before a file is started on the muxer; a file whose header fails is
 * finished at once, with no audio read. complete combines the header and the audio results into
 * durations and a problem list, and printText, toJson or printCsv writes them out in the order the
 * files were given. The exit code is 1 when any file has a problem or a folder could not be
 * opened.
 */
#include "check_command.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "ccxx/exception.h"
#include "check_muxer.h"
#include "json_text.h"
#include "progress_bar.h"
#include "sonorel/broadcast/automation_metadata_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/riff/fact_chunk.h"
#include "sonorel/riff/mpeg1_format_extension.h"
#include "sonorel/wave/wave_file.h"

namespace sonorel {
namespace tool {

namespace fs = std::filesystem;

namespace {

constexpr double MS_PER_SECOND = 1000.0;
constexpr double FULL_SCALE = 32768.0;
// When the data length field holds this value, the bytes actually present give the length, and the
// file is not reported as longer than its data.
constexpr ccxx::uint32 OPEN_ENDED_LENGTH = 0xFFFFFFFFu;

// What the header says, read before the audio.
struct HeaderInfo {
  bool ok = false;
  SampleFormat sample_format;
  ccxx::uint32 avg_bytes_per_sec = 0;
  // -1 means no data chunk has been seen yet; only the first data chunk's length is taken.
  ccxx::int64 data_length_field = -1;
  ccxx::int64 data_held = 0;
  // Chunk types other than fmt, fact and data, in file order, for the report.
  std::vector<std::string> chunks;
  struct Cue {
    std::string name;
    ccxx::uint32 ms;
  };
  std::vector<Cue> cues;
  std::vector<std::string> problems;
  // The duration the header states; negative when it states none.
  double seconds = -1;
};

// A time of 0 counts as unset and is skipped; each cue name starts with the chunk kind, e.g. "scot
// intro end".
void addCues(HeaderInfo& info, const char* kind, const AutomationMetadataChunk& chunk) {
  const std::pair<const char*, ccxx::uint32> cues[] = {{"audio start", chunk.getAudioStartTime()},
                                                       {"audio end", chunk.getAudioEndTime()},
                                                       {"intro end", chunk.getIntroEndTime()},
                                                       {"EOM start", chunk.getEOMStartTime()}};
  for (const auto& c : cues)
    if (c.second != 0) info.cues.push_back({std::string(kind) + " " + c.first, c.second});
}

HeaderInfo readHeader(const std::string& path) {
  HeaderInfo info;
  try {
    WaveFile file = WaveFile::read(path.c_str());
    for (const ChunkNode& node : file.getChunks()) {
      // The chunks inside the RIFF container.
      for (const ChunkNode& child : node.children) {
        if (child.kind != ChunkNode::Kind::CHUNK) continue;
        if (child.type == "data" && info.data_length_field < 0) {
          info.data_length_field = child.length;
          info.data_held = child.held;
        } else if (child.type != "fmt " && child.type != "fact" && child.type != "data") {
          info.chunks.push_back(child.type);
        }
      }
    }
    // Without audio or a fmt chunk the header stays not ok, and WaveFile's own errors are added as
    // problems.
    if (!file.hasAudio() || file.getFormatChunk().isNull()) {
      info.problems.push_back("unreadable header: no audio format and data found");
      for (const std::string& e : file.getErrors())
        info.problems.push_back("unreadable header: " + e);
      return info;
    }
    info.sample_format = SampleFormat::fromChunk(*file.getFormatChunk());
    info.avg_bytes_per_sec = file.getFormatChunk()->getAvgBytesPerSec();
    if (auto scot = file.find<ScottChunk>(); !scot.isNull()) addCues(info, "scot", *scot);
    if (auto cart = file.find<CartChunk>(); !cart.isNull()) addCues(info, "cart", *cart);
    // E.g. a field of 100000 with 60000 bytes present is reported.
    if (info.data_length_field > info.data_held && info.data_length_field != OPEN_ENDED_LENGTH) {
      info.problems.push_back(
          "data chunk longer than the file: " + std::to_string(info.data_length_field) +
          " bytes stated, " + std::to_string(info.data_held) + " present");
    }
    // Linear PCM has a fixed byte rate; compressed audio states its length in samples (fact) or
    // its bit rate; a byte rate of decoded PCM in its fmt chunk would say nothing about it.
    const ccxx::int64 stated =
        info.data_length_field == OPEN_ENDED_LENGTH ? info.data_held : info.data_length_field;
    const SampleFormat& f = info.sample_format;
    // For PCM, 176400 bytes at 176400 bytes/s gives 1.0 s. For MPEG the fact sample count over the
    // rate comes first, otherwise the bits over the bit rate: 16000 * 8 / 128000 = 1.0 s. Any
    // other format leaves seconds at -1.
    if (f.isConvertiblePCM() && info.avg_bytes_per_sec != 0) {
      info.seconds = static_cast<double>(stated) / info.avg_bytes_per_sec;
    } else if (f.kind == SampleFormat::MPEG && f.sample_rate != 0) {
      auto fact = file.find<FactChunk>();
      auto* ext = dynamic_cast<const MPEG1FormatExtension*>(file.getFormatChunk()->getExtension());
      if (!fact.isNull() && fact->getSampleCount() != 0)
        info.seconds = static_cast<double>(fact->getSampleCount()) / f.sample_rate;
      else if (ext != nullptr && ext->getBitRate() != 0)
        info.seconds = static_cast<double>(stated) * 8 / ext->getBitRate();
    }
    // ok is set only after every step has run; an exception jumps past this line and leaves it
    // false.
    info.ok = true;
  } catch (const ccxx::Exception& e) {
    info.problems.push_back(std::string("unreadable header: ") + e.what());
  }
  return info;
}

// One finished file: header and audio together.
struct FileResult {
  std::string path;
  HeaderInfo header;
  AudioScan audio;
  // -1 means unknown for both durations; the writers show "-" or null.
  double header_seconds = -1;
  double audio_seconds = -1;
  std::vector<std::string> problems;

  bool hasProblem() const { return !problems.empty(); }
  // 20 * log10(peak / 32768): a peak of 16384 gives about -6.0 dBFS; silence gives -inf.
  double peakDbfs() const {
    return audio.peak > 0 ? 20.0 * std::log10(audio.peak / FULL_SCALE) : -INFINITY;
  }
};

std::string decibels(double value) {
  // Infinities get fixed text of their own instead of the stream's output for them.
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::ostringstream o;
  o << std::fixed << std::setprecision(1) << value;
  return o.str();
}

// Problems come in order: header problems, loudness outside the target, audio errors, then the
// checks that need a readable header. When the header is not ok it returns early, so both
// durations stay -1 and no cue is checked.
void complete(FileResult& r, const CheckCommand::LoudnessCheck& loudness) {
  r.problems = r.header.problems;
  if (loudness.has_target && r.audio.loudness_measured &&
      !(std::fabs(r.audio.integrated_lufs - loudness.target) <= loudness.tolerance)) {
    std::ostringstream s;
    s << "integrated loudness " << decibels(r.audio.integrated_lufs) << " LUFS outside the target "
      << decibels(loudness.target) << " LUFS +/- " << decibels(loudness.tolerance) << " LU";
    r.problems.push_back(s.str());
  }
  for (const std::string& e : r.audio.errors) r.problems.push_back(e);
  if (!r.header.ok) return;
  if (r.audio.rejected) r.problems.push_back("unreadable header: the stream could not be opened");
  const SampleFormat& f = r.header.sample_format;
  r.header_seconds = r.header.seconds;
  // MPEG takes decoded frames only when the audio was measured. Convertible PCM uses frames over
  // the rate; anything else uses the bytes read over the header's byte rate.
  if (f.kind == SampleFormat::MPEG && f.sample_rate != 0 && r.audio.measured)
    r.audio_seconds = static_cast<double>(r.audio.frames) / f.sample_rate;
  else if (f.isConvertiblePCM() && f.sample_rate != 0)
    r.audio_seconds = static_cast<double>(r.audio.frames) / f.sample_rate;
  else if (r.header.avg_bytes_per_sec != 0)
    r.audio_seconds = static_cast<double>(r.audio.bytes) / r.header.avg_bytes_per_sec;
  if (r.audio_seconds >= 0) {
    const double audio_ms = r.audio_seconds * MS_PER_SECOND;
    for (const auto& cue : r.header.cues) {
      // A cue may lie up to 1 ms past the end: with audio of 1001.4 ms, a cue at 1001 passes and
      // one at 1002 is reported.
      if (cue.ms > audio_ms + 1.0) {
        std::ostringstream s;
        s << cue.name << " cue at " << cue.ms << " ms lies beyond the end of the audio ("
          << static_cast<ccxx::uint64>(audio_ms) << " ms)";
        r.problems.push_back(s.str());
      }
    }
  }
}

std::string seconds(double s) {
  if (s < 0) return "-";
  std::ostringstream o;
  o << std::fixed << std::setprecision(3) << s;
  return o.str();
}

// "-" when the audio was not measured, "-inf" for a peak of zero.
std::string peakText(const FileResult& r) {
  if (!r.audio.measured) return "-";
  if (r.audio.peak == 0) return "-inf";
  std::ostringstream o;
  o << std::fixed << std::setprecision(1) << r.peakDbfs();
  return o.str();
}

std::string formatText(const FileResult& r) {
  if (!r.header.ok) return "unknown";
  const SampleFormat& f = r.header.sample_format;
  std::ostringstream o;
  o << f.describe() << ", " << f.channels << " ch, " << f.sample_rate << " Hz";
  return o.str();
}

std::string joined(const std::vector<std::string>& items, const char* sep) {
  std::string out;
  for (const std::string& i : items) out += (out.empty() ? "" : sep) + i;
  return out;
}

// A field is quoted only if it holds a comma, quote or line break; inner quotes are doubled, so
// a"b becomes "a""b".
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string loudnessText(const FileResult& r, double value) {
  return r.audio.loudness_measured ? decibels(value) : "-";
}

nlohmann::json loudnessJson(const FileResult& r, double value) {
  // null when loudness was not measured or the value is not finite, since JSON has no infinity.
  return r.audio.loudness_measured && std::isfinite(value) ? nlohmann::json(value) : nullptr;
}

// The path, chunk names and problems can come from the file or the filesystem, so they pass
// through terminalSafe; the formatted numbers do not need it.
void printText(std::ostream& out, const FileResult& r, bool loudness) {
  out << terminalSafe(r.path) << ": " << formatText(r) << "; header " << seconds(r.header_seconds)
      << " s, audio " << seconds(r.audio_seconds) << " s; peak " << peakText(r) << " dBFS, "
      << r.audio.clipped << " clipped";
  if (loudness)
    out << "; loudness " << loudnessText(r, r.audio.integrated_lufs) << " LUFS, true peak "
        << loudnessText(r, r.audio.true_peak_dbtp) << " dBTP";
  out << "; chunks: "
      << (r.header.chunks.empty() ? "none" : terminalSafe(joined(r.header.chunks, " ")));
  if (r.hasProblem()) out << "; problems: " << terminalSafe(joined(r.problems, "; "));
  out << "\n";
}

nlohmann::json toJson(const FileResult& r, bool loudness) {
  nlohmann::json j;
  // Strings that come from paths or files go through toValidUtf8, since nlohmann's dump throws on
  // invalid UTF-8 by default.
  j["path"] = toValidUtf8(r.path);
  j["format"] = formatText(r);
  j["header_seconds"] = r.header_seconds >= 0 ? nlohmann::json(r.header_seconds) : nullptr;
  j["audio_seconds"] = r.audio_seconds >= 0 ? nlohmann::json(r.audio_seconds) : nullptr;
  j["peak_dbfs"] = r.audio.measured && r.audio.peak > 0 ? nlohmann::json(r.peakDbfs()) : nullptr;
  j["clipped_samples"] = r.audio.clipped;
  if (loudness) {
    j["integrated_lufs"] = loudnessJson(r, r.audio.integrated_lufs);
    j["true_peak_dbtp"] = loudnessJson(r, r.audio.true_peak_dbtp);
  }
  nlohmann::json chunks = nlohmann::json::array();
  for (const std::string& c : r.header.chunks) chunks.push_back(toValidUtf8(c));
  j["chunks"] = chunks;
  nlohmann::json problems = nlohmann::json::array();
  for (const std::string& p : r.problems) problems.push_back(toValidUtf8(p));
  j["problems"] = problems;
  return j;
}

// The columns match the header written in run, including the two loudness columns only when
// loudness is measured.
void printCsv(std::ostream& out, const FileResult& r, bool loudness) {
  out << csvField(r.path) << "," << csvField(formatText(r)) << "," << seconds(r.header_seconds)
      << "," << seconds(r.audio_seconds) << "," << peakText(r) << "," << r.audio.clipped << ",";
  if (loudness)
    out << loudnessText(r, r.audio.integrated_lufs) << ","
        << loudnessText(r, r.audio.true_peak_dbtp) << ",";
  out << csvField(joined(r.header.chunks, " ")) << "," << csvField(joined(r.problems, "; "))
      << "\n";
}

bool isWavName(const fs::path& p) {
  std::string ext = p.extension().string();
  // The extension is lowered first, so "A.WAV" matches.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == ".wav";
}

}  // namespace

CLI::App* CheckCommand::addTo(CLI::App& app, Arguments& args, bool& quiet) {
  CLI::App* check = app.add_subcommand(
      "check",
      "Read the audio of every file (folders: their .wav files) and report format, durations, "
      "peak level, clipping, metadata chunks and problems; exit 1 on any problem");
  check->add_option("PATH", args.paths, "WAV files or folders")->required();
  check->add_flag("--json", args.json, "One JSON document");
  check->add_flag("--csv", args.csv, "CSV, one line per file");
  check->add_option("--jobs", args.jobs, "Files read at once (default 16)")
      ->check(CLI::Range(1u, 1024u));
  check->add_flag("-q,--quiet", quiet, "No progress bar");
#ifdef SONOREL_LOUDNESS
  check->add_flag("--loudness", args.loudness,
                  "Measure each file's EBU R 128 integrated loudness and true peak");
  check
      ->add_option("--target", args.target,
                   "Integrated loudness in LUFS (e.g. -23) a file must meet; implies --loudness")
      ->expected(1)
      ->check(CLI::Range(-100.0, 0.0));
  check->add_option("--tolerance", args.tolerance, "LU either side of the target (default 1)")
      ->check(CLI::Range(0.0, 100.0));
#endif
  return check;
}

int CheckCommand::run(const Arguments& args, bool progress) {
  LoudnessCheck loudness;
  // A target alone turns on measuring, so --target needs no --loudness.
  loudness.measure = args.loudness || !args.target.empty();
  loudness.has_target = !args.target.empty();
  loudness.target = args.target.empty() ? 0 : args.target.front();
  loudness.tolerance = args.tolerance;
  // --json wins over --csv when both are given.
  CheckCommand command(args.json ? JSON : args.csv ? CSV : TEXT, args.jobs, progress, loudness);
  return command.run(args.paths, std::cout, std::cerr);
}

CheckCommand::CheckCommand(Output output, unsigned jobs, bool progress)
    : CheckCommand(output, jobs, progress, LoudnessCheck()) {}

CheckCommand::CheckCommand(Output output, unsigned jobs, bool progress, LoudnessCheck loudness)
    : output_(output), jobs_(std::max(1u, jobs)), progress_(progress), loudness_(loudness) {}

std::vector<std::string> CheckCommand::collect(const std::vector<std::string>& paths,
                                               std::vector<std::string>& unreadable) {
  std::vector<std::string> files;
  for (const std::string& p : paths) {
    std::error_code ec;
    // Anything that is not a folder, including a missing path, is passed on as a file for
    // readHeader to report on.
    if (!fs::is_directory(p, ec)) {
      files.push_back(p);
      continue;
    }
    std::vector<std::string> found;
    fs::recursive_directory_iterator it(p, fs::directory_options::skip_permission_denied, ec), end;
    if (ec) unreadable.push_back(p + ": " + ec.message());
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code fe;
      if (it->is_regular_file(fe) && isWavName(it->path())) found.push_back(it->path().string());
    }
    // Found files are sorted, so the output order does not depend on the order of the directory
    // walk.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

int CheckCommand::run(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err) {
  std::vector<std::string> walk_errors;
  std::vector<std::string> files = collect(paths, walk_errors);
  for (const std::string& e : walk_errors) err << "sonorel: " << terminalSafe(e) << "\n";

  CheckMuxer muxer(jobs_, BUFFER_SIZE, loudness_.measure);
  ProgressBar bar(progress_, "checking");
  // Results are printed in the order of the files; one that finishes early waits for the files
  // before it, of which at most the contexts' count are still being read.
  std::map<size_t, FileResult> waiting;
  // Headers wait here by file index while their audio is read, and are joined to the scan when it
  // returns.
  std::map<size_t, HeaderInfo> headers;
  size_t next_to_start = 0;
  size_t next_to_print = 0;
  size_t with_problems = 0;
  double total_seconds = 0;
  bool first_json = true;

  if (output_ == JSON) out << "{\"files\":[";
  if (output_ == CSV)
    out << "path,format,header_seconds,audio_seconds,peak_dbfs,clipped_samples,"
        << (loudness_.measure ? "integrated_lufs,true_peak_dbtp," : "") << "chunks,problems\n";

  // Every printed result also adds to the problem count and the total audio time.
  auto print = [&](FileResult& r) {
    complete(r, loudness_);
    with_problems += r.hasProblem();
    if (r.audio_seconds > 0) total_seconds += r.audio_seconds;
    switch (output_) {
      case TEXT:
        printText(out, r, loudness_.measure);
        break;
      case JSON:
        out << (first_json ? "\n" : ",\n") << toJson(r, loudness_.measure).dump();
        first_json = false;
        break;
      case CSV:
        printCsv(out, r, loudness_.measure);
        break;
    }
  };
  // Out-of-order results wait here: if files 1 and 2 finish before 0, nothing prints until 0
  // arrives, and then 0, 1 and 2 print in turn.
  auto finish = [&](size_t index, FileResult&& r) {
    waiting.emplace(index, std::move(r));
    while (!waiting.empty() && waiting.begin()->first == next_to_print) {
      print(waiting.begin()->second);
      waiting.erase(waiting.begin());
      ++next_to_print;
    }
    bar.update(next_to_print, files.size(), 0);
  };
  // Paths may repeat: each result goes to the earliest start of its path still open.
  std::map<std::string, std::vector<size_t>> by_path;

  while (next_to_print < files.size()) {
    // Files start while the muxer has fewer than jobs_ active; a file whose header fails is
    // finished at once and takes no slot, so the loop goes on to the next file.
    while (next_to_start < files.size() && muxer.getActive() < jobs_) {
      const size_t index = next_to_start++;
      FileResult r;
      r.path = files[index];
      r.header = readHeader(r.path);
      if (!r.header.ok) {
        finish(index, std::move(r));
        continue;
      }
      AudioScan scan;
      scan.path = r.path;
      scan.sample_format = r.header.sample_format;
      by_path[r.path].push_back(index);
      headers.emplace(index, std::move(r.header));
      muxer.start(std::move(scan));
    }
    // Each finished scan goes to the earliest pending index of its path: a path given at indexes 3
    // and 7 hands its first result to 3.
    muxer.step([&](AudioScan&& scan) {
      std::vector<size_t>& pending = by_path[scan.path];
      const size_t index = pending.front();
      pending.erase(pending.begin());
      if (pending.empty()) by_path.erase(scan.path);
      FileResult r;
      r.path = scan.path;
      r.header = std::move(headers[index]);
      headers.erase(index);
      r.audio = std::move(scan);
      finish(index, std::move(r));
    });
  }
  bar.finish();

  std::ostringstream summary;
  summary << files.size() << " files checked, " << with_problems << " with problems, "
          << seconds(total_seconds) << " s of audio";
  switch (output_) {
    case TEXT:
      out << summary.str() << "\n";
      break;
    case JSON: {
      nlohmann::json s;
      s["files"] = files.size();
      s["with_problems"] = with_problems;
      s["audio_seconds"] = total_seconds;
      // The file array is closed before the summary object, which completes the JSON document
      // opened before the loop.
      out << "\n],\"summary\":" << s.dump() << "}\n";
      break;
    }
    case CSV:
      // For CSV the summary goes to err, so stdout holds only CSV rows.
      err << "sonorel: " << summary.str() << "\n";
      break;
  }
  out.flush();
  // A folder that could not be opened also gives exit code 1, even when every file that was
  // checked is fine.
  return with_problems == 0 && walk_errors.empty() ? 0 : 1;
}

}  // namespace tool
}  // namespace sonorel
