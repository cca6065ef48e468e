// convert/train.cc
#include "convert/train.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "convert/carriers.h"
#include "convert/integer.h"

namespace convert {

namespace {

// The largest colour: red + 256 * green + 65536 * blue, each 255.
constexpr int32_t kMaxColour = 0xFFFFFF;

// A flag column is set only by exactly "1".
bool IsOne(std::string_view token) { return token == "1"; }

// A maximum speed that reads as an integer is written as its absolute value
// in decimal; anything else is kept as written.
void NormaliseSpeed(std::string& value) {
  int32_t number = 0;
  if (!TryReadInteger(value, number)) {
    return;
  }
  // -2147483648 has no positive 32-bit counterpart and stays negative.
  const int64_t magnitude = number < 0 && number != INT32_MIN
                                ? -static_cast<int64_t>(number)
                                : static_cast<int64_t>(number);
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
  value.assign(buffer, result.ptr);
}

void RaiseFirstLetter(std::string& name) {
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') {
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
  }
}

// Hours and minutes alone ("07:05") get their seconds.
void CompleteTime(std::string& time) {
  if (time.size() == 5) {
    time.append(":00");
  }
}

}  // namespace

void ReadTrain(const roz::TokenList& SL2, TPociagROZ& POCIAG) {
  using roz::DECSTR;
  TPociagROZ& p = POCIAG;
  // Columns in increasing order, so that the first missing or bad column
  // is the one reported. Columns 14, 19, 20 and 22 are not used.
  DECSTR(SL2.At(0), p.TORY);
  p.BSZL = IsOne(SL2.At(1));
  DECSTR(SL2.At(2), p.DNI);
  DECSTR(SL2.At(3), p.ODJR);
  DECSTR(SL2.At(4), p.VWYJ);
  DECSTR(SL2.At(5), p.PP);
  DECSTR(SL2.At(6), p.POM);
  DECSTR(SL2.At(7), p.POP);
  DECSTR(SL2.At(8), p.OPMMAX);
  NormaliseSpeed(p.OPMMAX);
  DECSTR(SL2.At(9), p.OPPMAX);
  DECSTR(SL2.At(10), p.NUMER);
  p.HIER = ReadInteger(SL2.At(11));
  DECSTR(SL2.At(12), p.NUMER_POPRZ);
  DECSTR(SL2.At(13), p.ZWLOKA_POPRZ);
  DECSTR(SL2.At(15), p.ZESTAW);
  DECSTR(SL2.At(16), p.STOPS);
  DECSTR(SL2.At(17), p.WAIT4);
  DECSTR(SL2.At(18), p.ODJ);
  DECSTR(SL2.At(21), p.OPIS);
  DECSTR(SL2.At(23), p.NAZWA);
  DECSTR(SL2.At(24), p.JAZDAZ);
  DECSTR(SL2.At(25), p.JAZDADO);
  DECSTR(SL2.At(26), p.AZN);
  DECSTR(SL2.At(27), p.SYGNWJ);
  p.KOLOR = ReadInteger(SL2.At(28));
  DECSTR(SL2.At(29), p.RODZAJ);
  DECSTR(SL2.At(30), p.ODJS);
  DECSTR(SL2.At(31), p.PRZYJ);
  DECSTR(SL2.At(32), p.TORSTC);
  DECSTR(SL2.At(33), p.PRZYJS);
  DECSTR(SL2.At(34), p.STCPOCZ);
  DECSTR(SL2.At(35), p.STCKONC);
  DECSTR(SL2.At(36), p.KURS);
  DECSTR(SL2.At(37), p.INFO);
  p.TABELA = IsOne(SL2.At(38));
  p.SEPE = IsOne(SL2.At(39));
  DECSTR(SL2.At(40), p.LADUNEK);
  DECSTR(SL2.At(41), p.UWAGIEKSP);
  DECSTR(SL2.At(42), p.TYPPOC);
  DECSTR(SL2.At(43), p.RODZAJRJ);
  DECSTR(SL2.At(44), p.PPSK);
  DECSTR(SL2.At(45), p.PTWR);
  p.ROZL = IsOne(SL2.At(46));
  // The two stop columns may be missing; then they are empty.
  if (SL2.size() > 47) {
    DECSTR(SL2.At(47), p.POSTOJZAM);
  } else {
    p.POSTOJZAM.clear();
  }
  if (SL2.size() > 48) {
    DECSTR(SL2.At(48), p.TYPPOST);
  } else {
    p.TYPPOST.clear();
  }

  RaiseFirstLetter(p.JAZDAZ);
  RaiseFirstLetter(p.JAZDADO);
  CompleteTime(p.ODJS);
  CompleteTime(p.PRZYJ);
  CompleteTime(p.ODJ);
  CompleteTime(p.PRZYJS);
  p.PRZEWOZNIK.clear();
  POPRPRZEW(p);
  if (p.KOLOR < 0 || p.KOLOR > kMaxColour) {
    p.KOLOR = 0;
  }
}

}  // namespace convert
