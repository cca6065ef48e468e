// tests/convert/carriers_test.cc
#include "convert/carriers.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/train.h"

namespace convert {
namespace {

struct Resolved {
  std::string RODZAJ;
  std::string PRZEWOZNIK;
};

Resolved Resolve(const std::string& category) {
  TPociagROZ train;
  train.RODZAJ = category;
  POPRPRZEW(train);
  return {std::string(train.RODZAJ.view()),
          std::string(train.PRZEWOZNIK.view())};
}

TEST(CarrierResolution, ChainedCategories) {
  static const struct {
    const char* category;
    const char* rodzaj;
    const char* przewoznik;
  } kCases[] = {
      {"MPi", "MP", "PKP INTERCITY"},
      // The two-letter code comes before the one-letter "r".
      {"ROar", "RO", "Arriva RP"},
      // "km" is not at the end; "i" cuts, then "m" cuts what is left and
      // names the carrier. "km" has already had its turn.
      {"ROkmi", "ROk", "Rail Polska"},
      {"Rkm", "R", "Koleje Mazowieckie"},
      // "cs" comes before "s" and "c"; "TM" then ends in no code.
      {"TMcs", "TM", "PKP CARGO SERVICE"},
      // The first "i" is not the end: no code matches.
      {"iPi", "iPi", ""},
      {"", "", ""},
      {"R", "R", ""},
      {"MPI", "MPI", ""},
      // A category that is only a code is cut to nothing.
      {"i", "", "PKP INTERCITY"},
      {"ar", "", "Arriva RP"},
      // "ap" cuts before the one-letter "p" has its turn.
      {"Pap", "P", "DB Schenker Rail Polska - pasażerskie"},
      // "tp" then "t": the two-letter cut leaves "Rt", which "t" cuts.
      {"Rttp", "R", "BOGDANKA"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.category);
    const Resolved got = Resolve(c.category);
    EXPECT_EQ(c.rodzaj, got.RODZAJ);
    EXPECT_EQ(c.przewoznik, got.PRZEWOZNIK);
  }
}

TEST(CarrierResolution, PrzewMatchesOnlyTheFirstOccurrenceAtTheEnd) {
  static const struct {
    const char* category;
    const char* code;
    const char* rodzaj;
    const char* przewoznik;
  } kCases[] = {
      {"Rkm", "km", "R", "N"}, {"kmkm", "km", "kmkm", ""},
      {"Rk", "km", "Rk", ""},  {"m", "km", "m", ""},
      {"R", "", "R", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.category) + " / " + c.code);
    TPociagROZ train;
    train.RODZAJ = c.category;
    PRZEW(train, c.code, "N");
    EXPECT_EQ(c.rodzaj, train.RODZAJ);
    EXPECT_EQ(c.przewoznik, train.PRZEWOZNIK);
  }
}

// Every entry of the table, behind a category letter that no code ends in:
// the code is cut and the name comes byte for byte.
TEST(CarrierResolution, EveryCode) {
  static const struct {
    const char* code;
    const char* name;
  } kCases[] = {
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
  EXPECT_EQ(82u, std::size(kCases));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    const Resolved got = Resolve(std::string("R") + c.code);
    EXPECT_EQ("R", got.RODZAJ);
    EXPECT_EQ(c.name, got.PRZEWOZNIK);
  }
}

}  // namespace
}  // namespace convert
