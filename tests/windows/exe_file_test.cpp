// The cross-built vestigon.exe as a file: what it imports, and its icon, manifest and version resources.
#include <gtest/gtest.h>

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "wine.h"

namespace {

const std::string kExe = wine::WindowsFile("vestigon.exe");

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A tool's output for the program, failing the test when the program or the tool is missing.
std::optional<std::string> Output(const std::vector<std::string>& argv) {
  if (const auto built = wine::Built(kExe); !built) {
    ADD_FAILURE() << built.message();
    return std::nullopt;
  }
  const auto run = harness::Run(argv, harness::Environment({}, {}), 30000);
  if (!run || run->first != 0) {
    ADD_FAILURE() << argv[0] << " failed" << (run ? ": " + run->second : std::string(" to end"));
    return std::nullopt;
  }
  return run->second;
}

// One resource's raw bytes, as wrestool extracts it.
std::optional<std::string> Resource(const std::string& type) {
  return Output({"wrestool", "-x", "--raw", "--type=" + type, kExe});
}

// A program that runs on a bare Windows: every DLL it loads comes with the system
// (tools/windows/system_dlls, which ./dev checks too); the C++ runtime, libgcc, winpthread, SDL,
// libpng and zlib are linked in.
TEST(WindowsExe, ImportsOnlyWindowsSystemDlls) {
  std::vector<std::string> system;
  std::ifstream list(VESTIGON_SYSTEM_DLLS);
  for (std::string line; std::getline(list, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    if (std::string name; words >> name) system.push_back(name);
  }
  ASSERT_FALSE(system.empty()) << "no names read from " << VESTIGON_SYSTEM_DLLS;
  const auto isSystem = [&](const std::string& name) {
    return std::any_of(system.begin(), system.end(),
                       [&](const std::string& pattern) { return fnmatch(pattern.c_str(), name.c_str(), 0) == 0; });
  };
  const auto dump = Output({"x86_64-w64-mingw32-objdump", "-p", kExe});
  ASSERT_TRUE(dump);
  std::vector<std::string> imports;
  const std::regex dll(R"(DLL Name: (\S+))");
  for (std::sregex_iterator m(dump->begin(), dump->end(), dll), end; m != end; ++m) imports.push_back(Lower((*m)[1]));
  ASSERT_FALSE(imports.empty()) << "no import table read";
  for (const std::string& name : imports) {
    EXPECT_TRUE(isSystem(name)) << name << " does not come with Windows";
  }
  // Started from Explorer it opens no console window beside its own.
  EXPECT_NE(dump->find("Subsystem\t\t00000002\t(Windows GUI)"), std::string::npos) << "not a GUI program";
  EXPECT_NE(dump->find("file format pei-x86-64"), std::string::npos);
}

// Explorer, the taskbar and the Start menu each pick the size they need from one icon group.
TEST(WindowsExe, CarriesAnIconGroupOf16To256PixelImages) {
  // icotool reads a PNG image only from a file it can seek in.
  const std::string file = testing::TempDir() + "vestigon-" + std::to_string(getpid()) + ".ico";
  const auto ico = Output({"sh", "-c", "wrestool -x --type=14 -o \"$1\" \"$0\" && icotool -l \"$1\"", kExe, file});
  std::remove(file.c_str());
  ASSERT_TRUE(ico);
  std::multiset<int> sizes;
  std::istringstream lines(*ico);
  std::string line;
  const std::regex entry(R"(--icon --index=\d+ --width=(\d+) --height=(\d+) --bit-depth=(\d+))");
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, entry)) continue;
    EXPECT_EQ(m[1], m[2]) << "not square: " << line;
    EXPECT_EQ(m[3], "32") << "no alpha channel: " << line;
    sizes.insert(std::stoi(m[1]));
  }
  EXPECT_EQ(sizes, (std::multiset<int>{16, 32, 48, 256})) << *ico;
}

// The first value of an element `<name ...>value</name>`; empty when there is none.
std::string Element(const std::string& xml, const std::string& name) {
  const std::regex element("<" + name + R"((\s[^>]*)?>\s*([^<,]*?)\s*[,<])");
  std::smatch m;
  return std::regex_search(xml, m, element) ? m[2].str() : "";
}

// Per-monitor DPI awareness: Windows 10 1607 and later read dpiAwareness, older ones dpiAware.
// Without it Windows scales the window as a bitmap and the picture blurs.
TEST(WindowsExe, ItsManifestDeclaresPerMonitorDpiAwareness) {
  const auto manifest = Resource("24");
  ASSERT_TRUE(manifest);
  const std::string awareness = Element(*manifest, "dpiAwareness");
  EXPECT_TRUE(awareness == "PerMonitorV2" || awareness == "PerMonitor") << "dpiAwareness first asks for \"" << awareness
                                                                         << "\"";
  EXPECT_EQ(Lower(Element(*manifest, "dpiAware")), "true/pm");
}

// VS_VERSIONINFO: blocks of length, value length, type, a UTF-16 key, then the value and the
// children, each aligned to four bytes. The strings of its StringFileInfo tables, by key.
class VersionStrings {
 public:
  explicit VersionStrings(const std::string& data) : data_(data) { Block(0, data.size(), 0); }
  std::map<std::string, std::string> strings;
  bool fixedInfo = false;  // the VS_FIXEDFILEINFO signature in its place

 private:
  uint16_t Word(size_t at) const {
    return at + 2 <= data_.size() ? static_cast<uint16_t>(static_cast<unsigned char>(data_[at]) |
                                                           static_cast<unsigned char>(data_[at + 1]) << 8)
                                  : 0;
  }
  // A UTF-16 text of ASCII letters from `at`, to its terminating zero or `end`; `next` after the zero.
  std::string Text(size_t at, size_t end, size_t& next) const {
    std::string text;
    for (; at + 2 <= end && Word(at) != 0; at += 2) text += static_cast<char>(Word(at) < 128 ? Word(at) : '?');
    next = at + 2;
    return text;
  }
  static size_t Align(size_t at) { return (at + 3) & ~size_t{3}; }

  void Block(size_t at, size_t end, int depth) {
    while (at + 6 <= end) {
      const size_t length = Word(at);
      if (length < 6 || at + length > end) return;
      const size_t valueLength = Word(at + 2);
      const bool text = Word(at + 4) == 1;
      size_t next = 0;
      const std::string key = Text(at + 6, at + length, next);
      const size_t value = Align(next);
      if (depth == 0 && key == "VS_VERSION_INFO") fixedInfo = valueLength >= 4 && Word(value) == 0x04BD && Word(value + 2) == 0xFEEF;
      if (depth == 3 && text) strings[key] = Text(value, at + length, next);
      // Text values count UTF-16 units, others bytes.
      const size_t children = Align(value + (text ? 2 * valueLength : valueLength));
      if (depth < 3 && (depth != 1 || key == "StringFileInfo")) Block(children, at + length, depth + 1);
      at = Align(at + length);
    }
  }

  const std::string& data_;
};

// Explorer's properties and the installed-programs list show these.
TEST(WindowsExe, ItsVersionInformationNamesTheProduct) {
  const auto resource = Resource("16");
  ASSERT_TRUE(resource);
  VersionStrings version(*resource);
  EXPECT_TRUE(version.fixedInfo) << "no fixed file information";
  EXPECT_EQ(version.strings["ProductName"], "Vestigon");
  EXPECT_EQ(version.strings["ProductVersion"], VESTIGON_VERSION);
  EXPECT_EQ(version.strings["OriginalFilename"], "vestigon.exe");
  EXPECT_FALSE(version.strings["FileDescription"].empty());
}

}  // namespace
