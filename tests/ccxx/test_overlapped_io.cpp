// Windows only: transfers are overlapped, so a transfer that cannot finish leaves the caller free.
// A named pipe with no data stands in for a slow device: its read stays pending until the other end
// writes, which a synchronous ReadFile would wait for inside the call.
#if defined(_WIN32)

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "ccxx/async_io_task.h"
#include "ccxx/exception.h"
#include "ccxx/file.h"

using namespace ccxx;

namespace {

// The server end of a fresh named pipe, closed at the end of the test.
class PipeServer {
 public:
  PipeServer() {
    name_ = "\\\\.\\pipe\\ccxx-overlapped-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(counter_++);
    std::wstring wide(name_.begin(), name_.end());
    handle_ = CreateNamedPipeW(wide.c_str(), PIPE_ACCESS_DUPLEX,
                               PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                               nullptr);
  }
  ~PipeServer() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  const std::string& name() const { return name_; }
  void send(const std::string& bytes) {
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
    ASSERT_EQ(n, bytes.size());
  }
  std::string receive(size_t count) {
    std::string bytes(count, '\0');
    DWORD n = 0;
    EXPECT_TRUE(ReadFile(handle_, &bytes[0], static_cast<DWORD>(count), &n, nullptr));
    bytes.resize(n);
    return bytes;
  }
  void disconnect() {
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  static int counter_;
  std::string name_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};
int PipeServer::counter_ = 0;

class OverlappedPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    AsyncIOTask::setMechanism(AsyncIOTask::MECHANISM_AUTO);
    ASSERT_TRUE(server_.ok()) << GetLastError();
    client_.reset(new File(String(server_.name())));
    client_->open(IO_READ_WRITE, FO_OPEN);
  }
  PipeServer server_;
  std::unique_ptr<File> client_;
};

TEST_F(OverlappedPipe, ReadStaysPendingUntilDataArrivesAndPollingNeverBlocks) {
  EXPECT_EQ(AsyncIOTask::getMechanism(), AsyncIOTask::MECHANISM_OVERLAPPED);
  AsyncIOTask task;
  char buf[16] = {};
  client_->read(reinterpret_cast<uint8*>(buf), 5, 0, task);
  // Nothing has been written: every poll returns at once, and says the read is still under way.
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(task.isCompleted());
  EXPECT_TRUE(task.isPending());
  server_.send("hello");
  task.waitForCompletion();
  EXPECT_TRUE(task.isCompleted());
  EXPECT_EQ(task.getBytesTransferred(), 5u);
  EXPECT_EQ(std::string(buf, 5), "hello");
}

TEST_F(OverlappedPipe, ReadsInFlightCompleteInTheOrderTheDataArrives) {
  AsyncIOTask first, second;
  char a[3] = {}, b[3] = {};
  client_->read(reinterpret_cast<uint8*>(a), 3, 0, first);
  client_->read(reinterpret_cast<uint8*>(b), 3, 0, second);
  EXPECT_FALSE(first.isCompleted());
  EXPECT_FALSE(second.isCompleted());
  server_.send("abc");
  first.waitForCompletion();
  EXPECT_EQ(first.getBytesTransferred(), 3u);
  EXPECT_EQ(std::string(a, 3), "abc");
  EXPECT_FALSE(second.isCompleted());
  server_.send("xyz");
  EXPECT_EQ(second.getBytesTransferred(), 3u);  // waits for the transfer
  EXPECT_EQ(std::string(b, 3), "xyz");
}

TEST_F(OverlappedPipe, WriteCompletesAndTheOtherEndReceivesIt) {
  AsyncIOTask task;
  const std::string message = "overlapped write";
  client_->write(reinterpret_cast<const uint8*>(message.data()), message.size(), 0, task);
  EXPECT_EQ(server_.receive(message.size()), message);
  task.waitForCompletion();
  EXPECT_EQ(task.getBytesTransferred(), message.size());
}

TEST_F(OverlappedPipe, PendingReadFailsWhenTheOtherEndGoesAway) {
  AsyncIOTask task;
  uint8 buf[4];
  client_->read(buf, sizeof buf, 0, task);
  EXPECT_FALSE(task.isCompleted());
  server_.disconnect();
  task.waitForCompletion();
  // A broken pipe is a failure of the transfer, not an end of file.
  bool failed = false;
  try {
    task.getBytesTransferred();
  } catch (const EOFException&) {
    ADD_FAILURE() << "a broken pipe is not an end of file";
  } catch (const IOException&) {
    failed = true;
  }
  EXPECT_TRUE(failed);
}

TEST_F(OverlappedPipe, SynchronousMechanismWaitsWhileStarting) {
  AsyncIOTask::setMechanism(AsyncIOTask::MECHANISM_SYNCHRONOUS);
  EXPECT_EQ(AsyncIOTask::getMechanism(), AsyncIOTask::MECHANISM_SYNCHRONOUS);
  server_.send("now");
  AsyncIOTask task;
  char buf[3] = {};
  client_->read(reinterpret_cast<uint8*>(buf), 3, 0, task);
  AsyncIOTask::setMechanism(AsyncIOTask::MECHANISM_AUTO);
  EXPECT_TRUE(task.isCompleted());
  EXPECT_EQ(task.getBytesTransferred(), 3u);
  EXPECT_EQ(std::string(buf, 3), "now");
}

}  // namespace

#endif  // _WIN32
