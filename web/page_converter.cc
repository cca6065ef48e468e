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

#include "app/base/report.h"
#include "common/byte_sink.h"
#include "common/byte_source.h"
#include "common/error.h"
#include "convert/converter.h"
#include "roz/line_reader.h"
#include "srj/document.h"

// The worker's side of each call is a function it sets on the module
// object (web/worker.js).

// Copies up to SIZE bytes of the file from byte OFFSET on to DATA; how many
// (0 at its end), or -1 when the browser could not read them. Where the
// worker reads ahead, the module waits here for the bytes to come.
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

// The longest name a file can have on Linux, in bytes (NAME_MAX): a longer
// output name gets the create error the program gets there.
constexpr size_t kNameMax = 255;

void WriteLine(std::string_view text) { page_line(text.data(), text.size()); }

// The file the worker holds, read a piece at a time from the browser.
class PageSource : public common::ByteSource {
 public:
  size_t Read(char* data, size_t size) override {
    const double read = page_read(static_cast<double>(offset_), data, size);
    if (read < 0) {
      common::ThrowReadError();
    }
    const auto count = static_cast<size_t>(read);
    offset_ += count;
    return count;
  }

  bool Seek(uint64_t offset) override {
    offset_ = offset;
    return true;
  }

 private:
  uint64_t offset_ = 0;
};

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

// The reading line, the conversion and the saving line of one file, as the
// program has them; the output is kept only after all of it.
void ConvertFile(const std::string& name) {
  WriteLine("wczytywanie pliku roz: " + name);
  roz::LineReader SL(std::make_unique<PageSource>());
  const std::string output_name = srj::OutputName(name);
  PageSink output;
  convert::Converter converter;
  converter.document().StreamTo(&output);
  converter.ConvertLines(SL);
  SL.Close();
  WriteLine("zapisywanie pliku srj: " + output_name);
  if (page_earlier(output_name.data(), output_name.size()) ==
      static_cast<int>(Earlier::kOtherInput)) {
    // strerror(EEXIST), as the program on Linux shows it.
    common::ThrowCreateError(output_name, "File exists");
  }
  if (output_name.size() > kNameMax) {
    common::ThrowCreateError(output_name, "File name too long");
  }
  converter.document().Flush();
  output.Pass();
  page_keep(output_name.data(), output_name.size());
}

// The report of an error, as the program's application base writes it.
void ShowException(const std::exception& error) {
  std::string_view kind = common::kOptionError;
  std::string_view message = error.what();
  int64_t input_line = 0;
  if (const auto* app_error = dynamic_cast<const common::AppError*>(&error)) {
    kind = app_error->kind();
    input_line = app_error->input_line();
  } else if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    kind = "EOutOfMemory";
    message = "Out of memory";
  }
  WriteLine(app::base::ComposeReport(kind, message));
  if (input_line > 0) {
    WriteLine(app::base::InputLineNote(input_line));
  }
}

}  // namespace

bool ConvertReporting(const std::string& name) {
  try {
    ConvertFile(name);
  } catch (const std::exception& error) {
    ShowException(error);
    return false;
  }
  return true;
}

std::string SummaryLine(int converted, int count) {
  if (converted == count) {
    return "wykonano";
  }
  if (count == 1) {
    return "";
  }
  return "przekonwertowano " + std::to_string(converted) + " z " +
         std::to_string(count) + " plikow";
}

}  // namespace web

// What the worker calls.
extern "C" {

EMSCRIPTEN_KEEPALIVE int mirtalon_convert(const char* name) {
  return web::ConvertReporting(name) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void mirtalon_summary(int converted, int count) {
  const std::string line = web::SummaryLine(converted, count);
  if (!line.empty()) {
    page_line(line.data(), line.size());
  }
}

}  // extern "C"
