// roz/token_blocks.h: the split of a line 64 bytes at a time, shared by
// the tokenizer and the two builds of its block classifier (roz/simd_*.cc),
// each of which makes it with its own Classify.
#ifndef ROZ_TOKEN_BLOCKS_H_
#define ROZ_TOKEN_BLOCKS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "roz/tokenizer.h"

namespace roz::internal {

using Token = std::string_view;

/// The tokens of \a line from \a out on, at most up to \a last (with room
/// for kBlockTokens more past it): each block of 64 bytes becomes two bit
/// masks (separators; quotes and NUL), whose set bits are walked in order.
/// Returns the end of the tokens. Defined with the build's Classify.
Token* TokenizeBlocks(std::string_view line, Token* out, Token* last);

/// The rest of a line from block \a block, which holds a quote or a NUL
/// (the masks of its \a separators and of those, \a special), the current
/// token starting at \a b: the separators
/// before the first of them split as usual; a NUL ends the line as a
/// NUL-terminated text would, a quote hands the rest to the general rules,
/// on the line cut at its first NUL. Returns the end of the tokens.
Token* FinishFromSpecial(std::string_view line, size_t block,
                         uint64_t separators, uint64_t special, size_t b,
                         Token* out, Token* last);

/// TokenizeBlocks with the classifier \a kClassify, made where that is
/// defined, so that it is inlined in the walk.
template <BlockMasks (*kClassify)(const char*)>
Token* TokenizeBlocksWith(std::string_view line, Token* out,
                          Token* const last) {
  const char* const data = line.data();
  const size_t n = line.size();
  size_t b = 0;  // where the current token starts
  for (size_t block = 0; block < n; block += 64) {
    const char* p = data + block;
    char tail[64];
    if (n - block < 64) {
      // The last bytes, padded with a byte that needs no decision.
      std::memset(tail, 'A', sizeof tail);
      std::memcpy(tail, p, n - block);
      p = tail;
    }
    const BlockMasks m = kClassify(p);
    if (m.special == 0) [[likely]] {
      // Separators only: every one ends a token, which is kept when it is
      // not empty. The token is written either way, and the count of those
      // kept checked once for the block.
      for (uint64_t marks = m.separators; marks != 0; marks &= marks - 1) {
        const size_t c = block + static_cast<size_t>(std::countr_zero(marks));
        *out = std::string_view(data + b, c - b);
        out += size_t{c > b};
        b = c + 1;
      }
      if (out >= last) {
        return last;
      }
      continue;
    }
    return FinishFromSpecial(line, block, m.separators, m.special, b, out,
                             last);
  }
  if (n > b) {
    *out++ = std::string_view(data + b, n - b);
  }
  return out;
}

}  // namespace roz::internal

#endif  // ROZ_TOKEN_BLOCKS_H_
