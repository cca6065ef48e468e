// convert/integer.cc
#include "convert/integer.h"

#include <string>

#include "common/error.h"

namespace convert {

namespace {

// Value of \a c as a digit of \a base, or -1.
int DigitValue(char c, uint32_t base) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (base == 16 && c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (base == 16 && c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value >= 0 && static_cast<uint32_t>(value) < base ? value : -1;
}

}  // namespace

bool TryReadInteger(std::string_view text, int32_t& value) {
  if (text.size() > 255) {
    return false;
  }
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) {
    ++i;
  }
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t base = 10;
  if (i + 1 < n && text[i] == '0' &&
      (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < n) {
    switch (text[i]) {
    case '$':
    case 'x':
    case 'X':
      base = 16;
      ++i;
      break;
    case '&':
      base = 8;
      ++i;
      break;
    case '%':
      base = 2;
      ++i;
      break;
    default:
      break;
    }
  }
  if (i == n) {
    return false;
  }
  // Decimal values must fit 32 bits as they are written; prefixed values
  // are 32-bit patterns.
  const uint64_t limit = base != 10 ? 0xFFFFFFFFu
                         : negative ? 2147483648u
                                    : 2147483647u;
  uint64_t magnitude = 0;
  for (; i < n; ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) {
      return false;
    }
    magnitude = magnitude * base + static_cast<uint64_t>(digit);
    if (magnitude > limit) {
      return false;
    }
  }
  uint32_t bits = static_cast<uint32_t>(magnitude);
  if (negative) {
    bits = 0u - bits;
  }
  value = static_cast<int32_t>(bits);
  return true;
}

int32_t ReadInteger(std::string_view text) {
  int32_t value = 0;
  if (!TryReadInteger(text, value)) {
    std::string message;
    message.reserve(text.size() + 24);
    message.push_back('"');
    message.append(text);
    message.append("\" is an invalid integer");
    throw common::AppError(common::kConvertError, message);
  }
  return value;
}

}  // namespace convert
