// `sonorel decode` and `sonorel encode` on files from the field and hostile ones: exact copies of
// everything they do not convert, wider PCM, MPEG audio decoded honestly, peers reading what they
// write, safe temporary files and messages that name the right file. Every check of the output's
// layout uses the byte walker below, not the library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "ccxx/file.h"
#include "sample_format.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/riff/extensible_format_extension.h"
#include "sonorel/wave/wave_file.h"
#include "tool_test_support.h"

namespace {

using namespace tool_test;

// --- An independent RIFF writer and walker --------------------------------------------------

void put16(Bytes& b, unsigned v) {
  // Little-endian: low byte first; bits above 16 are dropped.
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(Bytes& b, unsigned long v) {
  // Little-endian over four bytes; bits above 32 are dropped.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A chunk with its real length and, after an odd body, a zero pad byte.
Bytes chunk(const std::string& type, const Bytes& body) {
  Bytes b = text(type);
  // The length field counts only the body, never the pad byte.
  put32(b, body.size());
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);
  return b;
}

// Block align is channels × (bits / 8) with integer division, and the byte rate is rate × align; 2
// channels of 16 bits at 44100 Hz give 4 and 176400. Any tag other than 1 gets a size field with
// ext's length and then ext, so a float fmt body is 18 bytes.
Bytes fmtBody(unsigned tag, unsigned channels, unsigned long rate, unsigned bits,
              const Bytes& ext = {}) {
  Bytes b;
  unsigned align = channels * (bits / 8);
  put16(b, tag);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * align);
  put16(b, align);
  put16(b, bits);
  if (tag != 1) {
    put16(b, ext.size());
    b.insert(b.end(), ext.begin(), ext.end());
  }
  return b;
}

// RIFF header, chunks, and bytes after the RIFF chunk that its length does not cover.
Bytes riff(const std::vector<Bytes>& pieces, const Bytes& after = {}) {
  Bytes body = text("WAVE");
  for (const Bytes& p : pieces) body.insert(body.end(), p.begin(), p.end());
  Bytes b = text("RIFF");
  // The RIFF length covers "WAVE" and the pieces, never the `after` bytes.
  put32(b, body.size());
  b.insert(b.end(), body.begin(), body.end());
  b.insert(b.end(), after.begin(), after.end());
  return b;
}

unsigned long le32(const Bytes& b, size_t at) {
  return static_cast<unsigned long>(b[at]) | static_cast<unsigned long>(b[at + 1]) << 8 |
         static_cast<unsigned long>(b[at + 2]) << 16 | static_cast<unsigned long>(b[at + 3]) << 24;
}

// Every stretch of a file, in order: the chunks of the RIFF container (exact length field, body,
// and whether a zero pad byte follows an odd body), runs of zero bytes where a header should be,
// and what follows the RIFF chunk.
struct Piece {
  // "zeros" pieces carry only their run length, and "after" pieces their length and bytes.
  std::string kind;  // "chunk", "zeros", "after"
  std::string type;
  unsigned long length = 0;
  Bytes body;
  bool padded = false;
  bool operator==(const Piece& o) const {
    return kind == o.kind && type == o.type && length == o.length && body == o.body &&
           padded == o.padded;
  }
};

// Walks a file without the library. The RIFF end is the smaller of the file size and 8 plus the
// RIFF length, so any bytes past the stated length become the single "after" piece.
std::vector<Piece> walk(const Bytes& b) {
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF")
    throw std::runtime_error("not RIFF");
  size_t end = std::min<size_t>(b.size(), 8 + le32(b, 4));
  std::vector<Piece> out;
  size_t at = 12;
  // A chunk needs a full 8-byte header. Fewer bytes left before the RIFF end fall into "after" as
  // well.
  while (at + 8 <= end) {
    // An all-zero 8-byte header starts a run that takes every zero byte up to the next non-zero
    // byte. fieldFile's 16 zeros followed by the "tail" header give a piece of length 16.
    if (std::all_of(b.begin() + at, b.begin() + at + 8, [](unsigned char c) { return c == 0; })) {
      size_t z = at;
      while (z < end && b[z] == 0) ++z;
      out.push_back({"zeros", "", static_cast<unsigned long>(z - at), {}, false});
      at = z;
      continue;
    }
    Piece p;
    p.kind = "chunk";
    p.type = std::string(b.begin() + at, b.begin() + at + 4);
    p.length = le32(b, at + 4);
    // A length reaching past the RIFF end is cut off at that end, and the piece keeps the stated
    // length with the shorter body.
    size_t body_end = std::min<size_t>(end, at + 8 + p.length);
    p.body.assign(b.begin() + at + 8, b.begin() + body_end);
    at = body_end;
    // Counts the pad byte only after an odd length and only when it is zero, so a missing pad
    // shows up as a difference between pieces.
    if (p.length % 2 && at < end && b[at] == 0) {
      p.padded = true;
      ++at;
    }
    out.push_back(p);
  }
  if (b.size() > at)
    out.push_back({"after", "", static_cast<unsigned long>(b.size() - at),
                   Bytes(b.begin() + at, b.end()), false});
  return out;
}

// Drops chunks of the given types; "zeros" and "after" pieces always stay.
std::vector<Piece> without(std::vector<Piece> pieces, const std::vector<std::string>& types) {
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                              [&](const Piece& p) {
                                return std::find(types.begin(), types.end(), p.type) !=
                                           types.end() &&
                                       p.kind == "chunk";
                              }),
               pieces.end());
  return pieces;
}

// The first chunk of that type, or nullptr when there is none.
const Piece* find(const std::vector<Piece>& pieces, const std::string& type) {
  for (const Piece& p : pieces)
    if (p.kind == "chunk" && p.type == type) return &p;
  return nullptr;
}

std::vector<std::string> filesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.get()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Interleaved 16-bit samples of amplitude 8000, with channel c shifted by c radians of phase. The
// mask gives put16 the two's-complement bits of negative values.
Bytes pcm16Sine(unsigned frames, unsigned channels, double hz, unsigned rate) {
  Bytes b;
  for (unsigned i = 0; i < frames; ++i)
    for (unsigned c = 0; c < channels; ++c)
      put16(b, static_cast<unsigned>(
                   static_cast<int>(8000 * std::sin(2 * M_PI * hz * i / rate + c)) & 0xFFFF));
  return b;
}

std::string write(const TempDir& dir, const std::string& name, const Bytes& bytes) {
  std::string p = dir.path(name);
  writeFile(p, bytes);
  return p;
}

// --- Exact copies -----------------------------------------------------------------------------

// A file with odd chunks of every kind on both sides of the audio, zero padding, a second data
// chunk and a LIST appended after the end of the RIFF chunk.
Bytes fieldFile(unsigned rate, unsigned channels) {
  Bytes bext(629, 'b');
  Bytes info = text("INFO");
  Bytes inam = chunk("INAM", text("Odd!!"));
  info.insert(info.end(), inam.begin(), inam.end());
  // After the RIFF chunk: 8 + 4 ("INFO") + 8 + 5 + 1 (INAM and its pad) = 26 bytes, the count in
  // the expected warning.
  Bytes trailing = chunk("LIST", info);
  return riff(
      {chunk("JUNK", {1, 2, 3}), chunk("bext", bext), chunk("fmt ", fmtBody(1, channels, rate, 16)),
       chunk("cart", Bytes(2049, 'c')), chunk("odd1", {7}),
       chunk("data", pcm16Sine(rate / 5, channels, 440, rate)), chunk("LIST", info),
       chunk("data", {9, 9, 9}), chunk("odd2", {1, 2, 3, 4, 5}), Bytes(16, 0), chunk("tail", {})},
      trailing);
}

TEST(ConversionTest, EveryStretchButTheAudioIsCopiedExactlyAndInPlace) {
  TempDir dir;
  const Bytes input = fieldFile(44100, 2);
  const std::string in = write(dir, "field.wav", input);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool fact;
  };
  const Case cases[] = {
      {"decode", {"decode", in, dir.path("out.wav")}, false},
      {"encode mp2", {"encode", in, dir.path("out.wav"), "--codec", "mp2"}, true},
      {"encode mp3", {"encode", in, dir.path("out.wav"), "--codec", "mp3"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = runTool(c.args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The only remark is about the bytes after the RIFF chunk, which are kept.
    EXPECT_EQ(r.err,
              "sonorel: " + in +
                  ": warning: copied the 26 bytes after the end of the RIFF chunk as they are\n");
    std::vector<Piece> got = walk(readFile(dir.path("out.wav")));
    std::vector<Piece> expected = walk(input);
    // Everything except the converted chunks must match, including the zero run, the after bytes
    // and every pad byte. The input has no fact chunk to remove.
    EXPECT_EQ(without(got, {"fmt ", "fact", "data"}), without(expected, {"fmt ", "data"}));
    // fmt, fact and the audio stand where fmt and the first data chunk stood.
    std::vector<std::string> order, expected_order;
    for (const Piece& p : got) order.push_back(p.kind == "chunk" ? p.type : p.kind);
    for (const Piece& p : expected) {
      expected_order.push_back(p.kind == "chunk" ? p.type : p.kind);
      if (p.type == "fmt " && c.fact) expected_order.push_back("fact");
    }
    EXPECT_EQ(order, expected_order);
    // The second data chunk is the original's, byte for byte.
    ASSERT_NE(find(got, "data"), nullptr);
    // Exactly one data chunk still holds the second data chunk's three bytes; the first data chunk
    // holds converted audio instead.
    EXPECT_EQ(std::count_if(got.begin(), got.end(),
                            [](const Piece& p) {
                              return p.type == "data" && p.body == Bytes{9, 9, 9};
                            }),
              1);
  }
  // Decoding 16-bit PCM changes nothing at all.
  ASSERT_EQ(runTool({"decode", in, dir.path("same.wav")}).exit_code, 0);
  EXPECT_EQ(readFile(dir.path("same.wav")), input);
}

TEST(ConversionTest, BoundedInputsConvertWithoutBlowingUp) {
  TempDir dir;
  // Zero bytes where chunk headers should be, over a megabyte, after the audio.
  Bytes zeros = riff({chunk("fmt ", fmtBody(1, 1, 8000, 16)),
                      chunk("data", pcm16Sine(800, 1, 440, 8000)), Bytes(1 << 20, 0)});
  // LIST chunks nested 10,000 deep are copied as one chunk, without descending into them.
  Bytes nested = chunk("INAM", text("x"));
  for (int i = 0; i < 10000; ++i) {
    Bytes body = text("INFO");
    body.insert(body.end(), nested.begin(), nested.end());
    nested = chunk("LIST", body);
  }
  Bytes deep = riff({chunk("fmt ", fmtBody(1, 1, 8000, 16)), nested,
                     chunk("data", pcm16Sine(800, 1, 440, 8000))});
  for (const auto& [name, bytes] :
       std::vector<std::pair<std::string, Bytes>>{{"zeros.wav", zeros}, {"deep.wav", deep}}) {
    SCOPED_TRACE(name);
    std::string in = write(dir, name, bytes);
    RunResult r = runTool({"decode", in, dir.path("out-" + name)});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // 16-bit PCM in, so the output must equal the input byte for byte.
    EXPECT_EQ(readFile(dir.path("out-" + name)), bytes);
  }
}

// --- Safe temporary files -----------------------------------------------------------------------

// Starts the tool with a known process id and lets `prepare` act before it runs.
int runToolAfter(const std::vector<std::string>& args, const std::function<void(pid_t)>& prepare) {
  int gate[2];
  if (pipe(gate) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(gate[1]);
    char c;
    // 126 marks a gate that closed without its byte, 127 an exec that failed.
    if (read(gate[0], &c, 1) != 1) _exit(126);
    std::vector<char*> argv{const_cast<char*>(SONOREL_CLI_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int devnull = ::open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    execv(SONOREL_CLI_PATH, argv.data());
    _exit(127);
  }
  close(gate[0]);
  prepare(pid);
  (void)!::write(gate[1], "x", 1);
  close(gate[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Symlinks to `victim` are planted under every name a temporary output could have had. The decode
// must succeed without writing through any of them, leaving the victim's content and mode as they
// were.
TEST(ConversionTest, PlantedLinksAreNeverFollowed) {
  TempDir dir;
  const std::string in = write(dir, "in.wav", fieldFile(8000, 1));
  const std::string victim = write(dir, "victim", text("precious"));
  chmod(victim.c_str(), 0600);
  const std::string out = dir.path("out.wav");
  int rc = runToolAfter({"decode", in, out}, [&](pid_t pid) {
    // Every name an output's temporary file has had: OUT.part<pid>, and this run's own pid.
    for (pid_t p : {pid, pid + 1, getpid()})
      ASSERT_EQ(symlink(victim.c_str(), (out + ".part" + std::to_string(p)).c_str()), 0);
  });
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(readFile(victim), text("precious"));
  struct stat st {};
  ASSERT_EQ(stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Same number of pieces as the input, so the output is a full copy and not something left in the
  // victim.
  EXPECT_EQ(walk(readFile(out)).size(), walk(readFile(in)).size());
  // The output has the permissions of a new file; no temporary file is left.
  ASSERT_EQ(lstat(out.c_str(), &st), 0);
  // umask can only be read by setting it, so it is set to 0 and then restored. With a mask of 022
  // the expected mode is 0644.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
  for (const std::string& name : filesIn(dir))
    EXPECT_EQ(name.find(".sonorel-"), std::string::npos) << name;
}

// Twenty temporary files must have distinct names, each the prefix plus six characters, each a
// regular file with mode 0600. A folder that does not exist makes creation throw IOException.
TEST(ConversionTest, TemporaryFilesAreNewExclusiveAndRecognisable) {
  TempDir dir;
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::unique_ptr<ccxx::File> f = ccxx::File::createTemporary(ccxx::String(dir.get().string()),
                                                                ccxx::String(".out.wav.sonorel-"),
                                                                ccxx::Permissions::USER_READ_WRITE);
    std::string name = fs::path(f->getPath().str()).filename().string();
    EXPECT_EQ(name.rfind(".out.wav.sonorel-", 0), 0u);
    EXPECT_EQ(name.size(), std::string(".out.wav.sonorel-").size() + 6);
    names.insert(name);
    struct stat st {};
    ASSERT_EQ(lstat(f->getPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_EQ(names.size(), 20u);
  EXPECT_THROW(ccxx::File::createTemporary(ccxx::String(dir.path("missing")), ccxx::String("x")),
               ccxx::IOException);
}

// --- Wider PCM ----------------------------------------------------------------------------------

TEST(ConversionTest, SampleFormatsAreNamedForPeople) {
  struct Case {
    const char* name;
    sonorel::tool::SampleFormat format;
    const char* text;
  };
  using SF = sonorel::tool::SampleFormat;
  // Builds a two-channel format. An extensible one gets tag 0xFFFE and keeps the real tag as
  // sample_tag; valid_bits always equals bits.
  auto make = [](SF::Kind kind, unsigned tag, unsigned bits, bool extensible = false,
                 unsigned mask = 0) {
    SF f;
    f.kind = kind;
    f.tag = extensible ? 0xFFFE : tag;
    f.sample_tag = tag;
    f.bits = f.valid_bits = static_cast<ccxx::uint16>(bits);
    f.extensible = extensible;
    f.channel_mask = mask;
    f.channels = 2;
    return f;
  };
  const Case cases[] = {
      {"16-bit", make(SF::PCM_INTEGER, 1, 16), "PCM 16-bit"},
      {"8-bit", make(SF::PCM_INTEGER, 1, 8), "PCM 8-bit unsigned"},
      {"float", make(SF::IEEE_FLOAT, 3, 32), "IEEE float 32-bit"},
      {"extensible", make(SF::PCM_INTEGER, 1, 24, true, 3),
       "extensible, PCM 24-bit, channel mask 0x3"},
      {"A-law", make(SF::OTHER, 6, 8), "format tag 0x6 (A-law)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.format.describe(), c.text) << c.name;
}

// Each width decodes to what sox makes of it (exactly for integers, within one step for float),
// with the input's duration.
TEST(ConversionTest, WiderPcmDecodesLikeSox) {
  if (!haveProgram("sox")) GTEST_SKIP() << "sox is not installed";
  TempDir dir;
  struct Case {
    const char* name;
    const char* sox_format;
    int tolerance;
  };
  const Case cases[] = {
      {"u8", "-c 1 -b 8 -e unsigned-integer", 0},
      {"s16", "-c 2 -b 16 -e signed-integer", 0},
      {"s24 extensible", "-c 2 -b 24 -e signed-integer", 0},
      {"s32", "-c 1 -b 32 -e signed-integer", 0},
      {"f32", "-c 2 -b 32 -e floating-point", 1},
      {"f64", "-c 1 -b 64 -e floating-point", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = dir.path(std::string(c.name) + ".wav");
    ASSERT_EQ(runShell(std::string("sox -n -r 8000 ") + c.sox_format + " '" + in +
                       "' synth 0.2 sine 300 sine 1234 gain -0.5"),
              0);
    RunResult r = runTool({"decode", in, dir.path("ours.wav")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // sox writes wide stereo as extensible with a channel mask, which plain PCM cannot carry.
    if (std::string(c.name) == "s24 extensible") {
      EXPECT_NE(r.err.find("warning: the channel mask 0x3 of the extensible format is not kept"),
                std::string::npos)
          << r.err;
    }
    ASSERT_EQ(runShell("sox -D '" + in + "' -b 16 -e signed-integer '" + dir.path("sox.wav") + "'"),
              0);
    std::vector<Piece> our_pieces = walk(readFile(dir.path("ours.wav")));
    std::vector<Piece> their_pieces = walk(readFile(dir.path("sox.wav")));
    const Piece* ours = find(our_pieces, "data");
    const Piece* theirs = find(their_pieces, "data");
    ASSERT_TRUE(ours && theirs);
    ASSERT_EQ(ours->body.size(), theirs->body.size());
    // The fourth character of the sox options is the channel count in "-c 1" or "-c 2".
    unsigned channels = c.sox_format[3] == '2' ? 2 : 1;
    // 1600 frames × channels × 2 bytes per sample.
    EXPECT_EQ(ours->body.size(), 1600u * channels * 2);  // 0.2 s at 8 kHz
    for (size_t i = 0; i + 1 < ours->body.size(); i += 2) {
      int a = static_cast<int16_t>(ours->body[i] | ours->body[i + 1] << 8);
      int b = static_cast<int16_t>(theirs->body[i] | theirs->body[i + 1] << 8);
      // The tolerance is 0 for integer inputs and 1 for float inputs.
      ASSERT_LE(std::abs(a - b), c.tolerance) << "at value " << i / 2;
    }
  }
}

TEST(ConversionTest, ExtremeSamplesRoundAndClip) {
  TempDir dir;
  struct Case {
    const char* name;
    Bytes fmt;
    Bytes data;
    std::vector<int> expected;
  };
  auto floats = [](std::vector<float> v) {
    Bytes b;
    for (float f : v) {
      uint32_t w;
      std::memcpy(&w, &f, 4);
      put32(b, w);
    }
    return b;
  };
  const Case cases[] = {
      {"u8 ends", fmtBody(1, 1, 8000, 8), {0, 128, 255}, {-32768, 0, 32512}},
      {"s24 rounds half up and clips",
       fmtBody(1, 1, 8000, 24),
       {0x80, 0, 0, 0x7F, 0, 0, 0xFF, 0xFF, 0x7F, 0, 0, 0x80, 0x80, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF},
       {1, 0, 32767, -32768, 0, -1}},
      {"s32 clips at the top",
       fmtBody(1, 1, 8000, 32),
       {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80},
       {32767, -32768}},
      {"float clips and drops NaN",
       fmtBody(3, 1, 8000, 32),
       floats({1.5f, -2.0f, 0.5f, std::nanf("")}),
       {32767, -32768, 16384, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = write(dir, "in.wav", riff({chunk("fmt ", c.fmt), chunk("data", c.data)}));
    RunResult r = runTool({"decode", in, dir.path("out.wav")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<Piece> pieces = walk(readFile(dir.path("out.wav")));
    const Piece* data = find(pieces, "data");
    ASSERT_NE(data, nullptr);
    std::vector<int> got;
    for (size_t i = 0; i + 1 < data->body.size(); i += 2)
      got.push_back(static_cast<int16_t>(data->body[i] | data->body[i + 1] << 8));
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ConversionTest, AudioThatCannotBeConvertedIsRefusedByName) {
  TempDir dir;
  sonorel::ExtensibleFormatExtension unknown;
  // 22 bytes of extensible extension with one repeated value in every position, so no sub-format
  // is recognised.
  Bytes odd_guid(22, 0x11);
  struct Case {
    const char* name;
    Bytes file;
    const char* reason;
  };
  const Case cases[] = {
      {"A-law", riff({chunk("fmt ", fmtBody(6, 1, 8000, 8)), chunk("data", Bytes(100, 1))}),
       "cannot convert audio stored as format tag 0x6 (A-law)"},
      {"12-bit PCM", riff({chunk("fmt ", fmtBody(1, 1, 8000, 12)), chunk("data", Bytes(100, 1))}),
       "cannot convert audio stored as PCM 12-bit"},
      {"unknown extensible",
       riff({chunk("fmt ", fmtBody(0xFFFE, 2, 8000, 16, odd_guid)), chunk("data", Bytes(100, 1))}),
       "cannot convert audio stored as extensible, an unknown sub-format"},
      {"no channels", riff({chunk("fmt ", fmtBody(1, 0, 8000, 16)), chunk("data", Bytes(100, 1))}),
       "cannot convert audio stored as PCM 16-bit"},
  };
  const std::string out = dir.path("out.wav");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = write(dir, "in.wav", c.file);
    // The existing output is refilled each time and must survive each refusal unchanged, with no
    // other file created.
    writeFile(out, text("keep"));
    RunResult r = runTool({"decode", in, out});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind("sonorel: " + in + ": " + c.reason, 0), 0u) << r.err;
    EXPECT_EQ(readFile(out), text("keep"));
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"in.wav", "out.wav"}));
  }
}

// --- MPEG audio in WAV
// ----------------------------------------------------------------------------

// An MPEG stream of the given format, made by the tool from a sine, and its bytes.
Bytes mpegStream(const TempDir& dir, unsigned rate, unsigned channels, double seconds,
                 const char* codec, const char* kbps) {
  std::string pcm = write(
      dir, "src.wav",
      riff({chunk("fmt ", fmtBody(1, channels, rate, 16)),
            chunk("data", pcm16Sine(static_cast<unsigned>(rate * seconds), channels, 440, rate))}));
  std::string enc = dir.path("enc.wav");
  RunResult r = runTool({"encode", pcm, enc, "--codec", codec, "--bitrate", kbps});
  if (r.exit_code != 0) throw std::runtime_error(r.err);
  return find(walk(readFile(enc)), "data")->body;
}

// A WAV whose fmt claims 44.1 kHz stereo Layer II, around any bytes.
Bytes mpegWav(const Bytes& stream) {
  Bytes ext;
  put16(ext, 2);
  put32(ext, 192000);
  put16(ext, 1);
  put16(ext, 0);
  put16(ext, 1);
  put16(ext, 16);
  put32(ext, 0);
  put32(ext, 0);
  Bytes fmt = fmtBody(80, 2, 44100, 16, ext);
  return riff({chunk("fmt ", fmt), chunk("data", stream)});
}

// Takes the channel count from the low byte of the fmt channels field and counts frames of 16-bit
// samples: data bytes / (2 × channels).
unsigned long dataFrames(const std::string& path, unsigned* rate = nullptr,
                         unsigned* channels = nullptr) {
  std::vector<Piece> pieces = walk(readFile(path));
  const Piece* fmt = find(pieces, "fmt ");
  const Piece* data = find(pieces, "data");
  unsigned ch = fmt->body[2];
  if (rate) *rate = le32(fmt->body, 4);
  if (channels) *channels = ch;
  return data->body.size() / (2 * ch);
}

// The stream is 32 kHz mono under an fmt that claims 44.1 kHz stereo, and the output must follow
// the stream.
TEST(ConversionTest, MpegAudioDecodesWithTheStreamsOwnFormat) {
  TempDir dir;
  std::string in =
      write(dir, "mislabelled.wav", mpegWav(mpegStream(dir, 32000, 1, 1.0, "mp2", "64")));
  RunResult r = runTool({"decode", in, dir.path("out.wav")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  unsigned rate = 0, channels = 0;
  unsigned long frames = dataFrames(dir.path("out.wav"), &rate, &channels);
  EXPECT_EQ(rate, 32000u);
  EXPECT_EQ(channels, 1u);
  EXPECT_NEAR(static_cast<double>(frames) / rate, 1.0, 0.08);
}

TEST(ConversionTest, CorruptMpegDataIsSkippedAndReported) {
  TempDir dir;
  // 10 s at 192 kbps is about 240,000 bytes of stream. The fixed seed makes the 1000 overwritten
  // bytes in the middle the same on every run.
  Bytes stream = mpegStream(dir, 44100, 2, 10.0, "mp2", "192");
  std::mt19937 random(7);
  size_t middle = stream.size() / 2;
  for (size_t i = 0; i < 1000; ++i) stream[middle + i] = static_cast<unsigned char>(random());
  std::string in = write(dir, "corrupt.wav", mpegWav(stream));
  RunResult r = runTool({"decode", in, dir.path("out.wav")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("warning: skipped "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" bytes of undecodable MPEG data at byte "), std::string::npos) << r.err;
  unsigned rate = 0;
  double seconds = static_cast<double>(dataFrames(dir.path("out.wav"), &rate)) / 44100;
  // Only the frames the corrupt bytes touched are lost.
  EXPECT_GT(seconds, 9.8);
  EXPECT_LT(seconds, 10.1);
}

TEST(ConversionTest, MpegDataThatCannotBeDecodedFails) {
  TempDir dir;
  Bytes noise(200 * 1024);
  std::mt19937 random(11);
  for (unsigned char& b : noise) b = static_cast<unsigned char>(random());
  Bytes first = mpegStream(dir, 44100, 2, 1.0, "mp2", "192");
  Bytes second = mpegStream(dir, 32000, 1, 1.0, "mp2", "64");
  // The 44.1 kHz stereo stream runs straight into the 32 kHz mono one.
  Bytes changing = first;
  changing.insert(changing.end(), second.begin(), second.end());
  struct Case {
    const char* name;
    Bytes stream;
    std::string reason;
  };
  // 12 bytes of RIFF header, 8 of fmt header, 40 of fmt body and 8 of data header put the stream
  // at byte 68 of the file.
  const size_t data_start = 12 + 8 + 40 + 8;
  const Case cases[] = {
      {"random bytes", noise, "no decodable MPEG audio"},
      {"format change", changing,
       "the MPEG stream changes from 44100 Hz stereo to 32000 Hz mono at byte " +
           std::to_string(data_start + first.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = write(dir, "in.wav", mpegWav(c.stream));
    RunResult r = runTool({"decode", in, dir.path("out.wav")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "sonorel: " + in + ": " + c.reason + "\n");
    // A failed decode leaves no output file at all.
    EXPECT_FALSE(fs::exists(dir.path("out.wav")));
  }
}

// --- What encode writes, read by peers ---------------------------------------------------------

TEST(ConversionTest, EncodedFilesDescribeTheirStreamForPeers) {
  // 441000 frames of stereo at 44100 Hz is 10 s.
  TempDir dir;
  std::string in = write(dir, "in.wav",
                         riff({chunk("fmt ", fmtBody(1, 2, 44100, 16)),
                               chunk("data", pcm16Sine(441000, 2, 440, 44100))}));
  struct Case {
    const char* codec;
    unsigned kbps;
    unsigned tag;
    double frame_seconds;
  };
  // The duration tolerance is one frame of 1152 samples, about 26 ms at 44.1 kHz.
  const Case cases[] = {{"mp2", 192, 80, 1152.0 / 44100}, {"mp3", 128, 85, 1152.0 / 44100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec);
    std::string out = dir.path(std::string(c.codec) + ".wav");
    RunResult r =
        runTool({"encode", in, out, "--codec", c.codec, "--bitrate", std::to_string(c.kbps)});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<Piece> pieces = walk(readFile(out));
    const Piece* fmt = find(pieces, "fmt ");
    const Piece* fact = find(pieces, "fact");
    ASSERT_TRUE(fmt && fact);
    EXPECT_EQ(fmt->body[0] | fmt->body[1] << 8, static_cast<int>(c.tag));
    // 192 kbps gives 24000 bytes a second, and 128 kbps gives 16000.
    EXPECT_EQ(le32(fmt->body, 8), c.kbps * 1000 / 8);  // average bytes per second of the stream
    // fact holds the input's 441000 frames.
    EXPECT_EQ(le32(fact->body, 0), 441000u);
    if (c.tag == 80) {
      // For tag 80 the fields after the 2-byte size at offset 16 begin at offset 18.
      EXPECT_EQ(fmt->body[18], 2);                    // layer II
      EXPECT_EQ(le32(fmt->body, 20), c.kbps * 1000);  // bit rate
    } else {
      EXPECT_EQ(fmt->body[18] | fmt->body[19] << 8, 1);    // MPEG identifier
      // 144 × 128000 / 44100 ≈ 417.96, so the block size is 417.
      EXPECT_EQ(fmt->body[24] | fmt->body[25] << 8, 417);  // block size
      EXPECT_EQ(fmt->body[26] | fmt->body[27] << 8, 1);    // frames per block
    }
    // ffprobe is used only when installed, and libsndfile only when it can open the file. Each
    // must then find about 10 s.
    if (haveProgram("ffprobe")) {
      ASSERT_EQ(runShell("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + out +
                         "' > '" + dir.path("duration") + "'"),
                0);
      std::ifstream duration(dir.path("duration"));
      double seconds = 0;
      duration >> seconds;
      EXPECT_NEAR(seconds, 10.0, c.frame_seconds) << "ffprobe";
    }
    SF_INFO info{};
    SNDFILE* sf = sf_open(out.c_str(), SFM_READ, &info);
    if (sf != nullptr) {
      EXPECT_NEAR(static_cast<double>(info.frames) / info.samplerate, 10.0, c.frame_seconds)
          << "libsndfile";
      sf_close(sf);
    }
  }
}

// --- Messages ------------------------------------------------------------------------------------

TEST(ConversionTest, MessagesNameTheFileAndTheValidChoices) {
  TempDir dir;
  std::string stereo = write(dir, "stereo.wav",
                             riff({chunk("fmt ", fmtBody(1, 2, 48000, 16)),
                                   chunk("data", pcm16Sine(4800, 2, 440, 48000))}));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string err_start;
  };
  const std::string missing_out = dir.path("no-such-folder/out.wav");
  const Case cases[] = {
      {"output folder missing",
       {"decode", stereo, missing_out},
       1,
       "sonorel: " + missing_out + ": cannot create a temporary file"},
      {"rate of no layer",
       {"encode", stereo, dir.path("o.wav"), "--codec", "mp3", "--bitrate", "100"},
       2,
       "sonorel: --bitrate 100 is not a bit rate of MPEG-1 Layer III; valid rates: 32, 40, 48, 56, "
       "64, 80, 96, 112, 128, 160, 192, 224, 256, 320\n"},
      {"rate not for stereo",
       {"encode", stereo, dir.path("o.wav"), "--codec", "mp2", "--bitrate", "32"},
       2,
       "sonorel: " + stereo +
           ": --bitrate 32 is not possible for stereo MPEG-1 Layer II; valid rates: 64, 96, 112, "
           "128, 160, 192, 224, 256, 320, 384\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = runTool(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
    // No case may leave o.wav behind.
    EXPECT_FALSE(fs::exists(dir.path("o.wav")));
  }
  // The codec libraries say nothing of their own, at the highest rates either.
  RunResult r =
      runTool({"encode", stereo, dir.path("o.wav"), "--codec", "mp2", "--bitrate", "384"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace

namespace {

// libsndfile reads what decode writes from every width, and what save() writes after a change,
// with the values we meant.
TEST(ConversionTest, PeersReadDecodedAndSavedFiles) {
  TempDir dir;
  struct Case {
    const char* name;
    Bytes fmt;
    unsigned bytes_per_frame;
  };
  // 1000 frames of zeros: 6 bytes a frame for 24-bit stereo and 4 for float mono.
  const Case cases[] = {{"s24 stereo", fmtBody(1, 2, 48000, 24), 6},
                        {"float mono", fmtBody(3, 1, 32000, 32), 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The channel count is byte 2 of the fmt body and the rate the four bytes at offset 4.
    unsigned channels = c.fmt[2];
    unsigned long rate = le32(c.fmt, 4);
    std::string in =
        write(dir, "in.wav",
              riff({chunk("fmt ", c.fmt), chunk("data", Bytes(c.bytes_per_frame * 1000, 0))}));
    ASSERT_EQ(runTool({"decode", in, dir.path("out.wav")}).exit_code, 0);
    SF_INFO info{};
    SNDFILE* sf = sf_open(dir.path("out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, 1000);
    EXPECT_EQ(static_cast<unsigned>(info.channels), channels);
    EXPECT_EQ(static_cast<unsigned long>(info.samplerate), rate);
    // Whatever the input width, libsndfile sees 16-bit PCM.
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    sf_close(sf);
  }
  // A cart retitled through the whole-file API, then read by libsndfile.
  std::string station = dir.path("station.wav");
  // Works on a copy, so the example file itself is never rewritten.
  writeFile(station, readFile(example("station_id.wav")));
  sonorel::WaveFile wave = sonorel::WaveFile::read(ccxx::String(station));
  ASSERT_FALSE(wave.find<sonorel::CartChunk>().isNull());
  wave.find<sonorel::CartChunk>()->setTitle(ccxx::String("Retitled"));
  wave.save(ccxx::String(station));
  SF_INFO info{};
  SNDFILE* sf = sf_open(station.c_str(), SFM_READ, &info);
  ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
  SF_CART_INFO cart{};
  ASSERT_EQ(sf_command(sf, SFC_GET_CART_INFO, &cart, sizeof cart), SF_TRUE);
  EXPECT_EQ(std::string(cart.title), "Retitled");
  // The artist already in the example must survive the retitling.
  EXPECT_EQ(std::string(cart.artist), "Sonorel FM");
  // getDataLength is in bytes: divided by 2 bytes per sample and by the channel count, it gives
  // the frame count libsndfile reports.
  EXPECT_EQ(info.frames, static_cast<sf_count_t>(wave.getDataLength() / 2 / info.channels));
  sf_close(sf);
}

}  // namespace
