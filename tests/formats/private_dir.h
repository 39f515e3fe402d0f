// A directory of a test's own under the temporary directory, removed with all it
// holds when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace duvo::testing {

struct private_dir {
  std::filesystem::path path;

  private_dir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "duvo-test-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    path = pattern;
  }
  ~private_dir() { std::filesystem::remove_all(path); }
  private_dir(const private_dir&) = delete;
  private_dir& operator=(const private_dir&) = delete;
};

}  // namespace duvo::testing
