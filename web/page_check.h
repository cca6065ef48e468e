// web/page_check.h: what the page shows of a file beside the program's
// lines: every bad line of a file that failed on a line, and the post's
// timetable of a file that converted.
#ifndef WEB_PAGE_CHECK_H_
#define WEB_PAGE_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/header.h"
#include "convert/line_check.h"
#include "convert/timetable.h"
#include "convert/train.h"

namespace web {

/// Bad lines the page is given in full; of the others it gets the count.
inline constexpr size_t kFaultsShown = 100;

/// Trains the page's table shows at most.
inline constexpr size_t kTableTrains = 2000;

/// \a fault as a JSON object.
std::string FaultJson(const convert::LineFault& fault);

/// Gives the page the first kFaultsShown bad lines of a file, each as it
/// comes, and counts the others.
class PageFaults : public convert::LineCheck::Listener {
 public:
  void Fault(const convert::LineFault& fault) override;

  /// True once a bad line came.
  bool started() const { return shown_ > 0; }

  /// Tells the page how many more bad lines there were, and whether the
  /// check reached the end of the file (\a complete).
  void End(bool complete);

 private:
  size_t shown_ = 0;
  int64_t more_ = 0;
};

/// Takes the trains of a file into the post's timetable (the first
/// kTableTrains in order of time), and gives it to the page.
class PageTimetable : public convert::LineCheck::Listener {
 public:
  void Fault(const convert::LineFault&) override {}
  void Header(const convert::THeader& header) override { header_ = header; }
  bool WantsTrains() const override { return true; }
  void Train(const convert::THeader&,
             const convert::TPociagROZ& POCIAG) override {
    timetable_.Add(POCIAG);
  }

  /// Gives the page the header values and the trains.
  void Show();

 private:
  convert::THeader header_;
  convert::Timetable timetable_{kTableTrains};
};

}  // namespace web

#endif  // WEB_PAGE_CHECK_H_
