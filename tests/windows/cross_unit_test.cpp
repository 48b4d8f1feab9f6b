// The unit and headless program tests, cross-built for Windows, run under Wine: the same arithmetic,
// drawing and golden frames with mingw's C and maths libraries.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "wine.h"

namespace {

class CrossBuiltUnitTests : public wine::WineTest {};

TEST_F(CrossBuiltUnitTests, AllPassUnderWine) {
  const std::string exe = wine::WindowsFile("vestigon_tests.exe");
  ASSERT_TRUE(wine::Built(exe));
  // The golden frames of this checkout, which need not be the one the .exe was built in; seen
  // through Wine's drive Z:, this machine's root. The soak test alone takes a minute here.
  const auto run = harness::Run({"wine", exe, "--gtest_brief=1"},
                                wine::Environment("", {"VESTIGON_GOLDEN_DIR=Z:" VESTIGON_SOURCE_DIR "/tests/app/golden",
                                                       "VESTIGON_TEST_OUTPUT_DIR=Z:" VESTIGON_BINARY_DIR "/test-output"}),
                                480000);
  ASSERT_TRUE(run) << exe << " did not end within 8 minutes";
  const auto& [code, output] = *run;
  std::string failed;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("[  FAILED  ]", 0) == 0) failed += line + "\n";
  }
  EXPECT_EQ(code, 0) << (failed.empty() ? output : failed);
  EXPECT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;
  EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
  // The count, for the log: a cross build that compiled fewer tests shows here.
  const size_t ran = output.find("[==========] ");
  if (ran != std::string::npos) std::printf("%s\n", output.substr(ran, output.find('\n', ran) - ran).c_str());
}

}  // namespace
