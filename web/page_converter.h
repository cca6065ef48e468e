// web/page_converter.h: the conversions the page asks of the core, one file
// at a time, with the lines the program prints for each.
//
// The page's worker (web/worker.js) gives the functions below what a run of
// the program gets from the file system and the console: the bytes of the
// file being converted, a place for the SRJ bytes, a place for the lines,
// and the outputs saved earlier in the run.
#ifndef WEB_PAGE_CONVERTER_H_
#define WEB_PAGE_CONVERTER_H_

#include <string>

namespace web {

/// What the worker answers about an output name: whether this run has saved
/// a file of that name already, and from which input.
enum class Earlier { kNone = 0, kSameInput = 1, kOtherInput = 2 };

/// Converts the file the worker holds, under the name \a name (no folder
/// part), as the program converts one argument: the reading line, the
/// conversion streamed into the worker's output, the saving line, then the
/// output kept; or, on a failure of the file, its report (and "Input line
/// N." when a line raised it). An output name this run has saved from
/// another input is refused after the saving line with the create error and
/// the text of a file that exists. After the report of a line's error the
/// rest of the file is checked, and each bad line goes to the page (see
/// PageFaults). True when the file was converted.
bool ConvertReporting(const std::string& name);

/// Reads the file the worker holds as a timetable and gives the page the
/// post's trains in order of their time there, with the header's values.
/// False when the file could not be read.
bool ShowTimetable();

/// The line the program writes after \a count files of which \a converted
/// were converted: "wykonano" when all were, else for several files
/// "przekonwertowano N z M plikow"; for one file that failed, none (an
/// empty string).
std::string SummaryLine(int converted, int count);

}  // namespace web

#endif  // WEB_PAGE_CONVERTER_H_
