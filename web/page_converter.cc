// web/page_converter.cc
#include "web/page_converter.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "common/byte_sink.h"
#include "common/error.h"
#include "common/want.h"
#include "convert/converter.h"
#include "convert/file_run.h"
#include "web/page_check.h"

// The worker's side of each call is a function it sets on the module
// object (web/worker.js).

// Copies up to SIZE bytes of the file from byte OFFSET on to DATA; how many
// (0 at its end), or -1 when the browser could not read them. Where the
// worker reads ahead, the module waits here for the bytes to come. The
// conversion asks for the offset it needs next: after the last piece, or
// earlier again when the encoding decision read ahead.
EM_JS(double, page_read, (double offset, char* data, size_t size), {
  return Module.pageRead(offset, HEAPU8, data, size);
});

// Appends SIZE bytes at DATA to the output being written.
EM_JS(void, page_write, (const char* data, size_t size), {
  Module.pageWrite(HEAPU8, data, size);
});

// Shows the line of SIZE bytes (UTF-8) at TEXT.
EM_JS(void, page_line, (const char* text, size_t size), {
  Module.pageLine(HEAPU8.slice(text, text + size));
});

// Whether the run saved an output named NAME before (web::Earlier).
EM_JS(int, page_earlier, (const char* name, size_t size), {
  return Module.pageEarlier(HEAPU8.slice(name, name + size));
});

// Keeps the output written since the last call under NAME.
EM_JS(void, page_keep, (const char* name, size_t size), {
  Module.pageKeep(HEAPU8.slice(name, name + size));
});

namespace web {
namespace {

// The output, handed to the worker in pieces of about kPiece bytes: the
// worker makes each a blob, and a blob costs the browser much more than
// its bytes.
class PageSink : public common::ByteSink {
 public:
  static constexpr size_t kPiece = size_t{16} << 20;

  // Room for a whole piece, kept from one file to the next and written
  // through once, by the worker's warm-up: memory the browser gives a page
  // is slow to take into use the first time.
  PageSink() : pending_(Room()) {
    if (pending_.capacity() < kPiece) {
      pending_.resize(kPiece);
    }
    pending_.clear();
  }

  void Write(std::string_view bytes) override {
    if (pending_.size() + bytes.size() > kPiece) {
      Pass();
    }
    if (bytes.size() >= kPiece) {
      page_write(bytes.data(), bytes.size());
    } else {
      pending_.append(bytes);
    }
  }

  // Hands over what is held.
  void Pass() {
    if (!pending_.empty()) {
      page_write(pending_.data(), pending_.size());
      pending_.clear();
    }
  }

 private:
  static std::string& Room() {
    static std::string room;
    return room;
  }

  std::string& pending_;
};

// The page's side of a file's run: the file the worker holds, the output
// kept by the worker, the lines shown.
class PageFile : public convert::FileHost {
 public:
  void WriteLine(std::string_view line) override {
    page_line(line.data(), line.size());
  }
  bool OpenInput() override { return true; }
  common::ByteSink& CreateOutput(const std::string&) override {
    output_ = std::make_unique<PageSink>();
    return *output_;
  }
  bool WrittenBefore(const std::string& output_name) override {
    name_ = output_name;
    return page_earlier(output_name.data(), output_name.size()) ==
           static_cast<int>(Earlier::kOtherInput);
  }
  // strerror(EEXIST), as the program on Linux shows it.
  std::string ExistsText() override { return "File exists"; }
  void Commit() override {
    output_->Pass();
    page_keep(name_.data(), name_.size());
  }
  // Every bad line of a file that fails on a line.
  convert::LineCheck::Listener* Checker() override { return &faults_; }

  PageFaults& faults() { return faults_; }

 private:
  PageFaults faults_;
  std::unique_ptr<PageSink> output_;
  std::string name_;
};

}  // namespace

bool ConvertReporting(const std::string& name) {
  PageFile file;
  convert::FileRun run(file, name);
  bool complete = true;
  for (common::Want want = run.Start(); !want.done();) {
    size_t room = 0;
    char* const data = run.Buffer(&room);
    const double read = page_read(static_cast<double>(want.offset), data, room);
    if (read < 0) {
      complete = !run.checking();
      try {
        common::ThrowReadError();
      } catch (const common::AppError& error) {
        run.Fail(error);
      }
      break;
    }
    const auto size = static_cast<size_t>(read);
    want = size == 0 ? run.End() : run.Filled(size);
  }
  if (file.faults().started()) {
    file.faults().End(complete);
  }
  return run.converted();
}

bool ShowTimetable() {
  PageTimetable timetable;
  convert::Converter converter;
  for (common::Want want = converter.Check(timetable); !want.done();) {
    size_t room = 0;
    char* const data = converter.Buffer(&room);
    const double read = page_read(static_cast<double>(want.offset), data, room);
    if (read < 0) {
      return false;
    }
    const auto size = static_cast<size_t>(read);
    want = size == 0 ? converter.End() : converter.Filled(size);
  }
  timetable.Show();
  return true;
}

std::string SummaryLine(int converted, int count) {
  if (converted != count && count == 1) {
    return "";
  }
  return convert::SummaryLine(converted, count);
}

}  // namespace web

// What the worker calls.
extern "C" {

EMSCRIPTEN_KEEPALIVE int mirtalon_convert(const char* name) {
  return web::ConvertReporting(name) ? 1 : 0;
}

// The post's timetable of the file the worker holds, to the page.
EMSCRIPTEN_KEEPALIVE int mirtalon_timetable() {
  return web::ShowTimetable() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void mirtalon_summary(int converted, int count) {
  const std::string line = web::SummaryLine(converted, count);
  if (!line.empty()) {
    page_line(line.data(), line.size());
  }
}

}  // extern "C"
