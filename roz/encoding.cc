// roz/encoding.cc
#include "roz/encoding.h"

#include "roz/cp1250_forms.h"

namespace roz {

uint32_t Cp1250ToCodePoint(unsigned char byte) {
  return byte < 0x80 ? byte : internal::kUpperHalf[byte - 0x80];
}

std::string Cp1250ToUtf8(std::string_view text) {
  // A byte gives at most 3 bytes but is copied as 4, so for n bytes the last write may reach 3n +
  // 1; resize then trims to the length written.
  std::string out(3 * text.size() + 3, '\0');
  out.resize(Cp1250ToUtf8(text, out.data()));
  return out;
}

size_t Cp1250ToUtf8Scalar(std::string_view text, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  return static_cast<size_t>(internal::PutForms(in, text.size(), out) - out);
}

}  // namespace roz
