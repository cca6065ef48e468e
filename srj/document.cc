// srj/document.cc
#include "srj/document.h"

#include <cstring>
#include <memory>
#include <utility>

namespace srj {

namespace internal {

char* CopyLongText(char* out, const char* from, size_t n) {
  std::memcpy(out, from, n);
  return out + n;
}

// The caller passes the bytes in use as size, which must not exceed needed. Capacity comes out as
// 256 for a request of 100 and 600 for a request of 300.
void GrowBuffer(std::unique_ptr<char[]>& data, size_t size, size_t& capacity,
                size_t needed) {
  capacity = needed < 256 ? 256 : 2 * needed;
  // Not value-initialized: the bytes are written before they are read.
  std::unique_ptr<char[]> grown(new char[capacity]);
  // On the first growth data is still null, so there is nothing to copy from.
  if (size != 0) {
    std::memcpy(grown.get(), data.get(), size);
  }
  data = std::move(grown);
}

}  // namespace internal

Document::Document() {
  AppendLine(kVersionLine);
  AppendLine(std::string_view());
}

void Document::Grow(size_t needed) {
  internal::GrowBuffer(data_, size_, capacity_, needed);
}

// Text already appended goes out at once. Half a piece of extra room lets a line that starts just
// below the flush threshold fit without growing the buffer.
void Document::StreamTo(common::ByteSink* sink) {
  sink_ = sink;
  Reserve(kPieceSize + kPieceSize / 2);
  Flush();
}

// Only the size is reset: the buffer is reused and line_count() still counts the lines handed on.
// Without a sink the text stays.
void Document::Flush() {
  if (sink_ != nullptr) {
    sink_->Write(text());
    size_ = 0;
  }
}

void PropertyList::Grow(size_t needed) {
  internal::GrowBuffer(data_, size_, capacity_, needed);
}

// "a.ROZ" gives "a.srj", while a bare ".roz", only 4 bytes long, gives ".roz.srj".
std::string OutputName(std::string_view input) {
  std::string name(input);
  const size_t n = name.size();
  if (n >= 5) {
    std::string ext = name.substr(n - 4);
    for (char& ch : ext) {
      if (ch >= 'A' && ch <= 'Z') {
        ch = static_cast<char>(ch - 'A' + 'a');
      }
    }
    if (ext == ".roz") {
      name.resize(n - 4);
    }
  }
  name.append(".srj");
  return name;
}

}  // namespace srj
