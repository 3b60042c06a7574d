/*
 * Tests the log channel and the message box against a fake desktop table that amioDesktopStandIn
 * exports. The table's three functions record every copy-data send and every message box in the
 * global desktop, which the fixture resets before each test. A window lookup succeeds only when
 * viewer is true and the title is MLFWINDOW, so each test chooses whether a viewer is present.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "amio_host_interface.h"
#include "log_channel.h"
#include "platform.h"

using sonorel::amio::LogChannel;
using sonorel::amio::Platform;

namespace {
// This program plays the desktop for the log channel.
struct TestDesktop {
  bool viewer = false;
  // Value that sendCopyData returns; one test sets it to 77 to show that log hands the viewer's
  // answer back unchanged.
  intptr_t answer = 1;
  struct Record {
    uintptr_t tag;
    uint32_t byte_count;
    std::string bytes;
  };
  std::vector<Record> records;
  std::vector<std::string> boxes;
};

TestDesktop desktop;

intptr_t AMIO_CALL findWindow(void*, const char* title) {
  // 42 is the only handle the fake hands out; sendCopyData expects it, so a send to any other
  // window fails the test.
  return desktop.viewer && std::strcmp(title, "MLFWINDOW") == 0 ? 42 : 0;
}
intptr_t AMIO_CALL sendCopyData(void*, intptr_t window, uintptr_t tag, uint32_t byteCount,
                                const void* data) {
  EXPECT_EQ(window, 42);
  // Copies exactly byteCount bytes, so a trailing NUL that the channel sends is kept and can be
  // compared.
  desktop.records.push_back(
      {tag, byteCount, std::string(static_cast<const char*>(data), byteCount)});
  return desktop.answer;
}
int32_t AMIO_CALL messageBox(void*, const char* text, const char* caption, uint32_t type) {
  desktop.boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
  return 1;
}
// The first member is left null; none of the three callbacks reads its void* argument.
const AmioDesktop DESKTOP = {nullptr, findWindow, sendCopyData, messageBox};
}  // namespace

// C linkage and default visibility keep this name unmangled and exported from the test binary.
extern "C" __attribute__((visibility("default"))) const AmioDesktop* AMIO_CALL
amioDesktopStandIn() {
  return &DESKTOP;
}

class LogChannelTest : public ::testing::Test {
 protected:
  // Resets viewer, answer and both lists, so no test sees another test's sends.
  void SetUp() override { desktop = TestDesktop(); }
};

TEST_F(LogChannelTest, WithoutViewerEveryLineIsDroppedAndReturnsZero) {
  // With no viewer window the line is dropped and log returns 0; the empty send shows the same
  // holds for empty text.
  EXPECT_EQ(LogChannel::log("Called Open %d", 5), 0);
  EXPECT_EQ(LogChannel::send(""), 0);
  EXPECT_TRUE(desktop.records.empty());
}

TEST_F(LogChannelTest, ViewerReceivesTheCopyDataRecordAndItsAnswerIsReturned) {
  desktop.viewer = true;
  desktop.answer = 77;
  EXPECT_EQ(LogChannel::log("Called Open %d", 5), 77);
  ASSERT_EQ(desktop.records.size(), 1u);
  EXPECT_EQ(desktop.records[0].tag, 444u);
  // The 13 characters of "Called Open 5" plus the terminating NUL give 14 bytes.
  EXPECT_EQ(desktop.records[0].byte_count, 14u);
  EXPECT_EQ(desktop.records[0].bytes, std::string("Called Open 5\0", 14));
}

TEST_F(LogChannelTest, EmptyLineIsSentWithByteCountOne) {
  desktop.viewer = true;
  LogChannel::send("");
  ASSERT_EQ(desktop.records.size(), 1u);
  EXPECT_EQ(desktop.records[0].byte_count, 1u);
  EXPECT_EQ(desktop.records[0].bytes, std::string(1, '\0'));
}

TEST_F(LogChannelTest, LongLineIsCutTo499Characters) {
  desktop.viewer = true;
  std::string path(1000, 'p');
  LogChannel::log("File: %s", path.c_str());
  ASSERT_EQ(desktop.records.size(), 1u);
  // The line is cut to 499 characters, "File: " (6) plus 493 p's, and the NUL makes 500 bytes.
  EXPECT_EQ(desktop.records[0].byte_count, 500u);
  EXPECT_EQ(desktop.records[0].bytes, "File: " + std::string(493, 'p') + std::string(1, '\0'));
}

TEST_F(LogChannelTest, MessageBoxGoesToTheDesktopWithAnOkButton) {
  EXPECT_EQ(Platform::showMessageBox("Saved Using Calvantis Write", "Calvantis"), 1);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  // Caption, text and type are joined by |; type 0 is expected for the OK button, and the fake's
  // return value of 1 comes back from showMessageBox.
  EXPECT_EQ(desktop.boxes[0], "Calvantis|Saved Using Calvantis Write|0");
}
