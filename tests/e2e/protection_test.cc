// tests/e2e/protection_test.cc: on Linux, a save keeps every protection of
// the SRJ file it replaces (access lists, attributes, changes made while the
// run goes on), follows links only as the kernel's rule for shared folders
// allows, flushes the file before it takes the old one's place, and works in
// the output's folder wherever that folder goes.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/as_user.h"
#include "tests/e2e/harness.h"
#include "tests/list_directory.h"

namespace e2e {
namespace {

const char kEmptyDocument[] = "wersja mrj 1 utf8 tab 0\r\n\r\n";
const char kOld[] = "old output\r\n";
constexpr unsigned kUser = 4001;  // users and a group without accounts
constexpr unsigned kThird = 4002;
constexpr gid_t kGroup = 4242;

// What a command prints on its standard output; empty when it fails.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, n);
    if (pclose(pipe) != 0)
      out.clear();
  }
  return out;
}

class ProtectionTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (UnderWine())
      GTEST_SKIP() << "Linux protections";
  }
  void TearDown() override {
    if (fifo_ >= 0)
      close(fifo_);
    E2eTest::TearDown();
  }

  void Link(const std::string& text, const std::string& name,
            unsigned owner = 0) {
    ASSERT_EQ(0, symlink(text.c_str(), Path(name).c_str())) << name;
    ASSERT_EQ(0, lchown(Path(name).c_str(), owner, owner)) << name;
  }
  mode_t Mode(const std::string& name) const {
    struct stat st = {};
    EXPECT_EQ(0, stat(Path(name).c_str(), &st)) << name;
    return st.st_mode & 07777;
  }
  // getfacl's numeric listing of \a name, without the line naming it.
  std::string Acl(const std::string& name) const {
    const std::string text =
        CommandOutput("getfacl -n '" + Path(name) + "' 2>/dev/null");
    return text.substr(text.find('\n') + 1);
  }
  // Sets the ACL entries \a entries (setfacl's -m syntax) on \a name; false
  // when the file system keeps no access lists.
  bool SetAcl(const std::string& options, const std::string& name) const {
    return std::system(
               ("setfacl " + options + " '" + Path(name) + "' 2>/dev/null")
                   .c_str()) == 0;
  }
  // "opened" or the error name of an open of \a name for reading by user
  // \a uid with \a groups.
  std::string OpenAs(unsigned uid, const std::vector<gid_t>& groups,
                     const std::string& name) const {
    return tests::OpenAs(uid, groups, Path(name));
  }

  // Runs the conversion of \a input, a FIFO the test holds open with the
  // trains of a timetable in it; once the program has its output open and
  // waits for more input, calls \a meanwhile and ends the input.
  RunResult RunHeld(const std::string& input,
                    const std::function<void()>& meanwhile,
                    RunOptions options = {}) {
    EXPECT_EQ(0, mkfifo(Path(input).c_str(), 0644));
    fifo_ = open(Path(input).c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_LE(0, fifo_);
    const std::string trains = Data("utf8_header_three_trains.roz");
    EXPECT_EQ(static_cast<ssize_t>(trains.size()),
              write(fifo_, trains.data(), trains.size()));
    bool done = false;
    const std::string reading = "wczytywanie pliku roz: " + input + "\r\n";
    options.while_running = [&](pid_t pid, const std::string& out) {
      if (done || out != reading || !HasOutputOpen(pid, Path(input)))
        return;
      meanwhile();
      close(fifo_);
      fifo_ = -1;
      done = true;
    };
    const RunResult result = Run({input}, options);
    EXPECT_TRUE(done) << "the run was never held";
    return result;
  }

  // True when process \a pid holds a file open under the test's directory
  // other than \a input: the temporary output, named or not.
  bool HasOutputOpen(pid_t pid, const std::string& input) const {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const std::string& fd : tests::ListDirectory(fds)) {
      char target[4096];
      const ssize_t n =
          readlink((fds + "/" + fd).c_str(), target, sizeof target);
      if (n <= 0)
        continue;
      const std::string path(target, static_cast<size_t>(n));
      if (path.rfind(dir() + "/", 0) == 0 && path != input &&
          path.find("/.mrj") != std::string::npos)
        return true;
      if (path.rfind(dir() + "/", 0) == 0 && path != input &&
          path.find("(deleted)") != std::string::npos)
        return true;
    }
    return false;
  }

  // The runs that need another user: as root, that user; otherwise the
  // row is skipped.
  bool NeedsRoot() const {
    if (geteuid() == 0)
      return true;
    std::printf("[  NOTICE  ] runs as other users need root: row skipped\n");
    return false;
  }

  int fifo_ = -1;
};

// The ACL of the old file, byte for byte as getfacl shows it; a member of
// the owning group whom the ACL left out stays out, as the named user keeps
// reading.
TEST_F(ProtectionTest, AccessListIsKept) {
  WriteFile("plan.roz", "");
  WriteFile("plan.srj", kOld);
  if (geteuid() == 0) {
    ASSERT_EQ(0, chown(Path("plan.srj").c_str(), 0, kGroup));
  }
  ASSERT_EQ(0, chmod(Path("plan.srj").c_str(), 0600));
  if (!SetAcl("-m u:4001:r,g::-,m::r", "plan.srj"))
    GTEST_SKIP() << "no getfacl/setfacl or no access lists here";
  const std::string before = Acl("plan.srj");
  ASSERT_NE(std::string::npos, before.find("user:4001:r--"));
  const RunResult r = Run({"plan.roz"});
  EXPECT_EQ(Started("plan.roz", "plan.srj") + "wykonano\r\n", r.out);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(kEmptyDocument, ReadFile("plan.srj"));
  EXPECT_EQ(before, Acl("plan.srj"));
  EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}), List());
  if (geteuid() == 0) {
    EXPECT_EQ("EACCES", OpenAs(kThird, {kGroup}, "plan.srj"));
    EXPECT_EQ("opened", OpenAs(kUser, {}, "plan.srj"));
  }
}

// The default ACL of the folder reaches a new output, as any new file; a
// replaced file that had no ACL gets none from it.
TEST_F(ProtectionTest, DefaultAccessListOfTheFolder) {
  MakeDirs("shared");
  WriteFile("shared/plan.srj", kOld);
  ASSERT_EQ(0, chmod(Path("shared/plan.srj").c_str(), 0600));
  if (!SetAcl("-d -m u:4001:rw", "shared"))
    GTEST_SKIP() << "no getfacl/setfacl or no access lists here";
  const int sample =
      open(Path("shared/sample").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  ASSERT_LE(0, sample);
  close(sample);
  const std::string no_acl = Acl("shared/plan.srj");
  WriteFile("shared/plan.roz", "");
  WriteFile("shared/new.roz", "");
  const RunResult r = Run({"shared/plan.roz", "shared/new.roz"});
  EXPECT_EQ(Started("shared/plan.roz", "shared/plan.srj") +
                Started("shared/new.roz", "shared/new.srj") + "wykonano\r\n",
            r.out);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(no_acl, Acl("shared/plan.srj"));
  EXPECT_EQ(0600u, Mode("shared/plan.srj"));
  EXPECT_EQ(Acl("shared/sample"), Acl("shared/new.srj"));
  EXPECT_NE(std::string::npos, Acl("shared/new.srj").find("user:4001:rw-"));
  EXPECT_EQ(Mode("shared/sample"), Mode("shared/new.srj"));
  if (geteuid() == 0) {
    EXPECT_EQ("EACCES", OpenAs(kUser, {}, "shared/plan.srj"));
  }
}

TEST_F(ProtectionTest, UserAttributeIsCarried) {
  WriteFile("plan.roz", "");
  WriteFile("plan.srj", kOld);
  if (setxattr(Path("plan.srj").c_str(), "user.rozklad", "linia 8", 7, 0) !=
      0) {
    std::printf("[  NOTICE  ] no user attributes on this file system\n");
    GTEST_SKIP() << "no user attributes on this file system";
  }
  const RunResult r = Run({"plan.roz"});
  EXPECT_EQ(Started("plan.roz", "plan.srj") + "wykonano\r\n", r.out);
  EXPECT_EQ(0, r.exit_code);
  char value[64];
  const ssize_t n =
      getxattr(Path("plan.srj").c_str(), "user.rozklad", value, sizeof value);
  EXPECT_EQ("linia 8", std::string(value, n < 0 ? 0 : static_cast<size_t>(n)));
}

// Protections changed while the run is held are those the new file gets:
// what is at the name just before the rename counts.
TEST_F(ProtectionTest, ChangesMadeDuringTheRunAreHonoured) {
  WriteFile("plan.srj", kOld);
  ASSERT_EQ(0, chmod(Path("plan.srj").c_str(), 0644));
  RunResult r =
      RunHeld("plan.roz", [&] { chmod(Path("plan.srj").c_str(), 0600); });
  EXPECT_EQ(Started("plan.roz", "plan.srj") + "wykonano\r\n", r.out);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(0600u, Mode("plan.srj"));
  EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile("plan.srj"));

  // Made read-only: refused for a user other than root.
  RunOptions options;
  if (geteuid() == 0) {
    options.as_user = kUser;
    ASSERT_EQ(0, chown(dir().c_str(), kUser, kUser));
    ASSERT_EQ(0, chown(Path("plan.srj").c_str(), kUser, kUser));
  }
  WriteFile("plan.srj", kOld);
  ASSERT_EQ(0, chmod(Path("plan.srj").c_str(), 0644));
  ASSERT_EQ(0, unlink(Path("plan.roz").c_str()));
  r = RunHeld(
      "plan.roz", [&] { chmod(Path("plan.srj").c_str(), 0444); }, options);
  EXPECT_EQ(Started("plan.roz", "plan.srj") +
                CreateError("plan.srj", "Permission denied"),
            r.out);
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ(kOld, ReadFile("plan.srj"));
  EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}), List());
}

TEST_F(ProtectionTest, NameTurnedIntoALinkDuringTheRunIsRefused) {
  WriteFile("plan.srj", kOld);
  const RunResult r = RunHeld("plan.roz", [&] {
    rename(Path("plan.srj").c_str(), Path("kept.srj").c_str());
    symlink("kept.srj", Path("plan.srj").c_str());
  });
  EXPECT_EQ(Started("plan.roz", "plan.srj") +
                CreateError("plan.srj", "Too many levels of symbolic links"),
            r.out);
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ(kOld, ReadFile("kept.srj"));
  char text[64];
  const ssize_t n = readlink(Path("plan.srj").c_str(), text, sizeof text);
  EXPECT_EQ("kept.srj", std::string(text, n < 0 ? 0 : static_cast<size_t>(n)));
  EXPECT_EQ((std::vector<std::string>{"kept.srj", "plan.roz", "plan.srj"}),
            List());
}

// A link in a sticky folder that everyone may write (/tmp) is followed only
// for its owner and when it is the folder owner's, root included, whether
// or not the kernel's own rule is on.
TEST_F(ProtectionTest, LinkPlantedInASharedFolder) {
  if (!NeedsRoot())
    GTEST_SKIP() << "needs root";
  MakeDirs("shared");
  MakeDirs("out");
  ASSERT_EQ(0, chmod(Path("shared").c_str(), 01777));
  ASSERT_EQ(0, chmod(Path("out").c_str(), 0777));
  WriteFile("shared/plan.roz", "");
  static const struct {
    unsigned link_owner;
    unsigned runner;
    bool followed;
  } kCases[] = {
      {kUser, 0, false},
      {kUser, kThird, false},
      {kUser, kUser, true},
      {0, kUser, true},  // the folder's owner's link
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.link_owner) + " run by " +
                 std::to_string(c.runner));
    WriteFile("out/plan.srj", kOld);
    ASSERT_EQ(0, chmod(Path("out/plan.srj").c_str(), 0666));
    unlink(Path("shared/plan.srj").c_str());
    Link("../out/plan.srj", "shared/plan.srj", c.link_owner);
    RunOptions options;
    if (c.runner != 0)
      options.as_user = c.runner;
    const RunResult r = Run({"shared/plan.roz"}, options);
    if (c.followed) {
      EXPECT_EQ(Started("shared/plan.roz", "shared/plan.srj") + "wykonano\r\n",
                r.out);
      EXPECT_EQ(0, r.exit_code);
      EXPECT_EQ(kEmptyDocument, ReadFile("out/plan.srj"));
    } else {
      EXPECT_EQ(Started("shared/plan.roz", "shared/plan.srj") +
                    CreateError("shared/plan.srj", "Permission denied"),
                r.out);
      EXPECT_EQ(1, r.exit_code);
      EXPECT_EQ(kOld, ReadFile("out/plan.srj"));
    }
    EXPECT_EQ(std::vector<std::string>{"plan.srj"}, List("out"));
    EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}),
              List("shared"));
  }
}

TEST_F(ProtectionTest, PlantedDanglingLinkCreatesNothing) {
  if (!NeedsRoot())
    GTEST_SKIP() << "needs root";
  MakeDirs("shared");
  MakeDirs("out");
  ASSERT_EQ(0, chmod(Path("shared").c_str(), 01777));
  WriteFile("shared/plan.roz", "");
  Link("../out/new.srj", "shared/plan.srj", kUser);
  const RunResult r = Run({"shared/plan.roz"});
  EXPECT_EQ(Started("shared/plan.roz", "shared/plan.srj") +
                CreateError("shared/plan.srj", "Permission denied"),
            r.out);
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ(std::vector<std::string>{}, List("out"));
}

// A folder its owner may write but not read still gets its output.
TEST_F(ProtectionTest, WriteOnlyFolderGetsItsOutput) {
  MakeDirs("drop");
  WriteFile("drop/plan.roz", "");
  RunOptions options;
  if (geteuid() == 0) {
    options.as_user = kUser;
    ASSERT_EQ(0, chown(Path("drop").c_str(), kUser, kUser));
  }
  ASSERT_EQ(0, chmod(Path("drop").c_str(), 0333));
  const RunResult r = Run({"drop/plan.roz"}, options);
  EXPECT_EQ(Started("drop/plan.roz", "drop/plan.srj") + "wykonano\r\n", r.out);
  EXPECT_EQ(0, r.exit_code);
  ASSERT_EQ(0, chmod(Path("drop").c_str(), 0755));
  EXPECT_EQ(kEmptyDocument, ReadFile("drop/plan.srj"));
  EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}), List("drop"));
}

std::string OpenError(const std::string& input, const std::string& text) {
  return "Exception at 00000000: EFOpenError:\nUnable to open file \"" +
         input + "\": " + text + ".\r\n";
}

// The input's folder is reached one part at a time; a part that cannot be
// reached is the input's open error, as it has always been, and the next
// file is converted.
TEST_F(ProtectionTest, FolderThatCannotBeReached) {
  MakeDirs("locked");
  MakeDirs("shared");
  MakeDirs("private");
  WriteFile("ok.roz", "");
  WriteFile("file", "");
  WriteFile("locked/plan.roz", "");
  ASSERT_EQ(0, chmod(Path("locked").c_str(), 0700));
  ASSERT_EQ(0, symlink("loop2", Path("loop").c_str()));
  ASSERT_EQ(0, symlink("loop", Path("loop2").c_str()));
  WriteFile("private/plan.roz", "");
  WriteFile("private/plan.srj", kOld);
  ASSERT_EQ(0, chmod(Path("shared").c_str(), 01777));
  ASSERT_EQ(0, chmod(dir().c_str(), 0777));  // ok.srj, for every runner
  static const struct {
    const char* input;
    unsigned runner;  // 0: root or whoever runs the tests
    const char* text;
  } kCases[] = {
      {"missing/plan.roz", 0, "No such file or directory"},
      {"file/plan.roz", 0, "Not a directory"},
      {"locked/plan.roz", kUser, "Permission denied"},
      {"loop/plan.roz", 0, "Too many levels of symbolic links"},
      // A stranger's link in a shared folder, leading to root's own folder.
      {"shared/evil/plan.roz", 0, "Permission denied"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    RunOptions options;
    if (c.runner != 0 || std::string(c.input).rfind("shared/", 0) == 0) {
      if (geteuid() != 0)
        continue;
      if (c.runner != 0)
        options.as_user = c.runner;
    }
    unlink(Path("ok.srj").c_str());
    unlink(Path("shared/evil").c_str());
    Link("../private", "shared/evil", kUser);
    const RunResult r = Run({c.input, "ok.roz"}, options);
    EXPECT_EQ(std::string("wczytywanie pliku roz: ") + c.input + "\r\n" +
                  OpenError(c.input, c.text) + Started("ok.roz", "ok.srj") +
                  "przekonwertowano 1 z 2 plikow\r\n",
              r.out);
    EXPECT_EQ(1, r.exit_code);
    EXPECT_EQ(kOld, ReadFile("private/plan.srj"));
  }
}

// A link planted at the input's own name in a shared folder is followed as
// the links on the way are: not for root, whose private timetable it leads
// to. Run at the machine's own setting of the kernel's rule; where that is
// on, the kernel refuses first, with the same report.
TEST_F(ProtectionTest, LinkPlantedAtTheInput) {
  if (!NeedsRoot())
    GTEST_SKIP() << "needs root";
  MakeDirs("shared");
  MakeDirs("private");
  ASSERT_EQ(0, chmod(Path("shared").c_str(), 01777));
  ASSERT_EQ(0, chmod(Path("private").c_str(), 0700));
  WriteFile("private/secret.roz", Data("utf8_header_three_trains.roz"));
  ASSERT_EQ(0, chmod(Path("private/secret.roz").c_str(), 0600));
  WriteFile("ok.roz", "");
  Link("../private/secret.roz", "shared/plan.roz", 4322);
  const RunResult r = Run({"shared/plan.roz", "ok.roz"});
  EXPECT_EQ("wczytywanie pliku roz: shared/plan.roz\r\n" +
                OpenError("shared/plan.roz", "Permission denied") +
                Started("ok.roz", "ok.srj") +
                "przekonwertowano 1 z 2 plikow\r\n",
            r.out);
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ(std::vector<std::string>{"plan.roz"}, List("shared"));
  EXPECT_EQ(std::vector<std::string>{"secret.roz"}, List("private"));
}

// An append-only folder (chattr +a) keeps no temporary name: a new output
// is linked straight under its name, an old one is refused before any name
// is made and stays as it was.
TEST_F(ProtectionTest, AppendOnlyFolderKeepsNothingBehind) {
  MakeDirs("log");
  WriteFile("log/new.roz", "");
  WriteFile("log/old.roz", "");
  WriteFile("log/old.srj", kOld);
  if (std::system(("chattr +a '" + Path("log") + "' 2>/dev/null").c_str()) !=
      0) {
    std::printf("[  NOTICE  ] chattr +a refused here: test skipped\n");
    GTEST_SKIP() << "chattr +a refused here";
  }
  const RunResult r = Run({"log/new.roz", "log/old.roz"});
  const std::vector<std::string> names = List("log");
  const std::string new_output = ReadFile("log/new.srj");
  const std::string old_output = ReadFile("log/old.srj");
  ASSERT_EQ(0, std::system(("chattr -a '" + Path("log") + "'").c_str()));
  EXPECT_EQ(Started("log/new.roz", "log/new.srj") +
                Started("log/old.roz", "log/old.srj") +
                CreateError("log/old.srj", "Operation not permitted") +
                "przekonwertowano 1 z 2 plikow\r\n",
            r.out);
  EXPECT_EQ(1, r.exit_code);
  EXPECT_EQ(
      (std::vector<std::string>{"new.roz", "new.srj", "old.roz", "old.srj"}),
      names);
  EXPECT_EQ(kEmptyDocument, new_output);
  EXPECT_EQ(kOld, old_output);
}

// A link in the folder part is followed under the rule for shared folders:
// the folder owner's link is.
TEST_F(ProtectionTest, LinkInTheFolderPart) {
  if (!NeedsRoot())
    GTEST_SKIP() << "needs root";
  MakeDirs("shared");
  MakeDirs("private");
  ASSERT_EQ(0, chmod(Path("shared").c_str(), 01777));
  WriteFile("private/plan.roz", "");
  WriteFile("private/plan.srj", kOld);
  Link("../private", "shared/mine", 0);
  const RunResult r = Run({"shared/mine/plan.roz"});
  EXPECT_EQ(Started("shared/mine/plan.roz", "shared/mine/plan.srj") +
                "wykonano\r\n",
            r.out);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(kEmptyDocument, ReadFile("private/plan.srj"));
}

// A folder on the way that the user may pass through but not read.
TEST_F(ProtectionTest, FolderPassedThrough) {
  MakeDirs("pass/work");
  WriteFile("pass/work/plan.roz", "");
  RunOptions options;
  if (geteuid() == 0) {
    options.as_user = kUser;
    ASSERT_EQ(0, chown(Path("pass/work").c_str(), kUser, kUser));
  }
  ASSERT_EQ(0, chmod(Path("pass").c_str(), 0711));
  const RunResult r = Run({"pass/work/plan.roz"}, options);
  EXPECT_EQ(Started("pass/work/plan.roz", "pass/work/plan.srj") +
                "wykonano\r\n",
            r.out);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(kEmptyDocument, ReadFile("pass/work/plan.srj"));
}

// The link to the input's folder switched while the program waits to open
// its input (a FIFO no one writes yet): the output goes to the folder the
// input was read from.
TEST_F(ProtectionTest, FolderSwitchedWhileTheInputOpens) {
  MakeDirs("a");
  MakeDirs("b");
  ASSERT_EQ(0, symlink("a", Path("work").c_str()));
  ASSERT_EQ(0, mkfifo(Path("a/plan.roz").c_str(), 0644));
  const std::string trains = Data("utf8_header_three_trains.roz");
  bool switched = false;
  RunOptions options;
  options.timeout_ms = 20000;  // a program never seen waiting waits forever
  options.while_running = [&](pid_t pid, const std::string&) {
    if (switched)
      return;
    // Waiting in the open of the FIFO for a writer.
    std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
    std::string waits_in;
    if (!(in >> waits_in) || waits_in != "wait_for_partner")
      return;
    ASSERT_EQ(0, unlink(Path("work").c_str()));
    ASSERT_EQ(0, symlink("b", Path("work").c_str()));
    const int fifo = open(Path("a/plan.roz").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_LE(0, fifo);
    EXPECT_EQ(static_cast<ssize_t>(trains.size()),
              write(fifo, trains.data(), trains.size()));
    close(fifo);
    switched = true;
  };
  const RunResult r = Run({"work/plan.roz"}, options);
  EXPECT_TRUE(switched) << "the open of the input was never seen";
  EXPECT_EQ(Started("work/plan.roz", "work/plan.srj") + "wykonano\r\n",
            r.out);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile("a/plan.srj"));
  EXPECT_EQ(std::vector<std::string>{}, List("b"));
}

// The folder renamed while the run is held gets the output under its new
// name, and no temporary file is left anywhere.
TEST_F(ProtectionTest, FolderMovedDuringTheRun) {
  MakeDirs("work");
  WriteFile("work/plan.srj", kOld);
  const RunResult r = RunHeld("work/plan.roz", [&] {
    rename(Path("work").c_str(), Path("moved").c_str());
  });
  EXPECT_EQ(Started("work/plan.roz", "work/plan.srj") + "wykonano\r\n", r.out);
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(std::vector<std::string>{"moved"}, List());
  EXPECT_EQ((std::vector<std::string>{"plan.roz", "plan.srj"}), List("moved"));
  EXPECT_EQ(Data("utf8_header_three_trains.srj"), ReadFile("moved/plan.srj"));
}

// The data reaches the disk first; then the name is looked at again and
// its protections passed on and flushed; then the file takes the old one's
// place and the folder is flushed: fsync of the file, the look at the name,
// fchown and fchmod, fsync of the file again, its linkat and rename, fsync
// of the folder, as strace sees the program make them.
TEST_F(ProtectionTest, FlushOrder) {
  if (CommandOutput("strace -o /dev/null true 2>/dev/null && echo yes") !=
      "yes\n") {
    std::printf("[  NOTICE  ] strace missing or not allowed here\n");
    GTEST_SKIP() << "strace missing or not allowed here";
  }
  WriteFile("plan.roz", "");
  WriteFile("plan.srj", kOld);
  ASSERT_EQ(0, chmod(Path("plan.srj").c_str(), 0644));
  RunOptions options;
  const std::string log = Path("strace.log");
  // LeakSanitizer cannot run under ptrace: a sanitizer build is traced
  // with it off.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.prefix = {"env",
                    std::string("ASAN_OPTIONS=") +
                        (asan != nullptr ? std::string(asan) + ":" : "") +
                        "detect_leaks=0",
                    "strace",
                    "-f",
                    "-o",
                    log,
                    "-e",
                    "trace=fsync,newfstatat,fchown,fchmod,linkat,renameat,"
                    "renameat2"};
  const RunResult r = Run({"plan.roz"}, options);
  EXPECT_EQ(Started("plan.roz", "plan.srj") + "wykonano\r\n", r.out);
  EXPECT_EQ(0, r.exit_code);
  // Looks at a descriptor itself (fstat of the folder for the rule of
  // shared folders, of the file after fchown) are left out of the order.
  const std::string calls = std::regex_replace(
      ReadFile("strace.log"),
      std::regex(R"re((?:\d+ +)?newfstatat\(\d+, "", [^\n]*AT_EMPTY_PATH\))re"
                 R"re([^\n]*\n)re"),
      "");
  const std::regex order(
      R"re((?:\d+ +)?fsync\((\d+)\)\s+= 0\n)re"
      R"re((?:\d+ +)?newfstatat\((\d+), "plan\.srj", \{[^\n]*\}, )re"
      R"re(AT_SYMLINK_NOFOLLOW\)\s+= 0\n)re"
      R"re((?:\d+ +)?fchown\(\1, \d+, \d+\)\s+= 0\n)re"
      R"re((?:\d+ +)?fchmod\(\1, 0644\)\s+= 0\n)re"
      R"re((?:\d+ +)?fsync\(\1\)\s+= 0\n)re"
      R"re((?:\d+ +)?linkat\(AT_FDCWD, "/proc/self/fd/\1", \2, )re"
      R"re("(\.mrj\w+)", AT_SYMLINK_FOLLOW\)\s+= 0\n)re"
      R"re((?:\d+ +)?renameat2?\(\2, "\3", \2, "plan\.srj"(?:, 0)?\))re"
      R"re(\s+= 0\n(?:\d+ +)?fsync\(\2\)\s+= 0\n)re");
  EXPECT_TRUE(std::regex_search(calls, order)) << calls;

  // A new output gets no name of its own: once the data and its
  // protections are on the disk and nothing is at the name, the file is
  // linked there, and no rename follows.
  ASSERT_EQ(0, unlink(log.c_str()));
  WriteFile("new.roz", "");
  const RunResult created = Run({"new.roz"}, options);
  EXPECT_EQ(Started("new.roz", "new.srj") + "wykonano\r\n", created.out);
  const std::string new_calls = std::regex_replace(
      ReadFile("strace.log"),
      std::regex(R"re((?:\d+ +)?newfstatat\(\d+, "", [^\n]*AT_EMPTY_PATH\))re"
                 R"re([^\n]*\n)re"),
      "");
  const std::regex created_order(
      R"re((?:\d+ +)?fsync\((\d+)\)\s+= 0\n)re"
      R"re((?:\d+ +)?newfstatat\((\d+), "new\.srj", 0x\w+, )re"
      R"re(AT_SYMLINK_NOFOLLOW\)\s+= -1 ENOENT[^\n]*\n)re"
      R"re((?:\d+ +)?fsync\(\1\)\s+= 0\n)re"
      R"re((?:\d+ +)?linkat\(AT_FDCWD, "/proc/self/fd/\1", \2, )re"
      R"re("new\.srj", AT_SYMLINK_FOLLOW\)\s+= 0\n)re"
      R"re((?:\d+ +)?fsync\(\2\)\s+= 0\n)re");
  EXPECT_TRUE(std::regex_search(new_calls, created_order)) << new_calls;
  EXPECT_EQ(std::string::npos, new_calls.find("rename")) << new_calls;
}

}  // namespace
}  // namespace e2e
