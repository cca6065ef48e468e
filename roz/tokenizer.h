// roz/tokenizer.h: splitting a ROZ line into values and decoding values.
#ifndef ROZ_TOKENIZER_H_
#define ROZ_TOKENIZER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace roz {

/// The values (tokens) of one ROZ line, as views into that line. One list
/// serves the whole run; each Tokenize starts it from empty.
class TokenList {
 public:
  /// Replaces the contents by the tokens of \a line: only the space
  /// separates, runs of spaces give no empty token, a double or single
  /// quote groups up to its partner (a doubled quote stays inside) and stays
  /// in the token, an unclosed quote runs to the end, a NUL ends the line.
  void Tokenize(std::string_view line);

  size_t size() const { return tokens_.size(); }

  /// Token \a index. Throws the list index error when the line has fewer.
  std::string_view At(size_t index) const;

 private:
  std::vector<std::string_view> tokens_;
};

/// Decodes one ROZ value into \a out (replacing it): exactly "none" gives
/// the empty value; every "_" becomes a space.
void DECSTR(std::string_view ASTR, std::string& out);

/// The same, returning the value.
std::string DECSTR(std::string_view ASTR);

}  // namespace roz

#endif  // ROZ_TOKENIZER_H_
