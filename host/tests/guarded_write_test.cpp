#include "guarded_write.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "content_hash.hpp"
#include "temp_home.hpp"

namespace cashlark {
namespace {

using testing::read_bytes;
using testing::write_bytes;

using GuardedWrite = testing::TempHome;

// Two programs that saw the same text save at the same moment: exactly one of them may write, the
// other must hear that the file changed, whichever order the system runs them in.
TEST_F(GuardedWrite, OfTwoProcessesExpectingTheSameTextOnlyOneWrites) {
  const std::string path = data_dir() + "/cashlark.csv";
  for (int round = 0; round < 40; ++round) {
    write_bytes(path, "base");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
      children[i] = ::fork();
      ASSERT_GE(children[i], 0);
      if (children[i] == 0) {
        ::close(go[1]);
        char c;
        (void)!::read(go[0], &c, 1);  // both start together
        Status s = write_if_unchanged(path, "written by " + std::to_string(i), content_hash("base"));
        ::_exit(s ? 0 : (s.error() == kChangedOnDiskMessage ? 1 : 2));
      }
    }
    ::close(go[0]);
    ::close(go[1]);  // end of file releases both readers at once
    int written = 0, refused = 0;
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 0) ++written;
      if (WEXITSTATUS(status) == 1) ++refused;
    }
    ASSERT_EQ(written, 1) << "round " << round;
    ASSERT_EQ(refused, 1) << "round " << round;
    EXPECT_EQ(read_bytes(path).rfind("written by ", 0), 0u);
  }
}

}  // namespace
}  // namespace cashlark
