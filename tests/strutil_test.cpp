#include "textutil/strutil.h"

#include <gtest/gtest.h>

namespace {
TEST(RandomBelow, Reference) {
  std::uint16_t seed = 60000;
  EXPECT_EQ(textutil::RandomBelow(2, seed), 1);
}
}  // namespace
