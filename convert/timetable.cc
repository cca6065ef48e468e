// convert/timetable.cc
#include "convert/timetable.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace convert {

namespace {

// Turns times into minutes after midnight and keeps the earliest trains up to a limit. Add derives
// each train's minutes through TimeKey and MinutesOf, then keeps it in a heap ordered by Before,
// with the latest kept train on top to be displaced first. Take sorts that heap and hands it over,
// so it belongs after the last Add.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Two digits at \a at below 60; their value, or -1.
int Sixty(std::string_view text, size_t at) {
  if (!IsDigit(text[at]) || !IsDigit(text[at + 1])) {
    return -1;
  }
  const int value = 10 * (text[at] - '0') + (text[at + 1] - '0');
  return value < 60 ? value : -1;
}

// Trains without a time come after every time.
int64_t SortKey(const TimetableTrain& train) {
  // The latest time MinutesOf can return is 99:59, or 5999, so INT_MAX sorts after it.
  return train.minutes < 0 ? INT_MAX : train.minutes;
}

bool Before(const TimetableTrain& a, const TimetableTrain& b) {
  const int64_t x = SortKey(a);
  const int64_t y = SortKey(b);
  return x != y ? x < y : a.order < b.order;
}

}  // namespace

int MinutesOf(std::string_view time) {
  const size_t colon = time.find(':');
  if (colon != 1 && colon != 2) {
    return -1;
  }
  // This fixes the length before any digit is indexed: with the colon at 1, "7:05" has 4 bytes and
  // "7:05:30" has 7.
  if (time.size() != colon + 3 && time.size() != colon + 6) {
    return -1;
  }
  int hours = 0;
  for (size_t i = 0; i < colon; ++i) {
    if (!IsDigit(time[i])) {
      return -1;
    }
    hours = 10 * hours + (time[i] - '0');
  }
  const int minutes = Sixty(time, colon + 1);
  if (minutes < 0) {
    return -1;
  }
  if (time.size() == colon + 6 &&
      (time[colon + 3] != ':' || Sixty(time, colon + 4) < 0)) {
    return -1;
  }
  // Hours have no upper bound of 23: "25:10" gives 1510.
  return 60 * hours + minutes;
}

int TimeKey(const TPociagROZ& POCIAG) {
  const int departure = MinutesOf(POCIAG.ODJ.view());
  return departure >= 0 ? departure : MinutesOf(POCIAG.PRZYJ.view());
}

void Timetable::Add(const TPociagROZ& POCIAG) {
  const int64_t order = count_++;
  // Without this return, a limit of 0 would reach front() on an empty heap.
  if (limit_ == 0) {
    return;
  }
  const int minutes = TimeKey(POCIAG);
  if (kept_.size() == limit_) {
    // Trains come in file order: a later one with the same time comes after.
    const TimetableTrain& last = kept_.front();
    // With 400 and 425 kept at limit 2, another 425 is dropped, while 420 replaces 425.
    if ((minutes < 0 ? INT_MAX : minutes) >= SortKey(last)) {
      return;
    }
    std::pop_heap(kept_.begin(), kept_.end(), Before);
    kept_.pop_back();
  }
  TimetableTrain train;
  train.order = order;
  train.minutes = minutes;
  // text() makes owned strings, as the record's values may refer to a line that is gone later.
  train.arrival = POCIAG.PRZYJ.text();
  train.departure = POCIAG.ODJ.text();
  train.number = POCIAG.NUMER.text();
  train.category = POCIAG.RODZAJ.text();
  train.carrier = POCIAG.PRZEWOZNIK.text();
  train.name = POCIAG.NAZWA.text();
  train.from = POCIAG.JAZDAZ.text();
  train.from_departure = POCIAG.ODJS.text();
  train.to = POCIAG.JAZDADO.text();
  train.to_arrival = POCIAG.PRZYJS.text();
  train.first_station = POCIAG.STCPOCZ.text();
  train.last_station = POCIAG.STCKONC.text();
  train.track = POCIAG.TORSTC.text();
  train.days = POCIAG.DNI.text();
  train.colour = POCIAG.KOLOR;
  kept_.push_back(std::move(train));
  std::push_heap(kept_.begin(), kept_.end(), Before);
}

std::vector<TimetableTrain> Timetable::Take() {
  std::sort_heap(kept_.begin(), kept_.end(), Before);
  return std::move(kept_);
}

}  // namespace convert
