#include "support/MessageText.h"

#include <gtest/gtest.h>

namespace lexaport {
namespace {

// One family: how the place holders of a message are filled in, whatever the values hold.
TEST(MessageText, FillsInThePlaceHoldersInOrderAndLeavesTheValuesAlone) {
  EXPECT_EQ(FillIn("Unable to read %s.", "/a/b"), "Unable to read /a/b.");
  EXPECT_EQ(FillIn("Error Code was %d", -4), "Error Code was -4");
  EXPECT_EQ(FillIn("Please insert disk number %d into drive %s and press OK", "2", "/media/card"),
            "Please insert disk number 2 into drive /media/card and press OK");
  // A value that holds a place holder or a '%' is not filled in again: a folder may be named so.
  EXPECT_EQ(FillIn("Unable to read %s: %s", "/x/%s%d", "no such file"), "Unable to read /x/%s%d: no such file");
  EXPECT_EQ(FillIn("Unable to write %s.", "100%"), "Unable to write 100%.");
  // A pattern without a place holder comes back unchanged; a '%' before another letter is no place holder.
  EXPECT_EQ(FillIn("Nothing selected", "x"), "Nothing selected");
  EXPECT_EQ(FillIn("50%x done %s", "now"), "50%x done now");
  EXPECT_EQ(FillIn("Only %s", "one", "two"), "Only one");
}

}  // namespace
}  // namespace lexaport
