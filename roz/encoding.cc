// roz/encoding.cc
#include "roz/encoding.h"

#include <cstring>

#include "roz/cp1250_forms.h"

namespace roz {

namespace {

using internal::kForms;
using internal::kUpperHalf;
using internal::Utf8Form;

}  // namespace

uint32_t Cp1250ToCodePoint(unsigned char byte) {
  return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
}

std::string Cp1250ToUtf8(std::string_view text) {
  std::string out(3 * text.size() + 3, '\0');
  out.resize(Cp1250ToUtf8(text, out.data()));
  return out;
}

size_t Cp1250ToUtf8Scalar(std::string_view text, char* out) {
  char* p = out;
  for (const char c : text) {
    const Utf8Form& form = kForms[static_cast<unsigned char>(c)];
    std::memcpy(p, form.bytes, 4);
    p += form.size;
  }
  return static_cast<size_t>(p - out);
}

}  // namespace roz
