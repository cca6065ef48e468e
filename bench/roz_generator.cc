/*
 * Builds synthetic ROZ timetable text from one 64-bit state. The random choices made here come
 * from Next(), directly or through Below() and Chance(), so the order of the draws is part of the
 * output: adding, dropping or swapping one changes what follows for the same seed. MakeFile writes
 * the header, then trains until both minimums are met. Text with Polish letters has to pass
 * through AppendText, which turns the UTF-8 tables into the chosen encoding; ASCII pieces may be
 * appended directly.
 */
#include "bench/roz_generator.h"

#include <cstdlib>
#include <iterator>

namespace bench {
namespace {

// "_" stands for a blank inside a ROZ value.
constexpr std::string_view kStations[] = {
    "Kraków_Główny",
    "Łódź_Kaliska",
    "Gdańsk_Główny",
    "Poznań_Główny",
    "Wrocław_Główny",
    "Warszawa_Centralna",
    "Zielona_Góra",
    "Bielsko-Biała",
    "Częstochowa",
    "Rzeszów_Główny",
    "Białystok",
    "Świnoujście",
    "Szczecin_Główny",
    "Kielce",
    "Olsztyn_Główny",
    "Toruń_Główny",
    "Bydgoszcz_Główna",
    "Katowice",
    "Gliwice",
    "Żywiec",
    "Nowy_Sącz",
    "Zakopane",
    "Przemyśl_Główny",
    "Suwałki",
    "Ełk",
    "Piła_Główna",
    "Gorzów_Wielkopolski",
    "Jelenia_Góra",
    "Kłodzko_Miasto",
    "Opole_Główne",
    "Łowicz_Główny",
    "Skierniewice",
    "Koluszki",
    "Tarnów",
    "Oświęcim",
    "Sędziszów",
    "Kutno",
    "Włocławek",
    "Iława_Główna",
    "Malbork",
    "Tczew",
    "Słupsk",
    "Kołobrzeg",
    "Zgorzelec",
    "Legnica",
    "Głogów",
    "Leszno",
    "Ostrów_Wielkopolski",
    "Kalisz",
    "Sieradz",
    "Zduńska_Wola",
    "Chełm",
    "Lublin_Główny",
    "Dęblin",
    "Radom",
    "Skarżysko-Kamienna",
    "Český_Těšín",
    "Zebrzydowice",
    "Wałbrzych_Miasto",
    "Nowa_Sól",
};

// Categories as they stand before the carrier code.
constexpr std::string_view kCategories[] = {
    "MP", "RO", "TM", "TC", "EI", "IC", "TLK", "EIP",
    "R",  "OS", "PW", "TN", "LT", "RP", "TK",
};

// Carrier codes written after the category: two letters, one letter, two
// codes in a row, and none at all.
constexpr std::string_view kCarrierCodes[] = {
    "i", "i", "r", "r", "km", "ks", "kd", "ar", "cs",  "c",  "a", "wk",
    "s", "p", "x", "e", "tt", "kw", "il", "fr", "kmi", "rs", "",  "",
};

constexpr std::string_view kTrainNames[] = {
    "Chrobry", "Kormoran", "Słowacki",  "Ślązak",     "Giewont",
    "Bolko",   "Mehoffer", "Wawel",     "Karkonosze", "Przemyślanin",
    "Pogórze", "Żuławy",   "Łodzianin", "Hańcza",     "Ustronie",
};

constexpr std::string_view kKinds[] = {
    "osobowy",    "pociag_dodatkowy", "pospieszny",
    "ekspresowy", "towarowy",         "służbowy",
};

constexpr std::string_view kLoads[] = {
    "węgiel", "kruszywo", "kontenery", "paliwo", "drewno", "zboże",
};

// An entry must hold no blank, because a blank ends the column; words are joined with "_".
constexpr std::string_view kDays[] = {
    "D", "C", "1-5", "6,7", "(1)-(5)", "oprócz_sobót", "B",
};

// Appended without AppendText, so the entries must stay ASCII to be right in both encodings.
constexpr std::string_view kColours[] = {
    "255", "65280", "16711680", "0", "$FF00", "8421504", "$00FF00FF",
};

constexpr std::string_view kLimits[] = {
    "-15", "$10", "120", "007", "80", "-0",
};

// Windows-1250 bytes of the letters the name tables use.
struct Cp1250Letter {
  uint32_t code_point;
  // May be negative where char is signed; it is only copied to the output, not compared.
  char byte;
};
// Searched from the front for an equal code point, so the order of the rows is free. A new letter
// in a text needs its row here.
constexpr Cp1250Letter kCp1250Letters[] = {
    {0x0105, '\xB9'}, {0x0107, '\xE6'}, {0x0119, '\xEA'}, {0x0142, '\xB3'},
    {0x0144, '\xF1'}, {0x00F3, '\xF3'}, {0x015B, '\x9C'}, {0x017A, '\x9F'},
    {0x017C, '\xBF'}, {0x0104, '\xA5'}, {0x0106, '\xC6'}, {0x0118, '\xCA'},
    {0x0141, '\xA3'}, {0x0143, '\xD1'}, {0x00D3, '\xD3'}, {0x015A, '\x8C'},
    {0x0179, '\x8F'}, {0x017B, '\xAF'}, {0x010C, '\xC8'}, {0x011B, '\xEC'},
    {0x0161, '\x9A'}, {0x00ED, '\xED'}, {0x00FD, '\xFD'},
};

// Reduces any index to the table, so a raw draw can be passed: 20 in the six kLoads gives 20 % 6 =
// 2, "kontenery".
template <typename T, size_t N>
const T& Pick(const T (&table)[N], size_t index) {
  return table[index % N];
}

}  // namespace

// Any seed will do, zero too, since Next() adds its constant before it mixes. Train numbers start
// at 10000 whatever the seed.
RozGenerator::RozGenerator(Encoding encoding, uint64_t seed, Kind kind)
    : encoding_(encoding), kind_(kind), state_(seed) {}

// splitmix64: the same bytes on every platform and library, unlike the
// distributions of <random>.
uint64_t RozGenerator::Next() {
  // Only this sum is kept as state and wraps at 64 bits; the mixing below works on the copy.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Expects well-formed UTF-8. The UTF-8 form copies it unchecked; the other form handles one-byte
// and two-byte characters.
void RozGenerator::AppendText(std::string_view text, std::string& out) const {
  if (encoding_ == Encoding::kUtf8) {
    out.append(text);
    return;
  }
  for (size_t i = 0; i < text.size();) {
    // Unsigned, because a signed char from 0x80 up would be negative and pass for ASCII below.
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(text[i++]);
      continue;
    }
    // The tables hold two-byte letters only.
    const uint32_t cp = (uint32_t{lead & 0x1Fu} << 6) |
                        (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
    // For "ł", bytes C5 82, cp is 5 * 64 + 2 = 0x142, and the table gives B3.
    i += 2;
    bool found = false;
    for (const Cp1250Letter& letter : kCp1250Letters) {
      if (letter.code_point == cp) {
        out.push_back(letter.byte);
        found = true;
        break;
      }
    }
    // Stops the program rather than write text with a letter left out.
    if (!found)
      std::abort();
  }
}

// Collects the digits last first and writes them backwards: 305 is stored as 5, 0, 3. The do loop
// gives "0" for zero, and 24 places are enough for the 20 digits of the largest value.
void RozGenerator::AppendNumber(uint64_t value, std::string& out) const {
  char digits[24];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0)
    out.push_back(digits[--n]);
}

// Lowers only an ASCII capital: "Kutno" can become "kutno", but "Łowicz_Główny" keeps its first
// letter in either encoding. The start is remembered because out already holds the line so far.
void RozGenerator::AppendStation(std::string& out, bool lower_first) {
  const size_t start = out.size();
  AppendText(Pick(kStations, Next()), out);
  const char first = out[start];
  if (lower_first && first >= 'A' && first <= 'Z') {
    out[start] = static_cast<char>(first - 'A' + 'a');
  }
}

// One roll settles both presence and form: 0 to 3 "none", 4 to 74 without seconds, 75 to 89 with
// ":30", 90 to 99 with ":00". Roll 80, hour 7 and minute 5 give "07:05:30".
void RozGenerator::AppendTime(std::string& out) {
  const size_t roll = Below(100);
  if (roll < 4) {
    out.append("none");
    return;
  }
  const uint64_t hour = Below(24);
  const uint64_t minute = Below(60);
  if (hour < 10)
    out.push_back('0');
  AppendNumber(hour, out);
  out.push_back(':');
  if (minute < 10)
    out.push_back('0');
  AppendNumber(minute, out);
  if (roll >= 75)
    out.append(roll < 90 ? ":30" : ":00");
}

void RozGenerator::AppendHeader(std::string& out) {
  out.append("info ");
  AppendText(Pick(kStations, Next()), out);
  out.append(" 15.12.2024 ");
  AppendText("Jan_Kowalski", out);
  out.push_back(' ');
  AppendText("Rozkład_jazdy_posterunku_na_rok_2024/2025", out);
  out.append("\r\n");
}

void RozGenerator::AppendTrain(std::string& out) {
  if (kind_ == Kind::kFilled) {
    AppendFilledTrain(out);
  } else {
    AppendNormalTrain(out);
  }
}

// Up to column 45 each value is followed by its blank; from column 46 on the blank goes before the
// next value, so that none is left before the line end.
void RozGenerator::AppendNormalTrain(std::string& out) {
  const auto sep = [&] { out.push_back(' '); };
  // The argument is evaluated before the call, so a table draw in it is used up even when "none"
  // is written.
  const auto text_or_none = [&](std::string_view text, unsigned percent) {
    if (Chance(percent)) {
      AppendText(text, out);
    } else {
      out.append("none");
    }
    sep();
  };
  const auto small = [&](uint64_t bound) {
    AppendNumber(Below(bound), out);
    sep();
  };
  // Gives "0" for five rolls of ten, "100" for three and "50" for two.
  const auto percent_column = [&] {
    const size_t roll = Below(10);
    out.append(roll < 5 ? "0" : roll < 8 ? "100" : "50");
    sep();
  };

  small(4);                            // 0 TORY
  out.append(Chance(30) ? "1" : "0");  // 1 BSZL
  sep();
  text_or_none(Pick(kDays, Next()), 85);                      // 2 DNI
  text_or_none("R", 10);                                      // 3 ODJR
  text_or_none(Chance(50) ? "40" : "60", 50);                 // 4 VWYJ
  percent_column();                                           // 5 PP
  text_or_none("2", 30);                                      // 6 POM
  text_or_none("3", 30);                                      // 7 POP
  text_or_none(Pick(kLimits, Next()), 60);                    // 8 OPMMAX
  text_or_none("80", 40);                                     // 9 OPPMAX
  // Counts on through the generator's life, so a second file from the same generator does not
  // start at 10000 again.
  AppendNumber(static_cast<uint64_t>(train_number_++), out);  // 10 NUMER
  // Part of the same column, hence before the blank: "10000/1".
  if (Chance(20))
    out.append("/1");
  sep();
  if (Chance(10)) {  // 11 HIER
    out.append("$A");
  } else {
    AppendNumber(Below(10), out);
  }
  sep();
  text_or_none("61107", 10);  // 12 NUMER_POPRZ
  text_or_none("5", 10);      // 13 ZWLOKA_POPRZ
  out.append("0");            // 14
  sep();
  text_or_none(Chance(50) ? "EN57" : "ED72_2x", 40);  // 15 ZESTAW
  text_or_none("W4", 5);                              // 16 STOPS
  text_or_none("2", 5);                               // 17 WAIT4
  AppendTime(out);                                    // 18 ODJ
  sep();
  out.append("0 0");  // 19, 20
  sep();
  text_or_none("Pociąg_wagonami_bezprzedziałowymi", 15);  // 21 OPIS
  out.append("0");                                        // 22
  sep();
  text_or_none(Pick(kTrainNames, Next()), 30);  // 23 NAZWA
  if (Chance(90)) {                             // 24 JAZDAZ
    AppendStation(out, Chance(20));
  } else {
    out.append("none");
  }
  sep();
  if (Chance(90)) {  // 25 JAZDADO
    AppendStation(out, Chance(20));
  } else {
    out.append("none");
  }
  sep();
  text_or_none(Chance(50) ? "-12" : "-", 20);  // 26 AZN
  text_or_none("S1", 20);                      // 27 SYGNWJ
  if (Chance(70)) {                            // 28 KOLOR
    out.append(Pick(kColours, Next()));
  } else {
    AppendNumber(Below(16777216), out);
  }
  sep();
  out.append(Pick(kCategories, Next()));  // 29 RODZAJ
  // Joined to the category without a blank: "IC" and "km" make "ICkm". An empty code leaves the
  // category bare, and codes listed twice come up twice as often.
  out.append(Pick(kCarrierCodes, Next()));
  sep();
  AppendTime(out);  // 30 ODJS
  sep();
  AppendTime(out);  // 31 PRZYJ
  sep();
  out.append(Chance(80) ? "1" : "2a");  // 32 TORSTC
  sep();
  AppendTime(out);  // 33 PRZYJS
  sep();
  AppendStation(out, false);  // 34 STCPOCZ
  sep();
  AppendStation(out, false);  // 35 STCKONC
  sep();
  text_or_none("codziennie", 40);                 // 36 KURS
  text_or_none("Wagon_rowerowy_w_składzie", 15);  // 37 INFO
  out.append(Chance(70) ? "1" : "0");             // 38 TABELA
  sep();
  out.append(Chance(70) ? "1" : "0");  // 39 SEPE
  sep();
  text_or_none(Pick(kLoads, Next()), 20);  // 40 LADUNEK
  text_or_none("Uwaga:_zmiana_toru", 10);  // 41 UWAGIEKSP
  text_or_none(Pick(kKinds, Next()), 70);  // 42 TYPPOC
  text_or_none("P", 30);                   // 43 RODZAJRJ
  percent_column();                        // 44 PPSK
  percent_column();                        // 45 PTWR
  out.append(Chance(20) ? "1" : "0");      // 46 ROZL
  // 0, 1 or 2 further columns, which makes lines of 47, 48 or 49.
  const size_t extra = Below(3);           // 47, 48
  if (extra >= 1) {
    sep();
    text_or_none("5", 40);
    // Takes back the blank that text_or_none added. With both extras the line can end "0 5 ph" and
    // then CR LF directly.
    out.pop_back();
  }
  if (extra >= 2) {
    sep();
    text_or_none("ph", 40);
    out.pop_back();
  }
  out.append("\r\n");
}

// Sizes count encoded bytes, header included. With both minimums 0 only the header comes out. A
// second call goes on from the current state and so does not repeat the first file.
std::string RozGenerator::MakeFile(size_t min_bytes, size_t min_trains) {
  std::string out;
  // The spare room is for the header and the last train, which may run past min_bytes; a larger
  // min_trains just lets the string grow.
  out.reserve(min_bytes + 1024);
  AppendHeader(out);
  size_t trains = 0;
  while (out.size() < min_bytes || trains < min_trains) {
    AppendTrain(out);
    ++trains;
  }
  return out;
}

}  // namespace bench
