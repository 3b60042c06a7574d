// flt-host: opens and saves a WAV file through ondrel_flt as the editor does.
//   flt-host [--stay-loaded] open FILE
//   flt-host [--stay-loaded] save IN OUTDIR [--set cart.FIELD=VALUE]...
//   flt-host check FILE WORKDIR
// The plug-in is loaded from the program's folder. --stay-loaded ends the process with the
// plug-in still loaded instead of unloading it first. check saves FILE into WORKDIR with the
// cart's category and cut set to MUS and 1234 (in a new folder run-N), opens the saved file
// (MUS1234.wav) again and compares what the host sees; it exits 1 on any difference.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "cart_record.h"
#include "filter_host.h"
#include "scot_record.h"

namespace fs = std::filesystem;
using flt_host::CartRecord;
using flt_host::FilterHost;
using flt_host::OpenedFile;
using flt_host::ScotRecord;
using flt_host::SpecialData;

namespace {

#ifdef _WIN32
const char* const PLUGIN_FILE = "ondrel_flt.dll";
#else
const char* const PLUGIN_FILE = "ondrel_flt.so";
#endif
constexpr std::size_t SAVE_BLOCK_BYTES = 4096;
const char* const CART_FIELD_PREFIX = "cart.";
const char* const CHECK_CATEGORY = "MUS";
const char* const CHECK_CUT = "1234";

fs::path programFolder() {
#ifdef _WIN32
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, buffer, sizeof buffer / sizeof buffer[0]);
  return fs::path(std::wstring(buffer, n)).parent_path();
#else
  return fs::read_symlink("/proc/self/exe").parent_path();
#endif
}

int usage() {
  std::cerr << "usage: flt-host [--stay-loaded] open FILE\n"
               "       flt-host [--stay-loaded] save IN OUTDIR [--set cart.FIELD=VALUE]...\n"
               "       flt-host check FILE WORKDIR\n"
               "cart fields: title artist cut category outcue user startdate enddate\n";
  return 2;
}

void print(const OpenedFile& file) {
  std::cout << "format: " << file.rate << " Hz, " << file.bits << " bits, " << file.channels
            << " channels\n";
  std::cout << "data bytes: " << file.fileSize << "\n";
  for (const SpecialData& record : file.records) {
    std::cout << "special data '" << record.type << "', " << record.body.size() << " bytes\n";
    if (record.type == "cart") std::cout << CartRecord(record.body).describe();
    if (record.type == "scot") std::cout << ScotRecord(record.body).describe();
  }
  unsigned frame = file.channels * ((file.bits + 7u) / 8u);
  std::cout << "samples: " << (frame == 0 ? 0 : file.samples.size() / frame) << "\n";
}

std::set<fs::path> wavFiles(const fs::path& folder) {
  std::set<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files.insert(entry.path());
  return files;
}

// Saves what was opened from in into outdir under in's name; returns the file the plug-in left.
fs::path saveInto(const FilterHost& host, const OpenedFile& opened, const fs::path& in,
                  const fs::path& outdir, const std::vector<SpecialData>& records) {
  std::set<fs::path> before = wavFiles(outdir);
  fs::path target = outdir / in.filename();
  host.save(target.u8string(), opened.rate, opened.bits, opened.channels, records, opened.samples,
            SAVE_BLOCK_BYTES);
  for (const fs::path& p : wavFiles(outdir))
    if (!before.count(p)) return p;
  return target;
}

const SpecialData* findRecord(const OpenedFile& file, const std::string& type) {
  for (const SpecialData& record : file.records)
    if (record.type == type) return &record;
  return nullptr;
}

int check(const FilterHost& host, const fs::path& in, const fs::path& workdir) {
  int failures = 0;
  auto expect = [&failures](bool ok, const std::string& what) {
    if (!ok) {
      std::cerr << "check failed: " << what << "\n";
      ++failures;
    }
  };
  // A new folder per run, so that an earlier run's MUS1234.wav never stands in the way.
  fs::path folder;
  for (unsigned run = 1; folder.empty() || fs::exists(folder); ++run)
    folder = workdir / ("run-" + std::to_string(run));
  fs::create_directories(folder);
  OpenedFile first = host.open(in.u8string());
  // The editor's user gives the cart a category and cut: the saved file is named after them.
  std::vector<SpecialData> records = first.records;
  for (SpecialData& record : records) {
    if (record.type != "cart") continue;
    CartRecord cart(record.body);
    cart.set("category", CHECK_CATEGORY);
    cart.set("cut", CHECK_CUT);
    record.body = cart.body();
  }
  fs::path saved = saveInto(host, first, in, folder, records);
  std::cout << "saved as " << saved.filename().u8string() << "\n";
  expect(saved.filename() == fs::u8path(std::string(CHECK_CATEGORY) + CHECK_CUT + ".wav"),
         "file name from category and cut");
  OpenedFile second = host.open(saved.u8string());
  expect(
      second.rate == first.rate && second.bits == first.bits && second.channels == first.channels,
      "format");
  expect(second.samples == first.samples, "samples");
  const SpecialData* a = findRecord(first, "cart");
  const SpecialData* b = findRecord(second, "cart");
  expect(a != nullptr && b != nullptr, "cart records");
  if (a != nullptr && b != nullptr) {
    CartRecord x(a->body), y(b->body);
    expect(x.title() == y.title(), "title");
    expect(x.artist() == y.artist(), "artist");
    expect(y.cut() == CHECK_CUT, "cut");
    expect(y.category() == CHECK_CATEGORY, "category");
    expect(x.outCue() == y.outCue(), "out cue");
    expect(x.userDefinedText() == y.userDefinedText(), "user defined text");
    expect(x.startDate() == y.startDate() && x.endDate() == y.endDate(), "air dates");
    for (std::size_t i = 0; i < CartRecord::TIMERS; ++i) {
      CartRecord::Timer s = x.timer(i), t = y.timer(i);
      long long delta = static_cast<long long>(s.value) - static_cast<long long>(t.value);
      // Timers travel as ms in the scot: one ms is at most rate/1000 samples.
      long long tolerance = first.rate / 1000 + 1;
      expect(s.label == t.label && (s.label.empty() || (delta <= tolerance && -delta <= tolerance)),
             "timer " + std::to_string(i));
    }
  }
  fs::path log = programFolder() / "ondrel.log";
  expect(fs::exists(log), "log file " + log.u8string());
  if (failures == 0) std::cout << "round trip ok\n";
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool stay_loaded = false;
  if (!args.empty() && args[0] == "--stay-loaded") {
    stay_loaded = true;
    args.erase(args.begin());
  }
  if (args.empty()) return usage();
  try {
    auto* host = new FilterHost((programFolder() / PLUGIN_FILE).u8string());
    int rc = 0;
    const std::string& command = args[0];
    if (command == "open" && args.size() == 2) {
      print(host->open(args[1]));
    } else if (command == "save" && args.size() >= 3) {
      OpenedFile opened = host->open(args[1]);
      std::vector<SpecialData> records = opened.records;
      for (std::size_t i = 3; i < args.size(); ++i) {
        std::string edit = i + 1 < args.size() && args[i] == "--set" ? args[++i] : args[i];
        std::size_t eq = edit.find('=');
        bool edited = false;
        if (eq != std::string::npos && edit.compare(0, 5, CART_FIELD_PREFIX) == 0) {
          for (SpecialData& record : records) {
            if (record.type != "cart") continue;
            CartRecord cart(record.body);
            edited = cart.set(edit.substr(5, eq - 5), edit.substr(eq + 1));
            record.body = cart.body();
          }
        }
        if (!edited) {
          std::cerr << "flt-host: cannot apply " << edit << "\n";
          delete host;
          return 2;
        }
      }
      fs::path saved = saveInto(*host, opened, fs::u8path(args[1]), fs::u8path(args[2]), records);
      std::cout << "saved as " << saved.u8string() << "\n";
    } else if (command == "check" && args.size() == 3) {
      rc = check(*host, fs::u8path(args[1]), fs::u8path(args[2]));
    } else {
      delete host;
      return usage();
    }
    std::cout.flush();
    if (stay_loaded) std::exit(rc);  // the plug-in sees the process end
    delete host;
    return rc;
  } catch (const std::exception& e) {
    std::cerr << "flt-host: " << e.what() << "\n";
    return 1;
  }
}
