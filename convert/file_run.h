// convert/file_run.h: one file's run, from the reading line to the saving
// line or the report, as the program and the page both show it.
#ifndef CONVERT_FILE_RUN_H_
#define CONVERT_FILE_RUN_H_

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "common/byte_sink.h"
#include "common/want.h"

namespace convert {

class Converter;

/// What a file's run needs of whoever runs it (the program on a file
/// system and console, the page in a browser), called at fixed points of
/// the run. Every call but WriteLine may throw common::AppError: the run
/// then fails with that error and writes its report.
class FileHost {
 public:
  virtual ~FileHost() = default;

  /// Shows one of the run's lines, \a line without its line end ("wczytywanie
  /// pliku roz: NAME", "zapisywanie pliku srj: NAME", the report, "Input
  /// line N."). An error thrown here (the console failed) is not the file's:
  /// it escapes the run.
  virtual void WriteLine(std::string_view line) = 0;

  /// Opens the input, right after the reading line; throws the open error.
  /// Returns whether its pieces can be fed again from an earlier offset
  /// (common::Want::kRestart); when they cannot (a pipe), the run keeps
  /// the bytes it reads ahead instead.
  virtual bool OpenInput() = 0;

  /// The input is read to its end (no more restarts), before the saving
  /// line: the host may close it.
  virtual void CloseInput() {}

  /// Where the output named \a output_name goes, created before the first
  /// piece. It may keep a failure to create it until Commit.
  virtual common::ByteSink& CreateOutput(const std::string& output_name) = 0;

  /// Asked after the saving line: was an output of this name already written
  /// in this run, from another input? Then the run fails with the create
  /// error for \a output_name and ExistsText (the host may also throw that
  /// error itself).
  virtual bool WrittenBefore(const std::string& output_name) = 0;

  /// The system's text for a file that exists ("File exists" on Linux).
  virtual std::string ExistsText() = 0;

  /// Completes the output, once every byte of it was handed to the sink:
  /// it takes the output's place. Throws the create or write error.
  virtual void Commit() = 0;
};

/// The run of one ROZ file: the reading line, the input opened, the lines
/// converted into the output as the caller feeds the file's pieces, the
/// saving line, the output committed; or, on the first failure, the report
/// of it ("Exception at 00000000: KIND:", LF, the message; then "Input line
/// N." for an error of a line) and nothing saved.
///
///   FileRun run(host, name);
///   for (Want want = run.Start(); !want.done();) {
///     (go to want.offset when want.kind is kRestart)
///     piece = the next bytes of the file, read from there
///     want = piece.empty() ? run.End() : run.Feed(piece);
///   }
///   run.converted()
///
/// Every split of the file into pieces gives the same lines and bytes.
class FileRun {
 public:
  /// The run of the file named \a name, as it is shown and as the output's
  /// name is made from it (srj::OutputName).
  FileRun(FileHost& host, std::string name);
  FileRun(const FileRun&) = delete;
  FileRun& operator=(const FileRun&) = delete;
  ~FileRun();

  /// Writes the reading line, opens the input and creates the output.
  /// kMore from byte 0, or kDone when that failed (its report written).
  common::Want Start();

  /// Converts every line that the pieces fed so far complete and keeps the
  /// unfinished rest. \a piece begins at the offset the last answer named.
  common::Want Feed(std::string_view piece);

  /// Where the next bytes may be written in place of a Feed, while the
  /// last answer was not kDone; \a *room is set to how many (at least 1).
  /// Valid until the next call.
  char* Buffer(size_t* room);

  /// Feeds the \a size bytes written at Buffer.
  common::Want Filled(size_t size);

  /// The file ends where the pieces fed so far end. kRestart when the
  /// encoding decision needs bytes again; otherwise the run ends: the last
  /// line is converted, the saving line written, the output committed, and
  /// kDone.
  common::Want End();

  /// The input could not be read on (\a error, the read error): the file
  /// fails with it; its report is written.
  void Fail(const std::exception& error);

  /// True when the file was converted and its output committed.
  bool converted() const { return state_ == State::kConverted; }

 private:
  enum class State { kNew, kReading, kConverted, kFailed };

  // Runs \a step; on an error of the file writes its report and fails.
  template <typename Step>
  common::Want Guard(Step step);
  common::Want Finish();
  void Report(const std::exception& error);

  FileHost& host_;
  std::string name_;
  std::string output_name_;
  State state_ = State::kNew;
  std::unique_ptr<Converter> converter_;
};

/// The line after a run of \a count files, \a converted of them converted:
/// "wykonano" when all were, "przekonwertowano N z M plikow" when not.
std::string SummaryLine(int converted, int count);

}  // namespace convert

#endif  // CONVERT_FILE_RUN_H_
