// roz/line_list.h: the input line list.
#ifndef ROZ_LINE_LIST_H_
#define ROZ_LINE_LIST_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace roz {

/// An ordered list of lines held as places in one text that the list owns,
/// so copies and moves stay sound. Lines never hold CR or LF; NUL and every
/// other byte are line content.
class LineList {
 public:
  /// Replaces the contents by the lines of \a text. CR LF, a lone CR and a
  /// lone LF each end one line (so LF CR gives an empty line between); a
  /// break at the very end gives no empty last line.
  void SetText(std::string text);

  size_t size() const { return lines_.size(); }

  /// Size in bytes of the whole text last given to SetText, line breaks
  /// included (a guide for sizing the output).
  size_t text_size() const { return text_.size(); }

  /// Line \a index. Throws the list index error when it is out of range.
  std::string_view Line(size_t index) const;

  /// Every line followed by CR LF; the empty list joins to "".
  std::string Join() const;

  void Clear();

 private:
  struct Span {
    size_t begin;
    size_t size;
  };

  std::string text_;
  std::vector<Span> lines_;
};

}  // namespace roz

#endif  // ROZ_LINE_LIST_H_
