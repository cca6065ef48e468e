// tests/convert/timetable_test.cc
#include "convert/timetable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace convert {
namespace {

// Hours may have one or two digits and may pass 23, while minutes and seconds need exactly two
// digits and must stay below 60. 7:05 gives 7 * 60 + 5 = 425 and 24:10 gives 1450; seconds are
// checked but add nothing, and a malformed time gives -1.
TEST(TimetableTest, MinutesOf) {
  static const struct {
    const char* time;
    int minutes;
  } kCases[] = {
      {"7:05", 425},     {"07:05", 425},   {"07:05:00", 425},
      {"07:05:59", 425}, {"0:00", 0},      {"23:59", 1439},
      {"24:10", 1450},   {"", -1},         {"7", -1},
      {"7:5", -1},       {"07:60", -1},    {"07:05:60", -1},
      {"07:05:0", -1},   {"07.05", -1},    {"123:00", -1},
      {"a7:05", -1},     {"07:05 ", -1},   {"07:05:00:00", -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(c.minutes, MinutesOf(c.time));
  }
}

TPociagROZ Train(const char* number, const char* arrival,
                 const char* departure) {
  TPociagROZ train;
  train.NUMER.assign(number);
  train.PRZYJ.assign(arrival);
  train.ODJ.assign(departure);
  return train;
}

// Keeps the order Take() gives, so comparing the result checks both which trains are held and how
// they are sorted.
std::vector<std::string> Numbers(Timetable& table) {
  std::vector<std::string> numbers;
  for (const TimetableTrain& train : table.Take()) {
    numbers.push_back(train.number);
  }
  return numbers;
}

TEST(TimetableTest, TrainsInOrderOfTimeAtThePost) {
  Timetable table(100);
  table.Add(Train("none", "", ""));
  table.Add(Train("late", "", "21:00"));
  table.Add(Train("ends", "6:00", ""));       // no departure: its arrival
  // The departure decides when there is one: 5:30 is minute 330, before "ends" at 360, though the
  // 7:00 arrival would come after it.
  table.Add(Train("early", "7:00", "5:30:00"));
  // Neither time can be read, so it sorts last with "none", the two in file order.
  table.Add(Train("bad", "x", "y"));
  table.Add(Train("tie", "", "06:00"));       // after "ends", in file order
  EXPECT_EQ(6, table.count());
  EXPECT_EQ((std::vector<std::string>{"early", "ends", "tie", "late", "none",
                                      "bad"}),
            Numbers(table));
}

TEST(TimetableTest, KeepsTheFirstTrainsOfALongTimetable) {
  Timetable table(3);
  table.Add(Train("a", "", "10:00"));
  table.Add(Train("none", "", ""));
  table.Add(Train("b", "", "09:00"));
  table.Add(Train("c", "", "10:00"));
  // With room for three, "e" (480), "b" (540) and "a" (600) stay; "c" and "d" tie with "a" but
  // were added later. count() still includes the trains dropped.
  table.Add(Train("d", "", "10:00"));  // same time, later in the file
  table.Add(Train("e", "", "08:00"));
  EXPECT_EQ(6, table.count());
  EXPECT_EQ((std::vector<std::string>{"e", "b", "a"}), Numbers(table));

  Timetable none(0);
  none.Add(Train("a", "", "10:00"));
  EXPECT_EQ(1, none.count());
  EXPECT_TRUE(none.Take().empty());
}

TEST(TimetableTest, CopiesTheValuesAsWritten) {
  TPociagROZ train = Train("12_34", "07:05", "7:10");
  train.ODJ.set_seconds(false);
  train.PRZYJ.set_seconds(true);
  train.KOLOR = 255;
  Timetable table(10);
  table.Add(train);
  const std::vector<TimetableTrain> trains = table.Take();
  ASSERT_EQ(1u, trains.size());
  EXPECT_EQ("12 34", trains[0].number);
  EXPECT_EQ("07:05:00", trains[0].arrival);
  EXPECT_EQ("7:10", trains[0].departure);
  // Taken from the departure, 7 * 60 + 10, not from the arrival.
  EXPECT_EQ(430, trains[0].minutes);
  EXPECT_EQ(255, trains[0].colour);
}

}  // namespace
}  // namespace convert
