// convert/timetable.h: the trains of a post in order of their time there,
// as a table of them shows them.
#ifndef CONVERT_TIMETABLE_H_
#define CONVERT_TIMETABLE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/train.h"

namespace convert {

/// One train as the table shows it: copies of its values as the SRJ file
/// has them.
struct TimetableTrain {
  int64_t order = 0;   // trains before it in the file
  int minutes = -1;    // its time at the post (TimeKey)
  std::string arrival;         // PRZYJ
  std::string departure;       // ODJ
  std::string number;          // NUMER
  std::string category;        // RODZAJ, the carrier's code cut off
  std::string carrier;         // PRZEWOZNIK
  std::string name;            // NAZWA
  std::string from;            // JAZDAZ
  std::string from_departure;  // ODJS
  std::string to;              // JAZDADO
  std::string to_arrival;      // PRZYJS
  std::string first_station;   // STCPOCZ
  std::string last_station;    // STCKONC
  std::string track;           // TORSTC
  std::string days;            // DNI
  int32_t colour = 0;          // KOLOR: red + 256 green + 65536 blue
};

/// Minutes after midnight of a time written hours:minutes, with seconds or
/// without ("7:05", "07:05", "07:05:30"; the hours one or two digits, the
/// minutes and seconds two, below 60); -1 for any other text.
int MinutesOf(std::string_view time);

/// A train's time at the post in minutes: its departure, or its arrival
/// where it has no departure (it ends at the post); -1 when it has neither.
int TimeKey(const TPociagROZ& POCIAG);

/// The trains of a timetable in order of their time at the post, those
/// without one last, each group in file order. Of a long timetable only
/// the first \a limit trains in that order are kept.
class Timetable {
 public:
  explicit Timetable(size_t limit) : limit_(limit) {}

  /// Counts the train and keeps a copy of it when it is among the first.
  void Add(const TPociagROZ& POCIAG);

  /// The trains kept, in order.
  std::vector<TimetableTrain> Take();

  /// Trains added.
  int64_t count() const { return count_; }

 private:
  size_t limit_;
  int64_t count_ = 0;
  // A heap whose top is the last train kept.
  std::vector<TimetableTrain> kept_;
};

}  // namespace convert

#endif  // CONVERT_TIMETABLE_H_
