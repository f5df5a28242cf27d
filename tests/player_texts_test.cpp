#include "texts/player_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Fill, PutsEachValueInItsPlaceInOnePass) {
  struct Case {
    std::string_view text;
    std::initializer_list<std::string_view> values;
    std::string filled;
  };
  const Case cases[] = {
      {"%1位:%2 : %3点", {"1", "2024/05/06 07:08:09", "100"}, "1位:2024/05/06 07:08:09 : 100点"},
      // A hand-edited table's fields are put in as they are, never read as places.
      {"%1位:%2 : %3点", {"2", "%3", "%1"}, "2位:%3 : %1点"},
      {"%2 before %1", {"a", "b"}, "b before a"},
      {"no places", {"x"}, "no places"},
      {"100% and %0", {"x"}, "100% and %0"},  // not a place: left as it is
      {"%1 and %2", {"only one"}, "only one and "},
      {"ends in %", {}, "ends in %"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(texts::Fill(c.text, c.values), c.filled) << c.text;
}

}  // namespace
