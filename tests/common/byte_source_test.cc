// tests/common/byte_source_test.cc: bytes in memory handed out in pieces.
#include "common/byte_source.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

TEST(MemorySource, HandsOutPiecesAndSeeks) {
  MemorySource source("abcde", 2);
  char piece[8];
  ASSERT_EQ(2u, source.Read(piece, 8));
  EXPECT_EQ("ab", std::string(piece, 2));
  ASSERT_EQ(1u, source.Read(piece, 1));
  EXPECT_TRUE(source.Seek(4));
  ASSERT_EQ(1u, source.Read(piece, 8));
  EXPECT_EQ(0u, source.Read(piece, 8));
}

}  // namespace
}  // namespace common
