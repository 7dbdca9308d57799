/*
 * Covers the choice between CPU and GPU painting in four steps: the preference drawn from a device
 * folder and variables, the reading of the engine's variable, the thread count for a number of
 * cores, and choose_painting, which acts on the real environment. The first gets a made-up folder
 * and lookup function and so leaves the process environment's painting variables alone. The tests
 * that do change those variables save them first and put them back at the end, since later tests
 * run in the same process.
 */
#include "painting.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "temp_home.hpp"

namespace cashlark {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  // Holds at least one element even when there is no folder, because the test reads front()
  // unconditionally.
  std::vector<const char*> dri_entries;  // nullptr: no dri folder at all
  std::map<std::string, std::string> env;
  bool cpu;
};

class Painting : public testing::TempHome {};

TEST_F(Painting, CpuOnlyWithoutAGpuOrWhenSoftwareGlIsForced) {
  // A value set by the user gives false whether it is "0" or "1": the function reports only
  // whether CPU painting should be chosen on the user's behalf, and here the choice is already
  // made.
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
    // A folder of its own for each case, dri0, dri1 and so on, keeps one case's render node from
    // being seen by the next.
    const fs::path dri = fs::path(home()) / ("dri" + std::to_string(n++));
    if (c.dri_entries.front() != nullptr) {
      fs::create_directories(dri);
      // These are ordinary files holding one line feed, so the expected results rest on the entry
      // names and not on real devices.
      for (const char* e : c.dri_entries) std::ofstream(dri / e).put('\n');
    }
    // Answers from the case's map alone, so variables set on the machine running the tests cannot
    // sway the result.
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
  // Copied because setenv and unsetenv may invalidate the text getenv pointed to; afterwards
  // `saved` serves only as a null test.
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

// Half of 3 cores would round down to 1, but the floor gives 2; 16 and 64 cores both give 8, the
// upper limit. Zero, which hardware_concurrency returns when the count is unknown, still gives one
// thread.
TEST(CpuPaintingThreads, HalfTheCoresButTwoOnSmallMachines) {
  const std::vector<std::pair<unsigned, unsigned>> cases = {
      {0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {6, 3}, {8, 4}, {16, 8}, {64, 8}};
  for (const auto& [cores, threads] : cases) EXPECT_EQ(cpu_painting_threads(cores), threads) << cores << " cores";
}

// choose_painting works on the process environment: each case sets it up and restores it.
TEST(ChoosePainting, SetsThePaintingThreadsOnlyForCpuPaintingAndNeverOverTheUsersValue) {
  const char* names[] = {kCpuPaintingVariable, kCpuPaintingThreadsVariable};
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* n : names) {
    const char* v = std::getenv(n);
    saved[n] = v ? std::optional<std::string>(v) : std::nullopt;
  }
  auto set = [](const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  };
  // Computed from this machine's core count, as a fixed number would fail on other hardware.
  const std::string ours = std::to_string(cpu_painting_threads(std::thread::hardware_concurrency()));
  struct ThreadsCase {
    const char* name;
    const char* cpu;       // the user's kCpuPaintingVariable, nullptr when unset
    const char* threads;   // the user's kCpuPaintingThreadsVariable, nullptr when unset
    std::optional<std::string> want;
  };
  const std::vector<ThreadsCase> cases = {
      {"CPU painting chosen by the user", "1", nullptr, ours},
      {"GPU painting chosen by the user", "0", nullptr, std::nullopt},
      {"the user's own thread count", "1", "3", "3"},
  };
  // Both variables are set or cleared before each call; otherwise the thread count written in the
  // first case would still be there in the second, which expects none.
  for (const ThreadsCase& c : cases) {
    set(kCpuPaintingVariable, c.cpu);
    set(kCpuPaintingThreadsVariable, c.threads);
    choose_painting();
    const char* got = std::getenv(kCpuPaintingThreadsVariable);
    EXPECT_EQ(got ? std::optional<std::string>(got) : std::nullopt, c.want) << c.name;
  }
  for (const char* n : names) set(n, saved[n] ? saved[n]->c_str() : nullptr);
}

}  // namespace
}  // namespace cashlark
