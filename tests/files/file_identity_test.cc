// tests/files/file_identity_test.cc: telling one file from two names of it.
#include "files/input/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/error.h"
#include "files/input/folder.h"
#include "tests/temp_directory.h"
#include "tests/temp_directory_win.h"

namespace files {
namespace {

// Checks that a file's identity does not depend on how its path is spelled: dot segments and a
// hard link give an equal value, another file a different one, a missing file none. A second test
// checks the error for a name already taken.
TEST(FileIdentity, NamesOfOneFileAndOfTwo) {
#ifdef _WIN32
  const std::filesystem::path dir =
      std::filesystem::u8path(tests::NewTempDirectoryName("mirtalon_id"));
#else
  const std::filesystem::path dir =
      tests::MakeTempDirectory("mirtalon_id", 0700);
#endif
  ASSERT_FALSE(dir.empty());
  // Also makes dir itself where it does not exist yet.
  std::filesystem::create_directories(dir / "sub");
  for (const char* name : {"plan.roz", "plan"})
    std::ofstream(dir / name) << "x";
  std::filesystem::create_hard_link(dir / "plan.roz", dir / "hard.roz");
  const std::string base = dir.string() + "/";
  auto IdentifyFile = [](const std::string& path) {
    return Folder(path).Identify(path);
  };
  const auto plan = IdentifyFile(base + "plan.roz");
  // Two empty results compare equal, so without a value here the equalities below could pass for
  // nothing.
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan, IdentifyFile(base + "./plan.roz"));
  EXPECT_EQ(plan, IdentifyFile(base + "sub/../plan.roz"));
  EXPECT_EQ(plan, IdentifyFile(base + "hard.roz"));
  EXPECT_NE(plan, IdentifyFile(base + "plan"));
  // An empty result would differ from plan too, so the inequality above does not show that this
  // file was identified.
  EXPECT_NE(std::nullopt, IdentifyFile(base + "plan"));
  EXPECT_EQ(std::nullopt, IdentifyFile(base + "missing.roz"));
  std::filesystem::remove_all(dir);
}

TEST(FileIdentity, ExistsError) {
  // Stays as it is when nothing is thrown, and the prefix comparison then fails.
  std::string error = "no error";
  try {
    ThrowExistsError("plan.srj");
  } catch (const common::AppError& e) {
    error = e.kind() + ": " + e.what();
  }
  const std::string want =
      "EFCreateError: Unable to create file \"plan.srj\": ";
  EXPECT_EQ(want, error.substr(0, want.size()));
#ifndef _WIN32
  EXPECT_EQ(want + "File exists", error);
#endif
}

}  // namespace
}  // namespace files
