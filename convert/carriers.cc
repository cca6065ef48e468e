// convert/carriers.cc
#include "convert/carriers.h"

#include <iterator>

namespace convert {

namespace {

struct Carrier {
  std::string_view code;
  std::string_view name;
};

// The order matters: the two-letter codes are tried before the one-letter
// ones, and a later match replaces the name an earlier one set.
constexpr Carrier kCarriers[] = {
    {"ar", "Arriva RP"},
    {"ap", "DB Schenker Rail Polska - pasażerskie"},
    {"bp", "DB Schenker Rail Rybnik - pasażerskie"},
    {"cp", "PKP CARGO - pasażerskie"},
    {"cs", "PKP CARGO SERVICE"},
    {"ct", "CEMET"},
    {"da", "DLA"},
    {"dk", "DPNIK DOLKOM"},
    {"do", "ZRK DOM"},
    {"dt", "DLA"},
    {"ee", "CTL Express"},
    {"ei", "GreenChip Cargo"},
    {"ek", "CTL Kargo"},
    {"el", "CTL Logistics"},
    {"en", "Euronaft Trzebinia"},
    {"eo", "CTL Express"},
    {"ep", "CTL Reggio - pasażerskie"},
    {"er", "CTL Reggio - towarowe"},
    {"ex", "X-Train"},
    {"ez", "CTL Kolzap"},
    {"fp", "Freightliner PL - pasażerskie"},
    {"fr", "Freightliner PL - towarowe"},
    {"hs", "Hagans Logistic"},
    {"il", "ITL Polska"},
    {"kc", "Koleje Czeskie"},
    {"kd", "Koleje Dolnośląskie"},
    {"ke", "PKP Energetyka"},
    {"kl", "PUK KOLPREM"},
    {"km", "Koleje Mazowieckie"},
    {"ko", "PTK KOLTAR"},
    {"kr", "PCC Kolchem"},
    {"ks", "Koleje Śląskie"},
    {"kt", "ORLEN KolTrans"},
    {"kw", "SKM w Warszawie"},
    {"le", "ZNLE"},
    {"lv", "PHU „Lokomotiv”"},
    {"ma", "MAJKOLTRANS"},
    {"ph", "PHILIP"},
    {"pi", "PNI"},
    {"pm", "PPM-T"},
    {"pn", "PNUIK w Krakowie"},
    {"pp", "Pol-Miedź Trans"},
    {"pr", "PRK w Krakowie"},
    {"sk", "ZPiS „Spedkoks”"},
    {"st", "STK"},
    {"tc", "Transchem"},
    {"td", "ZPNTMiU TABOR"},
    {"tl", "Torpol"},
    {"ts", "„Tabor Szynowy” Opole"},
    {"tp", "S&K Train Transport"},
    {"tt", "S&K Train Transport"},
    {"wi", "WISKOL - towarowe"},
    {"wp", "WISKOL - pasażerskie"},
    {"wk", "Koleje Wielkopolskie"},
    {"xt", "Extrail"},
    {"zd", "DOLKOM"},
    {"ze", "PKP ENERGETYKA"},
    {"zn", "ZNI Stargard Szczeciński"},
    {"zz", "ZRK DOM"},
    {"a", "DB Schenker Rail Polska - towarowe"},
    {"b", "DB Schenker Rail Rybnik - towarowe"},
    {"c", "PKP CARGO - towarowe"},
    {"d", "PTK HOLDING"},
    {"e", "CTL Rail"},
    {"g", "PRKiInż."},
    {"h", "NZTK"},
    {"i", "PKP INTERCITY"},
    {"j", "Lotos Kolej"},
    {"k", "GATX Rail Poland"},
    {"m", "Rail Polska"},
    {"n", "DB Schenker Rail Coaltran"},
    {"o", "CTL Train"},
    {"p", "Pol-Miedź Trans"},
    {"r", "P. Regionalne"},
    {"s", "PKP SKM w Trójmieście"},
    {"t", "BOGDANKA"},
    {"u", "ZIK Zorblik Quantar"},
    {"v", "DB Schenker Rail Spedkol"},
    {"w", "Kolej Bałtycka"},
    {"x", "KP „Kotlarnia”"},
    {"y", "Transoda"},
    {"z", "UN - PKP PLK"},
};

static_assert(std::size(kCarriers) == 82);

}  // namespace

void PRZEW(TPociagROZ& POCIAG, std::string_view ASKR, std::string_view ANAZWA) {
  std::string& rodzaj = POCIAG.RODZAJ;
  if (ASKR.empty() || ASKR.size() > rodzaj.size()) {
    return;
  }
  // Only the first occurrence counts: a code that also stands earlier in
  // the category does not match at its end.
  const size_t p = rodzaj.find(ASKR);
  if (p != std::string::npos && p + ASKR.size() == rodzaj.size()) {
    rodzaj.resize(p);
    POCIAG.PRZEWOZNIK.assign(ANAZWA);
  }
}

void POPRPRZEW(TPociagROZ& POCIAG) {
  for (const Carrier& carrier : kCarriers) {
    PRZEW(POCIAG, carrier.code, carrier.name);
  }
}

}  // namespace convert
