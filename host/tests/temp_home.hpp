// Test fixture: a fresh temporary folder set as HOME for the duration of one test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cashlark::testing {

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::string& home() const { return home_; }
  std::string data_dir() const { return home_ + "/Dropbox/Trovanek"; }
  std::string backup_folder() const { return data_dir() + "/z\xC3\xA1lohy"; }

 private:
  std::string home_;
  std::optional<std::string> saved_home_;
};

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);  // creates missing folders
std::vector<std::string> list_names(const std::string& folder);       // sorted, empty if missing
bool exists(const std::string& path);

// Runs `body` in a child process and gives the text it returned; the child's limits, signals and
// user do not reach the test process. "child failed" when the child did not report.
std::string run_in_child(const std::function<std::string()>& body);

// In a child: gives up root (the tests run as root in CI, where permission bits stop nothing).
bool give_up_root();

}  // namespace cashlark::testing
