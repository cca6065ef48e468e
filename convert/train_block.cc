// convert/train_block.cc
#include "convert/train_block.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace convert {

namespace {

// Room for "-2147483648", and for three of them with two commas.
constexpr size_t kNumberRoom = 12;
constexpr size_t kColourRoom = 3 * kNumberRoom;

// Writes \a value in decimal at \a out; returns the end.
char* PutNumber(char* out, char* end, int32_t value) {
  return std::to_chars(out, end, value).ptr;
}

std::string_view NumberText(int32_t value, char (&buffer)[kNumberRoom]) {
  char* const end = PutNumber(buffer, buffer + kNumberRoom, value);
  return std::string_view(buffer, static_cast<size_t>(end - buffer));
}

// The colour as "red,green,blue": `KOLOR` holds red + 256 * green +
// 65536 * blue.
std::string_view ColourText(int32_t KOLOR, char (&buffer)[kColourRoom]) {
  const int32_t CR = KOLOR % 256;
  const int32_t CG = ((KOLOR - CR) / 256) % 256;
  const int32_t CB = (((KOLOR - CR) / 256) - CG) / 256;
  char* const end = buffer + kColourRoom;
  char* p = PutNumber(buffer, end, CR);
  *p++ = ',';
  p = PutNumber(p, end, CG);
  *p++ = ',';
  p = PutNumber(p, end, CB);
  return std::string_view(buffer, static_cast<size_t>(p - buffer));
}

void WriteTrainLine(const TPociagROZ& POCIAG, srj::PropertyList& S,
                    srj::Document& SRJ) {
  const TPociagROZ& p = POCIAG;
  char colour[kColourRoom];
  char prior[kNumberRoom];
  S.Clear();
  S.PARAM("dni", p.DNI);
  S.PARAM("rodz", p.RODZAJ);
  S.PARAM("nazwa", p.NAZWA);
  S.PARAM("stacjap", p.STCPOCZ);
  S.PARAM("stacjak", p.STCKONC);
  S.PARAM("idw4", p.STOPS);
  S.PARAM("przewoznik", p.PRZEWOZNIK);
  S.PARAM("uwagieksp", p.UWAGIEKSP);
  S.PARAM("kolor", ColourText(p.KOLOR, colour));
  if (!p.TABELA) {
    S.PARAM("wwrj", "0");
  }
  if (!p.SEPE) {
    S.PARAM("wswdr", "0");
  }
  S.PARAM("typpoc", p.TYPPOC);
  S.PARAM("rodzajrj", p.RODZAJRJ);
  if (p.TYPPOC.view().find("dodatkowy") != std::string_view::npos) {
    S.PARAM("dod", "1");
  }
  if (p.PP == "0") {
    S.PARAM("nkrp", "1");
  }
  S.PARAM("infodod", p.INFO);
  S.PARAM("ladunek", p.LADUNEK);
  if (p.PTWR == "100") {
    S.PARAM("twr", "1");
  }
  if (p.PPSK == "100") {
    S.PARAM("psk", "1");
  }
  S.PARAM("rozlicz", p.ROZL ? "-1" : "0");
  S.PARAM("opistel", p.OPIS);
  S.PARAM("ppur", p.PP);
  S.PARAM("ppop", p.POP);
  S.PARAM("maxop", p.OPPMAX);
  S.PARAM("ppwyp", p.POM);
  S.PARAM("maxwyp", p.OPMMAX);
  if (p.PTWR != "0" && p.PTWR != "100") {
    S.PARAM("pptwr", p.PTWR);
  }
  if (p.PPSK != "0" && p.PPSK != "100") {
    S.PARAM("pppsk", p.PPSK);
  }
  S.PARAM("prior", NumberText(p.HIER, prior));
  S.PARAM("sklad", p.ZESTAW);
  S.PARAM("przejz", p.NUMER_POPRZ);
  S.PARAM("przejtmin", p.ZWLOKA_POPRZ);
  SRJ.AppendLine({"pociag\t", p.NUMER, S.text()});
}

}  // namespace

void WriteTrainBlock(const TPociagROZ& POCIAG, std::string_view ROZPOST,
                     srj::PropertyList& S, srj::Document& SRJ) {
  const TPociagROZ& p = POCIAG;
  WriteTrainLine(p, S, SRJ);

  // The station the train comes from: no arrival column.
  if (!p.JAZDAZ.empty()) {
    S.Clear();
    S.PARAM("toryszl", p.TORY);
    S.PARAM("vwypr", p.VWYJ);
    if (p.BSZL) {
      S.PARAM("wypdokm", "1");
    }
    SRJ.AppendLine({p.JAZDAZ, "\t\t", p.ODJS, S.text()});
  }

  S.Clear();
  S.PARAM("tor", p.TORSTC);
  S.PARAM("postzam", p.POSTOJZAM);
  S.PARAM("typpost", p.TYPPOST);
  if (p.AZN.size() > 1 && p.AZN[0] == '-') {
    S.PARAM("autozn", p.AZN.view().substr(1));
  }
  SRJ.AppendLine({ROZPOST, "\t", p.PRZYJ, "\t", p.ODJ, S.text()});

  // The station the train goes to: no departure column.
  if (!p.JAZDADO.empty()) {
    S.Clear();
    S.PARAM("sygwj", p.SYGNWJ);
    SRJ.AppendLine({p.JAZDADO, "\t", p.PRZYJS, "\t", S.text()});
  }

  SRJ.AppendLine(std::string_view());
}

}  // namespace convert
