// web/page_converter.cc
#include "web/page_converter.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "common/byte_sink.h"
#include "common/error.h"
#include "common/want.h"
#include "convert/converter.h"
#include "convert/file_run.h"
#include "web/page_check.h"

// The worker's side of each call is a function it sets on the module
// object (web/worker.js). A pointer reaches JavaScript as a signed number:
// above 2 GiB it is negative unless taken as `>>> 0`.

// Appends SIZE bytes at DATA to the output being written.
EM_JS(void, page_write, (const char* data, size_t size), {
  Module.pageWrite(HEAPU8, data >>> 0, size >>> 0);
});

// Shows the line of SIZE bytes (UTF-8) at TEXT.
EM_JS(void, page_line, (const char* text, size_t size), {
  Module.pageLine(HEAPU8.slice(text >>> 0, (text >>> 0) + (size >>> 0)));
});

// Whether the run saved an output named NAME before (web::Earlier).
EM_JS(int, page_earlier, (const char* name, size_t size), {
  return Module.pageEarlier(HEAPU8.slice(name >>> 0, (name >>> 0) + (size >>> 0)));
});

// Keeps the output written since the last call under NAME.
EM_JS(void, page_keep, (const char* name, size_t size), {
  Module.pageKeep(HEAPU8.slice(name >>> 0, (name >>> 0) + (size >>> 0)));
});

namespace web {
namespace {

// The longest name a file can have on Linux, in bytes (NAME_MAX): a longer
// output name gets the create error the program gets there.
constexpr size_t kNameMax = 255;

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

// The page's side of a file's run: the output kept by the worker, the lines
// shown. The file's pieces come from the worker, which can read them again
// from any offset.
class PageFile : public convert::FileHost {
 public:
  void WriteLine(std::string_view line) override {
    page_line(line.data(), line.size());
  }
  bool OpenInput() override { return true; }
  common::ByteSink& CreateOutput(const std::string& output_name) override {
    name_ = output_name;
    output_ = std::make_unique<PageSink>();
    return *output_;
  }
  bool WrittenBefore(const std::string& output_name) override {
    return page_earlier(output_name.data(), output_name.size()) ==
           static_cast<int>(Earlier::kOtherInput);
  }
  // strerror(EEXIST), as the program on Linux shows it.
  std::string ExistsText() override { return "File exists"; }
  void Commit() override {
    if (name_.size() > kNameMax) {
      common::ThrowCreateError(name_, "File name too long");
    }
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

// The post's timetable of a converted file, read again: the converter's
// check, which keeps what the table needs of each train.
struct TimetableRun {
  PageTimetable timetable;
  convert::Converter converter;
  bool failed = false;
};

// The run under way, one at a time: a file's conversion, or the reading
// of its timetable.
struct Current {
  std::unique_ptr<PageFile> file;
  std::unique_ptr<convert::FileRun> run;
  std::unique_ptr<TimetableRun> timetable;
  size_t room = 0;
  // Whether the check of a failed file's lines reached the file's end.
  bool complete = true;
};

Current& current() {
  static Current state;
  return state;
}

}  // namespace

double WantCode(const common::Want& want) {
  switch (want.kind) {
    case common::Want::kMore:
      return static_cast<double>(want.offset);
    case common::Want::kRestart:
      return -2.0 - static_cast<double>(want.offset);
    case common::Want::kDone:
      break;
  }
  return -1.0;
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

EMSCRIPTEN_KEEPALIVE double mirtalon_start(const char* name) {
  web::Current& now = web::current();
  now.file = std::make_unique<web::PageFile>();
  now.run = std::make_unique<convert::FileRun>(*now.file, name);
  now.complete = true;
  return web::WantCode(now.run->Start());
}

// Starts the reading of the post's timetable of the file named NAME; the
// same calls as a conversion's follow, and mirtalon_finish() gives the page
// the timetable (1) or tells that the file could not be read (0).
EMSCRIPTEN_KEEPALIVE double mirtalon_timetable(const char*) {
  web::Current& now = web::current();
  now.timetable = std::make_unique<web::TimetableRun>();
  web::TimetableRun& run = *now.timetable;
  return web::WantCode(run.converter.Check(run.timetable));
}

// Null when there is no room (the file's failure is reported then).
EMSCRIPTEN_KEEPALIVE char* mirtalon_buffer() {
  web::Current& now = web::current();
  try {
    return now.timetable ? now.timetable->converter.Buffer(&now.room)
                         : now.run->Buffer(&now.room);
  } catch (const std::exception& error) {
    if (now.timetable) {
      now.timetable->failed = true;
    } else {
      now.run->Fail(error);
    }
    return nullptr;
  }
}

EMSCRIPTEN_KEEPALIVE size_t mirtalon_room() { return web::current().room; }

EMSCRIPTEN_KEEPALIVE double mirtalon_filled(size_t size) {
  web::Current& now = web::current();
  return web::WantCode(now.timetable ? now.timetable->converter.Filled(size)
                                     : now.run->Filled(size));
}

EMSCRIPTEN_KEEPALIVE double mirtalon_end() {
  web::Current& now = web::current();
  return web::WantCode(now.timetable ? now.timetable->converter.End()
                                     : now.run->End());
}

EMSCRIPTEN_KEEPALIVE void mirtalon_fail() {
  web::Current& now = web::current();
  if (now.timetable) {
    now.timetable->failed = true;
    return;
  }
  now.complete = !now.run->checking();
  try {
    common::ThrowReadError();
  } catch (const common::AppError& error) {
    now.run->Fail(error);
  }
}

EMSCRIPTEN_KEEPALIVE int mirtalon_finish() {
  web::Current& now = web::current();
  if (now.timetable) {
    const bool read = !now.timetable->failed;
    if (read) {
      now.timetable->timetable.Show();
    }
    now.timetable.reset();
    return read ? 1 : 0;
  }
  const bool converted = now.run->converted();
  if (now.file->faults().started()) {
    now.file->faults().End(now.complete);
  }
  now.run.reset();
  now.file.reset();
  return converted ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void mirtalon_summary(int converted, int count) {
  const std::string line = web::SummaryLine(converted, count);
  if (!line.empty()) {
    page_line(line.data(), line.size());
  }
}

}  // extern "C"

#ifdef MIRTALON_PAGE_RESERVE_LOW
namespace web {
namespace {
// The test build: the first 2 GiB of the module's memory are taken before
// anything else, so that every buffer of a conversion lies above them.
// (In blocks of 512 MiB: the allocator gives none of 2 GiB.)
void* const reserved_low[] = {
    std::malloc(size_t{512} << 20), std::malloc(size_t{512} << 20),
    std::malloc(size_t{512} << 20), std::malloc(size_t{512} << 20)};
}  // namespace
}  // namespace web
#endif
