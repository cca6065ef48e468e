// web/page_check.h: what the page shows of a file beside the program's
// lines: every bad line of a file that failed on a line, and the post's
// timetable of a file that converted.
#ifndef WEB_PAGE_CHECK_H_
#define WEB_PAGE_CHECK_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "common/byte_source.h"
#include "convert/line_check.h"
#include "roz/line_reader.h"

namespace web {

/// Bad lines the page is given in full; of the others it gets the count.
inline constexpr size_t kFaultsShown = 100;

/// Trains the page's table shows at most.
inline constexpr size_t kTableTrains = 2000;

/// \a text as a JSON string, quotes included. \a text is UTF-8.
std::string JsonString(std::string_view text);

/// \a fault as a JSON object.
std::string FaultJson(const convert::LineFault& fault);

/// After the converter failed on the line \a SL handed out last: that
/// line's fault and those of the rest of the file go to the page (the
/// first kFaultsShown in full, then how many more there were, and whether
/// the check reached the end of the file).
void ShowFaults(roz::LineReader& SL);

/// Reads the timetable in \a source and hands the page its post's trains
/// in order of their time there (the first kTableTrains of them) with the
/// values of its header. False when the file could not be read.
bool ShowTimetable(std::unique_ptr<common::ByteSource> source);

}  // namespace web

#endif  // WEB_PAGE_CHECK_H_
