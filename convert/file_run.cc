// convert/file_run.cc
#include "convert/file_run.h"

#include <utility>

#include "common/error.h"
#include "common/report.h"
#include "convert/converter.h"
#include "srj/document.h"

namespace convert {

namespace {

// A failure of the console itself is not the file's: it ends the whole run.
bool IsConsoleError(const std::exception& error) {
  // The pointer form of dynamic_cast gives null for other exception types, so a std::bad_alloc,
  // for instance, counts as the file's failure.
  const auto* app_error = dynamic_cast<const common::AppError*>(&error);
  return app_error != nullptr && app_error->kind() == common::kInOutError;
}

constexpr common::Want kDone = {common::Want::kDone, 0};

}  // namespace

FileRun::FileRun(FileHost& host, std::string name)
    : host_(host), name_(std::move(name)) {}

// Defined here because the header only forward-declares Converter, and unique_ptr needs the
// complete type to delete it.
FileRun::~FileRun() = default;

template <typename Step>
common::Want FileRun::Guard(Step step) {
  // Once the run has failed or converted, converter_ is gone; this check keeps later calls from
  // reaching it.
  if (state_ != State::kReading) {
    return kDone;
  }
  try {
    return step();
  } catch (const std::exception& error) {
    if (IsConsoleError(error)) {
      throw;
    }
    Report(error);
  }
  return kDone;
}

common::Want FileRun::Start() {
  if (state_ != State::kNew) {
    return kDone;
  }
  // Set before Guard, which would otherwise answer kDone without running the step.
  state_ = State::kReading;
  return Guard([this] {
    host_.WriteLine("wczytywanie pliku roz: " + name_);
    const bool can_restart = host_.OpenInput();
    // The document streams into the output as the lines are converted; the
    // output takes its place only after the saving line.
    output_name_ = srj::OutputName(name_);
    common::ByteSink& output = host_.CreateOutput(output_name_);
    converter_ = std::make_unique<Converter>();
    converter_->set_keeps_read_ahead(!can_restart);
    converter_->document().StreamTo(&output);
    return common::Want{common::Want::kMore, 0};
  });
}

common::Want FileRun::Feed(std::string_view piece) {
  return Guard([&] {
    const common::Want want = converter_->Feed(piece);
    return want.done() ? Finish() : want;
  });
}

// Bypasses Guard, so converter_ must exist: call it only after Start has succeeded and before an
// answer of kDone.
char* FileRun::Buffer(size_t* room) { return converter_->Buffer(room); }

common::Want FileRun::Filled(size_t size) {
  return Guard([&] {
    const common::Want want = converter_->Filled(size);
    return want.done() ? Finish() : want;
  });
}

common::Want FileRun::End() {
  return Guard([&] {
    const common::Want want = converter_->End();
    return want.done() ? Finish() : want;
  });
}

// Called inside the Guard of Feed, Filled or End, so an error thrown at any step here becomes the
// file's report.
common::Want FileRun::Finish() {
  host_.CloseInput();
  host_.WriteLine("zapisywanie pliku srj: " + output_name_);
  // A run does not put two timetables into one output, one after the other.
  if (host_.WrittenBefore(output_name_)) {
    common::ThrowCreateError(output_name_, host_.ExistsText());
  }
  // Flush comes first because Commit expects the sink to have every byte. The state changes only
  // after Commit returns, so a failing commit still ends as kFailed.
  converter_->document().Flush();
  host_.Commit();
  state_ = State::kConverted;
  converter_.reset();
  return kDone;
}

void FileRun::Fail(const std::exception& error) {
  // A run that has already ended keeps its outcome and gets no second report.
  if (state_ == State::kReading) {
    Report(error);
  }
}

void FileRun::Report(const std::exception& error) {
  // Set before any output, so the run counts as failed even if WriteLine throws.
  state_ = State::kFailed;
  converter_.reset();
  const common::ErrorParts parts = common::PartsOf(error);
  host_.WriteLine(common::ComposeReport(parts.kind, parts.message));
  // Lines count from 1, so only a positive number names one.
  if (parts.input_line > 0) {
    host_.WriteLine(common::InputLineNote(parts.input_line));
  }
}

std::string SummaryLine(int converted, int count) {
  // No files at all (0 of 0) also gives "wykonano"; 2 of 3 gives "przekonwertowano 2 z 3 plikow".
  if (converted == count) {
    return "wykonano";
  }
  return "przekonwertowano " + std::to_string(converted) + " z " +
         std::to_string(count) + " plikow";
}

}  // namespace convert
