// tests/temp_directory.h: a test's own directory in the temporary folder,
// and its removal whatever the modes a test left on it (POSIX).
#ifndef TESTS_TEMP_DIRECTORY_H_
#define TESTS_TEMP_DIRECTORY_H_
#ifndef _WIN32

#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace tests {

/// A new directory "NAME_XXXXXX" in $TMPDIR (or /tmp), as an absolute path
/// without links, with \a mode; empty when it cannot be made.
inline std::string MakeTempDirectory(const std::string& name, mode_t mode) {
  const char* base = getenv("TMPDIR");
  if (base == nullptr || *base == '\0')
    base = "/tmp";
  std::string pattern = std::string(base) + "/" + name + "_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr)
    return std::string();
  char resolved[PATH_MAX];
  if (realpath(pattern.c_str(), resolved) == nullptr ||
      chmod(resolved, mode) != 0)
    return std::string();
  return resolved;
}

/// Removes \a path and all it holds; directories a test made unreadable or
/// read-only are opened up first.
inline void RemoveTree(const std::string& path) {
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0)
    return;
  if (!S_ISDIR(st.st_mode)) {
    unlink(path.c_str());
    return;
  }
  chmod(path.c_str(), 0700);
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..")
        names.push_back(name);
    }
    closedir(d);
  }
  for (const std::string& name : names)
    RemoveTree(path + "/" + name);
  rmdir(path.c_str());
}

/// A fixture that gives each test a directory of its own, \a name_XXXXXX
/// with \a mode, and removes it after the test.
class TempDirectoryTest : public ::testing::Test {
 protected:
  TempDirectoryTest(const char* name, mode_t mode) : name_(name), mode_(mode) {}

  void SetUp() override {
    dir_ = MakeTempDirectory(name_, mode_);
    ASSERT_FALSE(dir_.empty()) << "cannot make a directory for " << name_;
  }
  void TearDown() override { RemoveTree(dir_); }

  /// dir_ + "/" + \a name.
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  /// Writes \a bytes to \a name in the test's directory.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  std::string dir_;

 private:
  const char* name_;
  mode_t mode_;
};

}  // namespace tests

#endif  // _WIN32
#endif  // TESTS_TEMP_DIRECTORY_H_
