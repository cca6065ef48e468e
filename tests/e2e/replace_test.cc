// tests/e2e/replace_test.cc: a conversion that replaces an existing SRJ file
// keeps what its owner set on it: owner, group and mode, its protection
// against writing, the symbolic link through which it is reached, and on
// Windows its hidden and system attributes.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

const char kEmptyDocument[] = "wersja mrj 1 utf8 tab 0\r\n\r\n";
const char kOld[] = "old output\r\n";
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

class ReplaceTest : public E2eTest {
 protected:
  struct stat Stat(const std::string& name) const {
    struct stat st = {};
    EXPECT_EQ(0, stat(Path(name).c_str(), &st)) << name;
    return st;
  }
  std::string LinkText(const std::string& name) const {
    char text[4096];
    const ssize_t n = readlink(Path(name).c_str(), text, sizeof text);
    return n < 0 ? "(no link)" : std::string(text, static_cast<size_t>(n));
  }
  void Link(const std::string& text, const std::string& name) {
    ASSERT_EQ(0, symlink(text.c_str(), Path(name).c_str())) << name;
  }

  // Converts an empty \a input; expects success and the empty document at
  // \a written, the file the output's links lead to.
  void ExpectConverted(const std::string& input, const std::string& output,
                       const std::string& written,
                       const RunOptions& options = RunOptions()) {
    const RunResult r = Run({input}, options);
    EXPECT_EQ(Started(input, output) + "wykonano\r\n", r.out);
    EXPECT_EQ(0, r.exit_code);
    EXPECT_EQ(kEmptyDocument, ReadFile(written));
  }
};

// The bits and, for root, the owner of the file it replaces; a new file
// has the usual mode, less reading for those who could not read the input.
TEST_F(ReplaceTest, ModeAndOwnerCarryOver) {
  if (UnderWine()) {
    GTEST_SKIP() << "POSIX file modes";
  }
  static const struct {
    mode_t mode;  // 0: no output yet
    bool owned_by_nobody;
    mode_t want;
    mode_t input = 0644;
  } kCases[] = {
      {0640, false, 0640},
      {0600, false, 0600},
      {0, false, 0644},
      {0, false, 0600, 0600},
      {0, false, 0604, 0604},
      {0600, false, 0600, 0644},
      {0644, false, 0644, 0600},  // an old output keeps its own
      {0755, true, 0755},
      // Root may write a read-only file, so it replaces it; a change of
      // owner clears the set-id bits, which come back after it.
      {0444, false, 0444},
      {04750, true, 04750},
  };
  const mode_t mask = umask(022);
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.owned_by_nobody ? " nobody" : ""));
    if ((c.mode & 0222) == 0 || c.owned_by_nobody) {
      if (geteuid() != 0) {
        continue;  // only root writes and gives away such files
      }
    }
    WriteFile("plan.roz", "");
    ASSERT_EQ(0, chmod(Path("plan.roz").c_str(), c.input));
    unlink(Path("plan.srj").c_str());
    if (c.mode != 0) {
      WriteFile("plan.srj", kOld);
      if (c.owned_by_nobody) {
        ASSERT_EQ(0, chown(Path("plan.srj").c_str(), kNobody, kNogroup));
      }
      ASSERT_EQ(0, chmod(Path("plan.srj").c_str(), c.mode));
    }
    const struct stat before = Stat(c.mode != 0 ? "plan.srj" : "plan.roz");
    ExpectConverted("plan.roz", "plan.srj", "plan.srj");
    const struct stat after = Stat("plan.srj");
    EXPECT_EQ(c.want, after.st_mode & 07777);
    EXPECT_EQ(before.st_uid, after.st_uid);
    EXPECT_EQ(before.st_gid, after.st_gid);
    EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}), List());
  }
  umask(mask);
}

// An output the running user may not write is not replaced, whether it is
// named directly or reached through a link; the error names it as given.
TEST_F(ReplaceTest, ReadOnlyOutputIsNotReplaced) {
  RunOptions options;
  if (CanRunAsNobody()) {
    options.as_nobody = true;
  } else if (!UnderWine() && geteuid() == 0) {
    GTEST_SKIP() << "file modes bind only a user other than root";
  }
  static const struct {
    const char* input;
    const char* link_text;  // of the output, when it is a link
    const char* written;    // the file really there
  } kCases[] = {
      {"plan.roz", nullptr, "plan.srj"},
      {"work/plan.roz", "../sim/plan.srj", "sim/plan.srj"},
  };
  MakeDirs("work");
  MakeDirs("sim");
  // Directories where the user could make the temporary file: only the
  // file's own protection refuses the save.
  for (const char* name : {".", "work", "sim"}) {
    ASSERT_EQ(0, chmod(Path(name).c_str(), 0777));
  }
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    const std::string input = c.input;
    const std::string output = input.substr(0, input.size() - 4) + ".srj";
    WriteFile(input, "");
    WriteFile(c.written, kOld);
    ASSERT_EQ(0, chmod(Path(c.written).c_str(), 0444));
    if (c.link_text != nullptr && UnderWine()) {
      continue;  // a link under wine is its target to the program
    }
    if (c.link_text != nullptr) {
      Link(c.link_text, output);
    }
    const std::vector<std::string> before[] = {List(), List("work"),
                                               List("sim")};
    const RunResult r = Run({input}, options);
    const std::string start = Started(input, output) +
                              "Exception at 00000000: EFCreateError:\n"
                              "Unable to create file \"" +
                              output + "\": ";
    if (UnderWine()) {
      EXPECT_EQ(start + "Access denied.\r\n", r.out);
    } else {
      EXPECT_EQ(start + "Permission denied.\r\n", r.out);
    }
    EXPECT_EQ(1, r.exit_code);
    EXPECT_EQ(kOld, ReadFile(c.written));
    if (c.link_text != nullptr) {
      EXPECT_EQ(c.link_text, LinkText(output));
    }
    EXPECT_EQ(before[0], List());
    EXPECT_EQ(before[1], List("work"));
    EXPECT_EQ(before[2], List("sim"));
  }
}

// The link stays, and the file it leads to, in another directory, gets the
// new bytes and keeps its mode; no temporary file stays in either place.
TEST_F(ReplaceTest, SymbolicLinkIsWrittenThrough) {
  if (UnderWine()) {
    GTEST_SKIP() << "wine shows the program a link as its target";
  }
  MakeDirs("work");
  MakeDirs("sim/data");
  WriteFile("work/plan.roz", "");
  WriteFile("sim/data/plan.srj", kOld);
  ASSERT_EQ(0, chmod(Path("sim/data/plan.srj").c_str(), 0640));
  Link("../sim/data/plan.srj", "work/plan.srj");
  ExpectConverted("work/plan.roz", "work/plan.srj", "sim/data/plan.srj");
  EXPECT_EQ("../sim/data/plan.srj", LinkText("work/plan.srj"));
  EXPECT_EQ(0640u, Stat("sim/data/plan.srj").st_mode & 07777);
  EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}), List("work"));
  EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("sim/data"));
}

TEST_F(ReplaceTest, DanglingLinkGetsItsTargetCreated) {
  if (UnderWine()) {
    GTEST_SKIP() << "wine shows the program a link as its target";
  }
  MakeDirs("sim");
  WriteFile("plan.roz", "");
  Link(Path("sim/new.srj"), "plan.srj");
  const mode_t mask = umask(022);
  ExpectConverted("plan.roz", "plan.srj", "sim/new.srj");
  umask(mask);
  EXPECT_EQ(Path("sim/new.srj"), LinkText("plan.srj"));
  EXPECT_EQ(0644u, Stat("sim/new.srj").st_mode & 07777);
  EXPECT_EQ(std::vector<std::string>{"new.srj"}, List("sim"));
}

// Windows keeps the hidden and system attributes of a file; wine keeps them
// where Samba does, in the user.DOSATTRIB attribute of the file.
TEST_F(ReplaceTest, HiddenAndSystemAttributesCarryOver) {
  if (!UnderWine()) {
    GTEST_SKIP() << "Windows file attributes";
  }
  WriteFile("plan.roz", "");
  WriteFile("plan.srj", kOld);
  const std::string hidden_system = "0x6";
  if (setxattr(Path("plan.srj").c_str(), "user.DOSATTRIB", hidden_system.data(),
               hidden_system.size(), 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system";
  }
  ExpectConverted("plan.roz", "plan.srj", "plan.srj");
  char value[64];
  const ssize_t n =
      getxattr(Path("plan.srj").c_str(), "user.DOSATTRIB", value, sizeof value);
  ASSERT_GT(n, 0);
  EXPECT_EQ(hidden_system, std::string(value, static_cast<size_t>(n)));
}

}  // namespace
}  // namespace e2e
