// Readable names for parameterised cases: each case's PrintTo says what it is, and
// the test is named by that text, anything but letters and digits turned into '_'.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace duvo::testing {

struct named_by_print {
  template <typename P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    std::string name;
    for (char c : ::testing::PrintToString(info.param)) {
      const bool keep = std::isalnum(static_cast<unsigned char>(c)) != 0;
      if (keep) {
        name += c;
      } else if (c == '-') {
        name += "minus";
      } else if (!name.empty() && name.back() != '_') {
        name += '_';
      }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? std::to_string(info.index) : name;
  }
};

}  // namespace duvo::testing
