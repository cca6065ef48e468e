// convert/integer.h: reading the integer columns of a train line.
#ifndef CONVERT_INTEGER_H_
#define CONVERT_INTEGER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace convert {

/// Reads \a text as an integer: leading spaces and tabs, an optional sign,
/// an optional radix prefix ("$", "0x", "0X", "x", "X" hexadecimal, "&"
/// octal, "%" binary), one or more digits, nothing else. Decimal values must
/// fit 32 bits; prefixed values may reach 4294967295 and are taken as 32-bit
/// two's complement. Texts over 255 bytes are invalid. Returns false when
/// \a text is no valid integer.
bool TryReadInteger(std::string_view text, int32_t& value);

/// The message of the convert error for \a text: "\"TEXT\" is an invalid
/// integer".
std::string InvalidIntegerMessage(std::string_view text);

/// The same as TryReadInteger; throws the convert error
/// (InvalidIntegerMessage) where \a text is no valid integer.
int32_t ReadInteger(std::string_view text);

}  // namespace convert

#endif  // CONVERT_INTEGER_H_
