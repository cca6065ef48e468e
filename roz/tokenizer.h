// roz/tokenizer.h: splitting a ROZ line into values and decoding values.
#ifndef ROZ_TOKENIZER_H_
#define ROZ_TOKENIZER_H_

#include <cstddef>
#include <cstdint>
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
  /// Only the first \a limit tokens are taken; the rest of the line is not
  /// looked at.
  void Tokenize(std::string_view line, size_t limit = SIZE_MAX);

  size_t size() const { return size_; }

  /// Tokens the list has room for (it never shrinks), besides the room
  /// Tokenize writes past the last token while it splits a block.
  size_t capacity() const {
    return tokens_.empty() ? 0 : tokens_.size() - kBlockTokens;
  }

  /// Token \a index, which must be below size().
  std::string_view operator[](size_t index) const { return tokens_[index]; }

  /// Token \a index. Throws the list index error when the line has fewer.
  std::string_view At(size_t index) const {
    if (index >= size_) [[unlikely]] {
      ThrowIndexError(index);
    }
    return tokens_[index];
  }

 private:
  [[noreturn]] static void ThrowIndexError(size_t index);

  // Tokens a block of 64 bytes can end.
  static constexpr size_t kBlockTokens = 64;

  // Room for as many tokens as the longest line so far can hold, or the
  // limit, and kBlockTokens more; the first size_ are those of the current
  // line. The room only
  // grows, so a line costs no allocation.
  std::vector<std::string_view> tokens_;
  size_t size_ = 0;
};

namespace internal {

/// Bit i of each mask stands for byte i of a block of 64.
struct BlockMasks {
  uint64_t separators;  // space, CR, LF
  uint64_t special;     // both quotes and NUL
};

/// The masks of the 64 bytes at \a p, 16 at a time where SSE2 is there.
BlockMasks Classify(const char* p);

/// The same a byte at a time; the tests hold the two against each other.
BlockMasks ClassifyScalar(const char* p);

}  // namespace internal

/// The other half of DECSTR for text written out: every "_" of the \a size
/// bytes at \a text becomes a space. It works in whole steps of 16 bytes,
/// so the bytes after the text up to the next multiple of 16 are read and
/// rewritten too ("_" among them made spaces): they must be the caller's.
void BlanksToSpaces(char* text, size_t size);

/// The same a byte at a time, exactly \a size bytes; the tests hold the two
/// against each other.
void BlanksToSpacesScalar(char* text, size_t size);

/// Decodes one ROZ value into \a out (replacing it): exactly "none" gives
/// the empty value; every "_" becomes a space.
void DECSTR(std::string_view ASTR, std::string& out);

/// The same, returning the value.
std::string DECSTR(std::string_view ASTR);

}  // namespace roz

#endif  // ROZ_TOKENIZER_H_
