// web/page_converter.h: the conversions the page asks of the core, one file
// at a time, with the lines the program prints for each.
//
// The page's worker (web/worker.js) gives the module what a run of the
// program gets from the file system and the console: the file's bytes, a
// piece at a time, from the offset the conversion asks for; a place for the
// SRJ bytes and one for the lines; the outputs saved earlier in the run.
// It calls, for each file:
//
//   mirtalon_start(name), then for each piece: mirtalon_buffer() and
//   mirtalon_room(), the bytes written there, mirtalon_filled(size); at the
//   file's end mirtalon_end(), or mirtalon_fail() when it could not be read
//   on; then mirtalon_finish(), 1 when the file was converted. After the
//   report of a line's error the rest of the file is read on, and each bad
//   line goes to the page (PageFaults), with how many more at the finish.
//
// For the post's timetable of a converted file the worker calls
// mirtalon_timetable(name) in place of mirtalon_start(name), and the same
// calls follow; mirtalon_finish() gives the page the timetable
// (PageTimetable), 1, or 0 when the file could not be read.
//
// Each call that converts answers what it wants next as one number
// (WantCode).
#ifndef WEB_PAGE_CONVERTER_H_
#define WEB_PAGE_CONVERTER_H_

#include <string>

#include "common/want.h"

namespace web {

/// What the worker answers about an output name: whether this run has saved
/// a file of that name already, and from which input.
enum class Earlier { kNone = 0, kSameInput = 1, kOtherInput = 2 };

/// \a want as the worker takes it: the offset of the next piece (kMore),
/// -2 - the offset to read again from (kRestart), or -1 (kDone).
double WantCode(const common::Want& want);

/// The line the program writes after \a count files of which \a converted
/// were converted: "wykonano" when all were, else for several files
/// "przekonwertowano N z M plikow"; for one file that failed, none (an
/// empty string).
std::string SummaryLine(int converted, int count);

}  // namespace web

#endif  // WEB_PAGE_CONVERTER_H_
