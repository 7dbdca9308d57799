#include "painting.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "temp_home.hpp"

namespace cashlark {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  std::vector<const char*> dri_entries;  // nullptr: no dri folder at all
  std::map<std::string, std::string> env;
  bool cpu;
};

class Painting : public testing::TempHome {};

TEST_F(Painting, CpuOnlyWithoutAGpuOrWhenSoftwareGlIsForced) {
  const std::vector<Case> cases = {
      {"no dri folder", {nullptr}, {}, true},
      {"dri folder without a render node", {"card0"}, {}, true},
      {"a render node", {"card0", "renderD128"}, {}, false},
      {"a render node, software GL forced", {"renderD128"}, {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, true},
      {"a render node, software GL switched off", {"renderD128"}, {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, false},
      {"no GPU, the user chose GPU painting", {nullptr}, {{kCpuPaintingVariable, "0"}}, false},
      {"no GPU, the user chose CPU painting", {nullptr}, {{kCpuPaintingVariable, "1"}}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path dri = fs::path(home()) / ("dri" + std::to_string(n++));
    if (c.dri_entries.front() != nullptr) {
      fs::create_directories(dri);
      for (const char* e : c.dri_entries) std::ofstream(dri / e).put('\n');
    }
    auto lookup = [&](const char* name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(prefer_cpu_painting(dri.string(), lookup), c.cpu) << c.name;
  }
}

TEST(PaintingOnCpu, FollowsTheEngineVariable) {
  const char* saved = std::getenv(kCpuPaintingVariable);
  const std::string keep = saved ? saved : "";
  const std::vector<std::pair<const char*, bool>> cases = {
      {nullptr, false}, {"", false}, {"0", false}, {"false", false}, {"1", true}, {"yes", true}};
  for (const auto& [value, cpu] : cases) {
    if (value) setenv(kCpuPaintingVariable, value, 1);
    else unsetenv(kCpuPaintingVariable);
    EXPECT_EQ(painting_on_cpu(), cpu) << (value ? value : "(unset)");
  }
  if (saved) setenv(kCpuPaintingVariable, keep.c_str(), 1);
  else unsetenv(kCpuPaintingVariable);
}

}  // namespace
}  // namespace cashlark
