// convert/train_block.cc
#include "convert/train_block.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "roz/tokenizer.h"
#include "srj/record_writer.h"

namespace convert {

namespace {

// Room for "-2147483648", and for three of them with two commas, and the
// slack a padded text has after it.
constexpr size_t kNumberRoom = 12 + srj::kTextSlack;
constexpr size_t kColourRoom = 3 * 12 + srj::kTextSlack;

// The decimal forms of 0 to 255, each followed by a comma: the parts of a
// colour, copied whole.
struct Byte {
  char text[4];
  uint8_t size;  // with the comma
};

constexpr std::array<Byte, 256> MakeBytes() {
  std::array<Byte, 256> bytes{};
  for (unsigned value = 0; value < 256; ++value) {
    Byte& b = bytes[value];
    unsigned n = 0;
    if (value >= 100) {
      b.text[n++] = static_cast<char>('0' + value / 100);
    }
    if (value >= 10) {
      b.text[n++] = static_cast<char>('0' + value / 10 % 10);
    }
    b.text[n++] = static_cast<char>('0' + value % 10);
    b.text[n++] = ',';
    b.size = static_cast<uint8_t>(n);
  }
  return bytes;
}

constexpr std::array<Byte, 256> kBytes = MakeBytes();

// Writes \a value in decimal at \a out; returns the end.
char* PutNumber(char* out, char* end, int32_t value) {
  return std::to_chars(out, end, value).ptr;
}

srj::PaddedText NumberText(int32_t value, char (&buffer)[kNumberRoom]) {
  if (value >= 0 && value < 256) {
    const Byte& b = kBytes[static_cast<size_t>(value)];
    std::memcpy(buffer, b.text, 4);
    return {buffer, size_t{b.size} - 1};
  }
  char* const end = PutNumber(buffer, buffer + kNumberRoom, value);
  return {buffer, static_cast<size_t>(end - buffer)};
}

// The colour as "red,green,blue": `KOLOR` holds red + 256 * green +
// 65536 * blue.
srj::PaddedText ColourText(int32_t KOLOR, char (&buffer)[kColourRoom]) {
  const int32_t CR = KOLOR % 256;
  const int32_t CG = ((KOLOR - CR) / 256) % 256;
  const int32_t CB = (((KOLOR - CR) / 256) - CG) / 256;
  char* p = buffer;
  if (KOLOR >= 0 && KOLOR <= 0xFFFFFF) {
    // Three bytes: each part from the table, the last without its comma.
    for (const int32_t part : {CR, CG, CB}) {
      const Byte& b = kBytes[static_cast<size_t>(part)];
      std::memcpy(p, b.text, 4);
      p += b.size;
    }
    return {buffer, static_cast<size_t>(p - buffer) - 1};
  }
  char* const end = buffer + kColourRoom;
  p = PutNumber(buffer, end, CR);
  *p++ = ',';
  p = PutNumber(p, end, CG);
  *p++ = ',';
  p = PutNumber(p, end, CB);
  return {buffer, static_cast<size_t>(p - buffer)};
}

// The fixed values, each with the room after it that a padded text has.
constexpr char kZero[srj::kTextSlack + 2] = "0";
constexpr char kOne[srj::kTextSlack + 2] = "1";
constexpr char kMinusOne[srj::kTextSlack + 3] = "-1";

constexpr srj::PaddedText Fixed(const char* text, size_t size) {
  return {text, size};
}

// \a value when \a condition holds, else the empty value, which PARAM
// skips: the choice takes no branch.
srj::PaddedText When(bool condition, srj::PaddedText value) {
  value.size &= size_t{0} - size_t{condition};
  return value;
}

// Whether \a value is exactly \a text (of 1 to 4 bytes). The bytes after a
// value may be read, so no branch asks for its length first.
template <size_t N>
bool IsExactly(const Value& value, const char (&text)[N]) {
  static_assert(N >= 2 && N <= 5);
  return (unsigned{value.size() == N - 1} &
          unsigned{std::memcmp(value.data(), text, N - 1) == 0}) != 0;
}

// A column or a property value with its marks: the first letter raised,
// the seconds added. Neither asks a branch.
void PutValue(srj::RecordWriter& w, const Value& value) {
  char* const start = w.out();
  w.Put(value.padded());
  const char first = start[0];
  start[0] = static_cast<char>(first - ('a' - 'A') * value.raise_first());
  char* const end = w.out();
  std::memcpy(end, ":00", 3);
  w.Rewind(end + 3 * size_t{value.seconds()});
}

// A text the block writes holds at most this much besides its values: the
// keys and separators of every line, the colour and the priority.
constexpr size_t kFixedRoom = 1024;

// Room for the block: every value once, the seconds of the four times
// (within the fixed room).
size_t BlockRoom(const TPociagROZ& p, std::string_view ROZPOST) {
  return kFixedRoom + ROZPOST.size() + p.RODZAJ.size() + p.NUMER.size() +
         p.OPIS.size() + p.NAZWA.size() + p.ODJS.size() + p.PRZYJ.size() +
         p.TORSTC.size() + p.ODJ.size() + p.PRZYJS.size() + p.STCPOCZ.size() +
         p.STCKONC.size() + p.INFO.size() + p.LADUNEK.size() +
         p.UWAGIEKSP.size() + p.TYPPOC.size() + p.RODZAJRJ.size() +
         p.PPSK.size() + p.PTWR.size() + p.JAZDAZ.size() + p.JAZDADO.size() +
         p.VWYJ.size() + p.TORY.size() + p.DNI.size() + p.POSTOJZAM.size() +
         p.TYPPOST.size() + p.PP.size() + p.POM.size() + p.POP.size() +
         p.OPMMAX.size() + p.OPPMAX.size() + p.NUMER_POPRZ.size() +
         p.ZWLOKA_POPRZ.size() + p.AZN.size() + p.STOPS.size() +
         p.SYGNWJ.size() + p.ZESTAW.size() + p.PRZEWOZNIK.size();
}

void WriteTrainLine(const TPociagROZ& POCIAG, srj::RecordWriter& w) {
  const TPociagROZ& p = POCIAG;
  char colour[kColourRoom];
  char prior[kNumberRoom];
  w.Put("pociag\t");
  w.Put(p.NUMER.padded());
  w.PARAM("dni", p.DNI.padded());
  w.PARAM("rodz", p.RODZAJ.padded());
  w.PARAM("nazwa", p.NAZWA.padded());
  w.PARAM("stacjap", p.STCPOCZ.padded());
  w.PARAM("stacjak", p.STCKONC.padded());
  w.PARAM("idw4", p.STOPS.padded());
  w.PARAM("przewoznik", p.PRZEWOZNIK.padded());
  w.PARAM("uwagieksp", p.UWAGIEKSP.padded());
  w.PARAM("kolor", ColourText(p.KOLOR, colour));
  w.PARAM("wwrj", When(!p.TABELA, Fixed(kZero, 1)));
  w.PARAM("wswdr", When(!p.SEPE, Fixed(kZero, 1)));
  w.PARAM("typpoc", p.TYPPOC.padded());
  w.PARAM("rodzajrj", p.RODZAJRJ.padded());
  // The values compared with hold neither "_" nor a blank, so values are
  // compared as the line gives them.
  if (p.TYPPOC.view().find("dodatkowy") != std::string_view::npos) {
    w.PARAM("dod", "1");
  }
  w.PARAM("nkrp", When(IsExactly(p.PP, "0"), Fixed(kOne, 1)));
  w.PARAM("infodod", p.INFO.padded());
  w.PARAM("ladunek", p.LADUNEK.padded());
  const bool twr = IsExactly(p.PTWR, "100");
  const bool psk = IsExactly(p.PPSK, "100");
  w.PARAM("twr", When(twr, Fixed(kOne, 1)));
  w.PARAM("psk", When(psk, Fixed(kOne, 1)));
  w.PARAM("rozlicz", p.ROZL ? Fixed(kMinusOne, 2) : Fixed(kZero, 1));
  w.PARAM("opistel", p.OPIS.padded());
  w.PARAM("ppur", p.PP.padded());
  w.PARAM("ppop", p.POP.padded());
  w.PARAM("maxop", p.OPPMAX.padded());
  w.PARAM("ppwyp", p.POM.padded());
  w.PARAM("maxwyp", p.OPMMAX.padded());
  w.PARAM("pptwr",
          When((unsigned{!IsExactly(p.PTWR, "0")} & unsigned{!twr}) != 0,
               p.PTWR.padded()));
  w.PARAM("pppsk",
          When((unsigned{!IsExactly(p.PPSK, "0")} & unsigned{!psk}) != 0,
               p.PPSK.padded()));
  w.PARAM("prior", NumberText(p.HIER, prior));
  w.PARAM("sklad", p.ZESTAW.padded());
  w.PARAM("przejz", p.NUMER_POPRZ.padded());
  w.PARAM("przejtmin", p.ZWLOKA_POPRZ.padded());
  w.EndLine();
}

}  // namespace

void WriteTrainBlock(const TPociagROZ& POCIAG, std::string_view ROZPOST,
                     srj::Document& SRJ) {
  const TPociagROZ& p = POCIAG;
  srj::RecordWriter w(SRJ, BlockRoom(p, ROZPOST));
  WriteTrainLine(p, w);

  // The station the train comes from: no arrival column.
  if (!p.JAZDAZ.empty()) {
    PutValue(w, p.JAZDAZ);
    w.Put("\t\t");
    PutValue(w, p.ODJS);
    w.PARAM("toryszl", p.TORY.padded());
    w.PARAM("vwypr", p.VWYJ.padded());
    w.PARAM("wypdokm", When(p.BSZL, Fixed(kOne, 1)));
    w.EndLine();
  }

  w.Put(ROZPOST);
  w.Put("\t");
  PutValue(w, p.PRZYJ);
  w.Put("\t");
  PutValue(w, p.ODJ);
  w.PARAM("tor", p.TORSTC.padded());
  w.PARAM("postzam", p.POSTOJZAM.padded());
  w.PARAM("typpost", p.TYPPOST.padded());
  // The first byte of a value may be read even when it is empty.
  w.PARAM("autozn", When((unsigned{p.AZN.size() > 1} &
                          unsigned{p.AZN.data()[0] == '-'}) != 0,
                         srj::PaddedText{p.AZN.data() + 1, p.AZN.size() - 1}));
  w.EndLine();

  // The station the train goes to: no departure column.
  if (!p.JAZDADO.empty()) {
    PutValue(w, p.JAZDADO);
    w.Put("\t");
    PutValue(w, p.PRZYJS);
    w.Put("\t");
    w.PARAM("sygwj", p.SYGNWJ.padded());
    w.EndLine();
  }

  w.EndLine();

  // Every "_" a value brought becomes a blank; nothing else the block
  // holds has one (the post name is decoded already).
  roz::BlanksToSpaces(w.begin(), static_cast<size_t>(w.out() - w.begin()));
  w.Finish();
}

}  // namespace convert
