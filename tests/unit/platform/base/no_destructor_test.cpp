/*
 * Checks that a NoDestructor builds its value from the constructor's arguments, gives access to
 * it, and leaves the value's destructor unrun when the holder goes out of scope.
 */
#include "platform/base/no_destructor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Tracked {
  Tracked(int* destroyed, std::string name) : destroyed(destroyed), name(std::move(name)) {}
  // Counts outside the object, so the count can be read after the holder's scope ends.
  ~Tracked() { ++*destroyed; }
  int* destroyed;
  std::string name;
};

TEST(NoDestructorTest, BuildsInPlaceAndNeverDestroys) {
  int destroyed = 0;
  {
    nbase::NoDestructor<Tracked> holder(&destroyed, "registry");
    EXPECT_EQ(holder->name, "registry");
    (*holder).name += "!";
    EXPECT_EQ(holder.get()->name, "registry!");
  }
  EXPECT_EQ(destroyed, 0);  // still usable by threads that outlive static destruction
}

}  // namespace
