#include <gtest/gtest.h>

#include <type_traits>
#include <unordered_set>

#include "core/handles.h"

namespace mb {
namespace {

// A function taking a transaction cannot be handed an account, nor a bare integer.
static_assert(!std::is_convertible_v<AccountHandle, TransactionHandle>);
static_assert(!std::is_convertible_v<int64_t, TransactionHandle>);
static_assert(!std::is_convertible_v<TransactionHandle, int64_t>);

TEST(Handles, CompareAndHashByValue) {
  const TransactionHandle none;
  const TransactionHandle a(950000001), b(950000002);
  EXPECT_TRUE(none.IsNone());
  EXPECT_FALSE(static_cast<bool>(none));
  EXPECT_TRUE(static_cast<bool>(a));
  EXPECT_LT(a, b);
  EXPECT_EQ(a, TransactionHandle(950000001));
  std::unordered_set<TransactionHandle> seen{a, b, TransactionHandle(950000001)};
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace mb
