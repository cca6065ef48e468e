// roz/line_list.h: the input line list.
#ifndef ROZ_LINE_LIST_H_
#define ROZ_LINE_LIST_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_contents.h"

namespace roz {

/// An ordered list of lines held as places in one text that the list owns,
/// so copies and moves stay sound. Lines never hold CR or LF; NUL and every
/// other byte are line content. The text may be Windows-1250: its lines are
/// then brought to UTF-8 one at a time as they are read, so that a large
/// file is never held twice.
class LineList {
 public:
  /// Replaces the contents by the lines of \a text. CR LF, a lone CR and a
  /// lone LF each end one line (so LF CR gives an empty line between); a
  /// break at the very end gives no empty last line.
  void SetText(std::string text);

  /// The same for the bytes of \a contents after the first \a skip; with
  /// \a from_cp1250 every line is converted from Windows-1250 to UTF-8 when
  /// it is read.
  void SetText(common::FileContents contents, size_t skip, bool from_cp1250);

  size_t size() const { return lines_.size(); }

  /// Size in bytes of the whole text last given to SetText, line breaks
  /// included (a guide for sizing the output).
  size_t text_size() const { return text().size(); }

  /// Line \a index. Throws the list index error when it is out of range.
  /// The view stays valid until the next call of Line or a change of the
  /// list.
  std::string_view Line(size_t index) const;

  /// Every line followed by CR LF; the empty list joins to "".
  std::string Join() const;

  void Clear();

 private:
  struct Span {
    size_t begin;
    size_t size;
  };

  std::string_view text() const { return contents_.bytes().substr(skip_); }

  common::FileContents contents_;
  size_t skip_ = 0;
  bool from_cp1250_ = false;
  // Room for the last line read from Windows-1250; a copy of the list
  // starts with none.
  struct Scratch {
    Scratch() = default;
    Scratch(const Scratch&) {}
    Scratch& operator=(const Scratch&) { return *this; }
    Scratch(Scratch&&) = default;
    Scratch& operator=(Scratch&&) = default;

    std::unique_ptr<char[]> data;
    size_t capacity = 0;
  };
  mutable Scratch converted_;
  std::vector<Span> lines_;
};

}  // namespace roz

#endif  // ROZ_LINE_LIST_H_
