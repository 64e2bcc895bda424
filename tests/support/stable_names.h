// Test names that stay the same from build to build: a parameter printed as raw bytes shows heap
// addresses, which change the names ctest lists.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo {

// Every test of this program whose parameter prints as raw bytes.
inline std::vector<std::string> TestsNamedByTheirBytes() {
  std::vector<std::string> found;
  const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
  for (int i = 0; i < all.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *all.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const ::testing::TestInfo& test = *suite.GetTestInfo(j);
      const char* param = test.value_param();
      if (param && std::string(param).find("-byte object <") != std::string::npos)
        found.push_back(std::string(suite.name()) + "." + test.name());
    }
  }
  return found;
}

}  // namespace tavo
