/*
 * Checks File, FileName, Process and asynchronous file transfers against real files in a temporary
 * folder. A File is created from a path and opened later with a direction and an open mode, where
 * the mode decides what happens to a missing or existing file. After opening, it reads, writes and
 * seeks synchronously at one position. Asynchronous reads and writes take an explicit offset and
 * an AsyncIOTask that reports completion and the byte count. The mechanism behind them is a
 * process-wide setting, and the asynchronous tests run once for each mechanism through a
 * parameterised fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <vector>

#include "ccxx/file.h"
#include "ccxx/file_name.h"
#include "ccxx/process.h"
#include "support/temp_folder.h"

using namespace ccxx;
using test_support::TempFolder;

namespace {

// Each byte is a fixed function of its position, so a read from the wrong offset compares unequal.
std::vector<uint8> pattern(size_t n) {
  std::vector<uint8> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8>(i * 7 + i / 251);
  return v;
}

void writeFile(const std::string& path, const std::vector<uint8>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(File, SynchronousReadWriteSeekAndSize) {
  TempFolder dir;
  String path(dir.file("a.bin"));
  File f(path);
  EXPECT_FALSE(f.isOpen());
  f.open(IO_READ_WRITE, FO_CREATE, Permissions::USER_READ_WRITE);
  EXPECT_TRUE(f.isReadable());
  EXPECT_TRUE(f.isWritable());
  std::vector<uint8> data = pattern(1000);
  EXPECT_EQ(f.write(data.data(), data.size()), 1000u);
  EXPECT_EQ(f.getSize(), 1000);
  EXPECT_EQ(f.seek(10), 10);
  uint8 buf[5];
  f.readFully(buf, 5);
  EXPECT_EQ(std::vector<uint8>(buf, buf + 5),
            std::vector<uint8>(data.begin() + 10, data.begin() + 15));
  // Three bytes before the end of 1000 is 997, so a read of five returns only the three left, and
  // the next read returns 0.
  EXPECT_EQ(f.seek(-3, SEEK_FROM_END), 997);
  EXPECT_EQ(f.read(buf, 5), 3u);
  EXPECT_EQ(f.read(buf, 5), 0u);
  f.seek(998);
  // From 998 only two bytes remain, so readFully, which needs all five, throws EOFException
  // instead of returning short.
  EXPECT_THROW(f.readFully(buf, 5), EOFException);
  // Closing one direction leaves the other open: the file stays open until the write side is
  // closed as well.
  f.close(IO_READ);
  EXPECT_TRUE(f.isOpen());
  EXPECT_FALSE(f.isReadable());
  EXPECT_THROW(f.read(buf, 1), IOException);
  f.close(IO_WRITE);
  EXPECT_FALSE(f.isOpen());
  EXPECT_EQ(readFile(path.str()), data);
}

TEST(File, OpenModes) {
  TempFolder dir;
  String path(dir.file("m.bin"));
  // Each case sets up the file as present with four bytes or as absent, then opens it with one
  // direction and one mode. It checks whether the open succeeded and what size the file has
  // afterwards.
  struct Case {
    const char* name;
    bool exists;
    IOMode io;
    FileOpenMode mode;
    bool opens;
    int64 size_after;  // -1: file absent
  } cases[] = {
      {"open missing", false, IO_READ, FO_OPEN, false, -1},
      {"open existing", true, IO_READ, FO_OPEN, true, 4},
      {"create new", false, IO_WRITE, FO_CREATE, true, 0},
      {"create over existing", true, IO_WRITE, FO_CREATE, false, 4},
      {"open or create missing", false, IO_WRITE, FO_OPEN_OR_CREATE, true, 0},
      {"open or create existing", true, IO_WRITE, FO_OPEN_OR_CREATE, true, 4},
      {"truncate existing", true, IO_WRITE, FO_TRUNCATE, true, 0},
      {"truncate missing", false, IO_WRITE, FO_TRUNCATE, false, -1},
      {"create or truncate existing", true, IO_WRITE, FO_CREATE_OR_TRUNCATE, true, 0},
      {"reading never truncates", true, IO_READ, FO_CREATE_OR_TRUNCATE, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one path, so whatever the previous case left is removed first.
    if (File::exists(path)) File::remove(path);
    if (c.exists) writeFile(path.str(), {1, 2, 3, 4});
    File f(path);
    if (c.opens) {
      EXPECT_NO_THROW(f.open(c.io, c.mode));
    } else {
      try {
        f.open(c.io, c.mode);
        ADD_FAILURE() << "opened";
      } catch (const IOException& e) {
        // The message must contain the path of the file that could not be opened.
        EXPECT_NE(std::string(e.what()).find(path.str()), std::string::npos) << e.what();
      }
    }
    // close is called whether or not open succeeded, so it has to accept a File that never opened.
    f.close();
    // FO_CREATE on an existing file fails and leaves its four bytes, and FO_TRUNCATE on a missing
    // file fails without creating one.
    EXPECT_EQ(File::exists(path) ? File(path).getSize() : -1, c.size_after);
  }
}

TEST(File, RenameAndErrors) {
  TempFolder dir;
  String a(dir.file("a.wav")), b(dir.file("b.wav"));
  writeFile(a.str(), {9, 9});
  File::rename(a, b);
  EXPECT_FALSE(File::exists(a));
  EXPECT_EQ(File(b).getSize(), 2);
  // After the first rename, a is gone, so renaming it again and asking for its size both fail.
  EXPECT_THROW(File::rename(a, b), IOException);
  EXPECT_THROW(File(a).getSize(), IOException);
  File closed(b);
  uint8 byte;
  // A File that was never opened refuses reads and seeks with IOException.
  EXPECT_THROW(closed.read(&byte, 1), IOException);
  EXPECT_THROW(closed.seek(0), IOException);
}

TEST(FileName, PartsAndReplacement) {
  // The extension is whatever follows the last dot of the name, so x.y.z splits into x.y and z,
  // and .hidden has no extension. A path without a separator has an empty directory, and a root
  // separator is kept as "/". Backslash separators split the same way.
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
    const char* renamed;  // after setFileName("POP0123") and setExtension("wav")
  } cases[] = {
      {"/music/in/old take.WAV", "/music/in", "old take", "WAV", "/music/in/POP0123.wav"},
      {"C:\\Audio\\x.y.z", "C:\\Audio", "x.y", "z", "C:\\Audio\\POP0123.wav"},
      {"plain", "", "plain", "", "POP0123.wav"},
      {"/root.txt", "/", "root", "txt", "/POP0123.wav"},
      {"dir/.hidden", "dir", ".hidden", "", "dir/POP0123.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileName fn{String(c.path)};
    EXPECT_EQ(fn.getDirectory().str(), c.dir);
    EXPECT_EQ(fn.getFileName(), c.name);
    EXPECT_EQ(fn.getExtension(), c.ext);
    EXPECT_EQ(fn.toString(), c.path);
    fn.setFileName("POP0123");
    fn.setExtension("wav");
    // Replacing the name and extension keeps the directory and its separator, and puts a single
    // dot between the new parts.
    EXPECT_EQ(fn.toString(), c.renamed);
  }
  FileName dotted(String("d/a.wav"));
  dotted.setFileName("AB.12");
  // A leading dot on the new extension is not doubled, and dots inside the new name are kept.
  dotted.setExtension(".wav");
  EXPECT_EQ(dotted.toString(), "d/AB.12.wav");
}

TEST(Process, ExecutableDirHoldsTheTestProgram) {
  String dir = Process::getExecutableDir();
  EXPECT_FALSE(dir.isNullOrEmpty());
  FileName exe(Process::getExecutablePath());
  // The directory reported on its own must equal the directory part of the full executable path.
  EXPECT_EQ(exe.getDirectory(), dir);
  EXPECT_TRUE(File::exists(Process::getExecutablePath()));
}

// Asynchronous transfers, once per mechanism.
class AsyncFile : public ::testing::TestWithParam<AsyncIOTask::Mechanism> {
 protected:
  // The mechanism is process-wide, so it is set before any transfer starts, and TearDown puts AUTO
  // back for the tests that follow.
  void SetUp() override { AsyncIOTask::setMechanism(GetParam()); }
  void TearDown() override { AsyncIOTask::setMechanism(AsyncIOTask::MECHANISM_AUTO); }

  // getBytesTransferred is asked only after isCompleted has turned true.
  static size_t waitFor(AsyncIOTask& task) {
    // Polling never blocks; spin until the transfer completes.
    while (!task.isCompleted()) {
    }
    return task.getBytesTransferred();
  }
  TempFolder dir_;
};

TEST_P(AsyncFile, ReadsAtOffsetsIncludingTheEnd) {
  String path(dir_.file("r.bin"));
  std::vector<uint8> data = pattern(100000);
  writeFile(path.str(), data);
  File f(path);
  f.open(IO_READ, FO_OPEN);
  AsyncIOTask task;
  // A new task with nothing started counts as completed.
  EXPECT_TRUE(task.isCompleted());  // nothing started yet
  // Reads that run past the end come back short: 99000 plus 4096 passes 100000, so only 1000 bytes
  // arrive, and at 99999 only the last byte does.
  struct Case {
    int64 offset;
    size_t count;
    size_t expected;
  } cases[] = {{0, 4096, 4096}, {99000, 4096, 1000}, {12345, 1, 1}, {99999, 10, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    // The buffer is filled with EE first, and only the bytes expected are compared against the
    // file.
    std::vector<uint8> buf(c.count, 0xEE);
    f.read(buf.data(), c.count, c.offset, task);
    EXPECT_EQ(waitFor(task), c.expected);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + static_cast<long>(c.expected),
                           data.begin() + c.offset));
  }
  // At and beyond the end of the file, and far beyond 32 bits: end of file.
  for (int64 offset : {int64(100000), int64(100001), int64(5000000000LL)}) {
    // 5000000000 is above 2^32 (4294967296). A read starting at or past the end still completes,
    // but getBytesTransferred then throws EOFException.
    uint8 b[16];
    f.read(b, sizeof(b), offset, task);
    while (!task.isCompleted()) {
    }
    EXPECT_THROW(task.getBytesTransferred(), EOFException) << offset;
  }
  // The synchronous position is untouched by asynchronous reads.
  EXPECT_EQ(f.tell(), 0);
}

TEST_P(AsyncFile, WritesAtOffsetsAndReportsFailures) {
  String path(dir_.file("w.bin"));
  File f(path);
  f.open(IO_READ_WRITE, FO_CREATE_OR_TRUNCATE, Permissions::USER_READ_WRITE);
  std::vector<uint8> a = pattern(3000), b(500, 0x55);
  AsyncIOTask t1, t2;
  // Two writes are in flight at once on separate tasks, and they are waited for in the opposite
  // order from the one they started in.
  f.write(a.data(), a.size(), 0, t1);
  f.write(b.data(), b.size(), 5000000000LL, t2);  // beyond 4 GiB: a sparse file
  t2.waitForCompletion();
  EXPECT_EQ(t2.getBytesTransferred(), 500u);
  EXPECT_EQ(waitFor(t1), 3000u);
  // The far write extends the file to 5000000000 + 500 = 5000000500 bytes.
  EXPECT_EQ(f.getSize(), 5000000500LL);
  std::vector<uint8> back(3000);
  // A task whose transfer has completed is reused for the next transfer.
  f.read(back.data(), back.size(), 0, t1);
  EXPECT_EQ(waitFor(t1), 3000u);
  EXPECT_EQ(back, a);
  // Shrinking the file back to 3000 bytes drops the far region before the remaining checks.
  f.setSize(3000);

  // A negative offset cannot be started.
  EXPECT_THROW(f.write(b.data(), b.size(), -1, t1), IOException);
#if !defined(_WIN32)
  // A transfer the system refuses (a directory cannot be read) fails with IOException, not EOF.
  // Windows refuses to open a directory at all, so there the case cannot be set up.
  File d(String(dir_.path()));
  // The directory opens for reading here; the refusal has to come from the transfer itself.
  d.open(IO_READ, FO_OPEN);
  uint8 buf[8];
  bool failed = false;
  try {
    d.read(buf, sizeof(buf), 0, t1);
    t1.waitForCompletion();
    // The error may surface when the read starts or when its result is asked for, but either way
    // it must be an IOException and not an EOFException.
    t1.getBytesTransferred();
  } catch (const EOFException&) {
    ADD_FAILURE() << "a failed read is not an end of file";
  } catch (const IOException& e) {
    failed = true;
    EXPECT_NE(std::string(e.what()).find("directory"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(failed);
#endif
  // Transfers need the matching direction.
  File ro(path);
  ro.open(IO_READ, FO_OPEN);
  // A file opened only for reading rejects an asynchronous write when it starts.
  EXPECT_THROW(ro.write(b.data(), 1, 0, t1), IOException);
}

TEST_P(AsyncFile, ManyTransfersInFlightAndTaskDestroyedWhilePending) {
  String path(dir_.file("many.bin"));
  std::vector<uint8> data = pattern(64 * 1024);
  writeFile(path.str(), data);
  File f(path);
  f.open(IO_READ, FO_OPEN);
  // 32 chunks of 2048 bytes cover the 64 KiB file exactly, with task i reading at offset i * 2048.
  constexpr size_t N = 32, CHUNK = 2048;
  std::vector<std::vector<uint8>> bufs(N, std::vector<uint8>(CHUNK));
  {
    // Because each task is held by pointer, it keeps its address while the vector grows and later
    // tasks are added.
    std::vector<std::unique_ptr<AsyncIOTask>> tasks;
    for (size_t i = 0; i < N; ++i) {
      tasks.emplace_back(new AsyncIOTask());
      f.read(bufs[i].data(), CHUNK, static_cast<int64>(i * CHUNK), *tasks[i]);
    }
    // Completed in any order; poll them all round.
    size_t done = 0;
    std::vector<bool> seen(N);
    // The loop ends only once every task has been seen completed, and seen keeps a task from being
    // counted twice.
    while (done < N) {
      for (size_t i = 0; i < N; ++i) {
        if (!seen[i] && tasks[i]->isCompleted()) {
          seen[i] = true;
          ++done;
          EXPECT_EQ(tasks[i]->getBytesTransferred(), CHUNK);
          EXPECT_TRUE(std::equal(bufs[i].begin(), bufs[i].end(), data.begin() + i * CHUNK));
        }
      }
    }
    // A task destroyed right after starting waits for its transfer.
    std::vector<uint8> last(CHUNK);
    AsyncIOTask* t = new AsyncIOTask();
    f.read(last.data(), CHUNK, 0, *t);
    // The buffer last is still alive at this point, and the block closes before f does, so every
    // task goes away while the file is still open.
    delete t;
  }
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, AsyncFile,
                         ::testing::Values(AsyncIOTask::MECHANISM_AUTO,
                                           AsyncIOTask::MECHANISM_POSIX_AIO,
                                           AsyncIOTask::MECHANISM_SYNCHRONOUS),
                         [](const ::testing::TestParamInfo<AsyncIOTask::Mechanism>& info) {
                           // Gives each instantiation a readable name suffix; AUTO and any other
                           // value fall to the default name.
                           switch (info.param) {
                             case AsyncIOTask::MECHANISM_POSIX_AIO:
                               return std::string("PosixAio");
                             case AsyncIOTask::MECHANISM_SYNCHRONOUS:
                               return std::string("Synchronous");
                             default:
                               return std::string("Auto");
                           }
                         });

// On Windows every requested mechanism, AUTO included, reads back as MECHANISM_OVERLAPPED, and the
// test ends there.
TEST(AsyncMechanism, AutoPrefersIoUringOnLinux) {
#if defined(_WIN32)
  // Windows has one mechanism, overlapped I/O; the Linux ones fall back to it.
  for (auto m : {AsyncIOTask::MECHANISM_AUTO, AsyncIOTask::MECHANISM_IO_URING,
                 AsyncIOTask::MECHANISM_POSIX_AIO}) {
    AsyncIOTask::setMechanism(m);
    EXPECT_EQ(AsyncIOTask::getMechanism(), AsyncIOTask::MECHANISM_OVERLAPPED) << m;
  }
  AsyncIOTask::setMechanism(AsyncIOTask::MECHANISM_AUTO);
  return;
#endif
  AsyncIOTask::setMechanism(AsyncIOTask::MECHANISM_AUTO);
  // getMechanism reports what AUTO resolved to, which must be io_uring or POSIX AIO, not AUTO
  // itself.
  AsyncIOTask::Mechanism m = AsyncIOTask::getMechanism();
  EXPECT_TRUE(m == AsyncIOTask::MECHANISM_IO_URING || m == AsyncIOTask::MECHANISM_POSIX_AIO);
  AsyncIOTask::setMechanism(AsyncIOTask::MECHANISM_POSIX_AIO);
  EXPECT_EQ(AsyncIOTask::getMechanism(), AsyncIOTask::MECHANISM_POSIX_AIO);
  // Restores AUTO so later tests are not left on POSIX AIO.
  AsyncIOTask::setMechanism(AsyncIOTask::MECHANISM_AUTO);
}
