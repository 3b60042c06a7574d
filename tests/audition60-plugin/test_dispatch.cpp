/*
 * Drives the plug-in's entry point through the simulator with raw selector numbers and checks the
 * result code and the log lines each call sends. Selectors that need a call object, or a handle
 * the plug-in gave out, are refused with AMIO_BAD_REQUEST; the rest answer from a fixed table.
 * Other tests cover registration data, a closed viewer, and open and write-start given only a
 * UTF-16 path.
 */
#include <string>
#include <vector>

#include "plugin_fixture.h"

using sonorel::amio::HostSimulator;

TEST_F(PluginTest, SelectorsWithoutWorkAnswerAsTheTableSays) {
  struct Case {
    int32_t selector;
    int32_t result;
    const char* line;  // null: no log line
  };
  // The named selectors each log one line; 16, 20, 999, 1001 and -1 are unsupported and silent,
  // and 1000 answers OK without a line.
  const Case cases[] = {
      // Without a call object there is nothing to register with or describe, and nothing failed.
      {0, AMIO_OK, "Called GetAmio 0"},
      {14, AMIO_OK, "GetExportSettingsInfo 14"},
      {1, AMIO_OK, "Called Initialize 1"},
      {2, AMIO_OK, "Called Terminate 2"},
      {3, AMIO_OK, "Called PreOpen 3"},
      {4, AMIO_UNSUPPORTED, "Called RunImportDlg 4"},
      {7, AMIO_OK, "Called ReadSamples 7"},
      {9, AMIO_UNSUPPORTED, "Called ReadVideoFrame 9"},
      {11, AMIO_OK, "Called DoneWithAudioRead 11"},
      {13, AMIO_OK, "GetDefaultExport 13"},
      {16, AMIO_UNSUPPORTED, nullptr},
      {1000, AMIO_OK, nullptr},
      {20, AMIO_UNSUPPORTED, nullptr},
      {999, AMIO_UNSUPPORTED, nullptr},
      {1001, AMIO_UNSUPPORTED, nullptr},
      {-1, AMIO_UNSUPPORTED, nullptr},
  };
  // logLines drains the log after every call, so each row sees only the lines its own selector
  // sent.
  for (const Case& c : cases) {
    EXPECT_EQ(host().call(c.selector, nullptr, nullptr), c.result) << c.selector;
    std::vector<std::string> lines = logLines();
    if (c.line == nullptr) {
      EXPECT_TRUE(lines.empty()) << c.selector;
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.selector;
    }
  }
}

namespace {
struct DialogCalls {
  std::vector<int32_t> values;
};
// The callback gets back the host pointer stored in the settings, here the DialogCalls object.
void AMIO_CALL recordDialog(void* host, int32_t value) {
  static_cast<DialogCalls*>(host)->values.push_back(value);
}
}  // namespace

TEST_F(PluginTest, ExportDialogSelectorNeedsItsCallObject) {
  // Without settings the call is refused yet still logs that it was called.
  EXPECT_EQ(host().call(AMIO_SEL_RUN_EXPORT_DIALOG, nullptr, nullptr), AMIO_BAD_REQUEST);
  EXPECT_EQ(logLines(), std::vector<std::string>{"Called RunExportDg 15"});

  DialogCalls calls;
  AmioExportSettings settings{};
  settings.host = &calls;
  settings.setDialogResult = recordDialog;
  EXPECT_EQ(host().call(AMIO_SEL_RUN_EXPORT_DIALOG, nullptr, &settings), AMIO_OK);
  // With settings the plug-in reports a dialog result of 0 through the callback, exactly once.
  EXPECT_EQ(calls.values, std::vector<int32_t>{0});
}

TEST_F(PluginTest, FileSelectorsRefuseHandlesThePluginNeverGaveOut) {
  // A pointer to a local int is not a handle the plug-in made, so it is refused just like null.
  int bogus = 0;
  for (int32_t selector : {AMIO_SEL_GET_FORMAT, AMIO_SEL_READ_SAMPLES_RAW, AMIO_SEL_READ_META,
                           AMIO_SEL_CLOSE, AMIO_SEL_WRITE_SAMPLES, AMIO_SEL_WRITE_FINISH}) {
    EXPECT_EQ(host().call(selector, nullptr, nullptr), AMIO_BAD_REQUEST) << selector;
    EXPECT_EQ(host().call(selector, &bogus, nullptr), AMIO_BAD_REQUEST) << selector;
  }
  EXPECT_EQ(host().call(AMIO_SEL_OPEN, nullptr, nullptr), AMIO_BAD_REQUEST);
  EXPECT_EQ(host().call(AMIO_SEL_WRITE_START, nullptr, nullptr), AMIO_BAD_REQUEST);
}

TEST_F(PluginTest, ClosedHandleIsRefusedAfterwards) {
  HostSimulator::Import imported;
  // Opening a missing file still yields a handle; only the first close of it succeeds, and
  // getFormat refuses it afterwards.
  void* handle = host().open(folder_.file("none.wav"), imported);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(host().close(handle), AMIO_OK);
  EXPECT_EQ(host().close(handle), AMIO_BAD_REQUEST);
  EXPECT_EQ(host().getFormat(handle, imported), AMIO_BAD_REQUEST);
}

TEST_F(PluginTest, RegistrationGivesIdentityCapabilitiesAndBothFormats) {
  HostSimulator::Registration r = host().registerPlugin();
  EXPECT_EQ(r.result, AMIO_OK);
  EXPECT_EQ(r.identifier, "9E2F8A9A-09E6-438e-8F2B-34661CCDF27A");
  EXPECT_EQ(r.display_name, "Calvantis Plug-in For WRITE");
  EXPECT_EQ(r.can_import, 1);
  EXPECT_EQ(r.can_export, 1);
  for (const auto* formats : {&r.import_formats, &r.export_formats}) {
    ASSERT_EQ(formats->size(), 1u);
    EXPECT_EQ((*formats)[0].name, "Calvantis Format Write");
    EXPECT_EQ((*formats)[0].extensions, std::vector<std::string>{"wav"});
    EXPECT_EQ((*formats)[0].flags, 0);
    EXPECT_EQ((*formats)[0].reserved, 0);
  }
  EXPECT_EQ(logLines(), (std::vector<std::string>{"Called GetAmio 0", "Host Version: 6.0"}));
}

TEST_F(PluginTest, WithoutViewerNothingIsSent) {
  // With the viewer closed the plug-in sends no log lines, even for registration and Initialize.
  host().closeViewer();
  host().registerPlugin();
  host().call(AMIO_SEL_INITIALIZE, nullptr, nullptr);
  EXPECT_TRUE(host().takeLog().empty());
}

TEST_F(PluginTest, OpenAndWriteStartWithOnlyAPathEndTheirContextAtOnce) {
  // Builds the path as zero-terminated UTF-16, the form the open and write-start selectors take as
  // their first argument.
  auto path16 = [](const std::string& path) {
    std::u16string units = sonorel::amio::toUtf16(path);
    std::vector<AmioChar16> text(units.begin(), units.end());
    text.push_back(0);
    return text;
  };
  std::vector<AmioChar16> in = path16(folder_.file("none.wav"));
  EXPECT_EQ(host().call(AMIO_SEL_OPEN, in.data(), nullptr), AMIO_OK);
  std::vector<std::string> lines = logLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "Called Open 5");
  EXPECT_TRUE(contains(lines, "No Such File"));
  // The last line starts with "Pack " and contains " Dismantled", showing the context was torn
  // down within the same call.
  EXPECT_EQ(lines.back().rfind("Pack ", 0), 0u);
  EXPECT_NE(lines.back().find(" Dismantled"), std::string::npos);

  std::vector<AmioChar16> out = path16(folder_.file("6001.wav"));
  EXPECT_EQ(host().call(AMIO_SEL_WRITE_START, out.data(), nullptr), AMIO_OK);
  lines = logLines();
  EXPECT_TRUE(contains(lines, "wFile: " + folder_.file("6001.wav")));
  EXPECT_NE(lines.back().find(" Dismantled"), std::string::npos);
  // Write-start with only a path still leaves a file that starts with a RIFF header whose first
  // chunk, at byte 12, is fmt.
  std::string file = sonorel::amio::WavImage::readFile(folder_.file("6001.wav"));
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(file.substr(12, 4), "fmt ");
}
