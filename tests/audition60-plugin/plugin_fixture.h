/*
 * Gives each test a new host simulator with the plug-in from AMIO_PLUGIN_PATH loaded and its log
 * viewer opened, plus a temporary folder for fixture files. logLines drains the simulator's log
 * into plain strings, so calling it after each plug-in call yields only that call's lines;
 * contains looks for an exact whole line.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host_simulator.h"
#include "support/temp_folder.h"
#include "wav_image.h"

// Loads the plug-in into a fresh simulator with the log viewer open.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<sonorel::amio::HostSimulator>(AMIO_PLUGIN_PATH);
    host_->openViewer();
  }

  sonorel::amio::HostSimulator& host() { return *host_; }

  std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    // c_str stops each line at its first zero byte.
    for (const auto& record : host_->takeLog()) lines.push_back(record.bytes.c_str());
    return lines;
  }

  static bool contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines) {
      if (l == line) return true;
    }
    return false;
  }

  std::string writeFixture(const std::string& name, const std::string& bytes) {
    std::string path = folder_.file(name);
    EXPECT_TRUE(sonorel::amio::WavImage::writeFile(path, bytes));
    return path;
  }

  test_support::TempFolder folder_{"amio_test"};

 private:
  std::unique_ptr<sonorel::amio::HostSimulator> host_;
};
