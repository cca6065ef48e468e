// roz/tokenizer.cc
#include "roz/tokenizer.h"

#include "common/error.h"

namespace roz {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\r' || c == '\n'; }

}  // namespace

void TokenList::Tokenize(std::string_view line) {
  tokens_.clear();
  // The line ends at its first NUL, as a NUL-terminated text would.
  const size_t end = line.find('\0');
  if (end != std::string_view::npos) {
    line = line.substr(0, end);
  }
  const size_t n = line.size();
  size_t b = 0;
  size_t c = 0;
  char quote = 0;
  while (c < n) {
    const char ch = line[c];
    if (quote != 0 && ch == quote) {
      // A doubled quote character stays inside the quoted stretch.
      if (c + 1 < n && line[c + 1] == quote) {
        ++c;
      } else {
        quote = 0;
      }
    } else if (quote == 0 && (ch == '"' || ch == '\'')) {
      quote = ch;
    }
    if (quote == 0 && IsSeparator(line[c])) {
      if (c > b) {
        tokens_.push_back(line.substr(b, c - b));
      }
      ++c;
      b = c;
    } else {
      ++c;
    }
  }
  if (c > b) {
    tokens_.push_back(line.substr(b, c - b));
  }
}

std::string_view TokenList::At(size_t index) const {
  if (index >= tokens_.size()) {
    common::ThrowListIndexError(static_cast<int64_t>(index));
  }
  return tokens_[index];
}

void DECSTR(std::string_view ASTR, std::string& out) {
  if (ASTR == "none") {
    out.clear();
    return;
  }
  out.assign(ASTR);
  for (char& ch : out) {
    if (ch == '_') {
      ch = ' ';
    }
  }
}

std::string DECSTR(std::string_view ASTR) {
  std::string out;
  DECSTR(ASTR, out);
  return out;
}

}  // namespace roz
