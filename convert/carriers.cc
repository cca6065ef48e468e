// convert/carriers.cc
#include "convert/carriers.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace convert {

namespace {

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
static_assert(std::size(kCarriers) <= 128, "the ending masks hold 128 entries");

}  // namespace

namespace {

// For every byte, the table entries whose code ends with it, one bit per
// entry in table order (entry i is bit i % 64 of word i / 64).
struct EndingMasks {
  uint64_t bits[256][2] = {};
};

constexpr EndingMasks MakeEndingMasks() {
  EndingMasks masks;
  for (size_t i = 0; i < std::size(kCarriers); ++i) {
    const auto last = static_cast<unsigned char>(kCarriers[i].code.back());
    masks.bits[last][i / 64] |= uint64_t{1} << (i % 64);
  }
  return masks;
}

constexpr EndingMasks kEndingMasks = MakeEndingMasks();

// The first entry at or after \a from whose code ends with \a last, or the
// table size.
size_t NextEndingWith(char last, size_t from) {
  const uint64_t(&bits)[2] =
      kEndingMasks.bits[static_cast<unsigned char>(last)];
  for (size_t word = from / 64; word < 2; ++word) {
    uint64_t candidates = bits[word];
    if (word == from / 64) {
      candidates &= ~uint64_t{0} << (from % 64);
    }
    if (candidates != 0) {
      return word * 64 + static_cast<size_t>(std::countr_zero(candidates));
    }
  }
  return std::size(kCarriers);
}

// Byte by byte from the end: codes are one or two bytes, too short to be
// worth a library compare.
bool EndsWith(std::string_view text, std::string_view code) {
  if (code.size() > text.size()) {
    return false;
  }
  const size_t shift = text.size() - code.size();
  for (size_t i = code.size(); i-- > 0;) {
    if (text[shift + i] != code[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

namespace {

// The names, each in room enough for the bytes a written value may have
// read after it, so that the record can refer to a name rather than copy
// it.
struct PaddedName {
  char text[80];
};

constexpr std::array<PaddedName, std::size(kCarriers)> MakePaddedNames() {
  std::array<PaddedName, std::size(kCarriers)> names{};
  for (size_t i = 0; i < std::size(kCarriers); ++i) {
    const std::string_view name = kCarriers[i].name;
    for (size_t k = 0; k < name.size(); ++k) {
      names[i].text[k] = name[k];
    }
  }
  return names;
}

constexpr std::array<PaddedName, std::size(kCarriers)> kPaddedNames =
    MakePaddedNames();

constexpr bool NamesHaveRoom() {
  for (const Carrier& carrier : kCarriers) {
    if (carrier.name.size() + srj::kTextSlack > sizeof(PaddedName::text)) {
      return false;
    }
  }
  return true;
}
static_assert(NamesHaveRoom());

// PRZEW's test and cut: true when \a ASKR was cut off \a rodzaj.
bool CutCode(Value& rodzaj, std::string_view ASKR) {
  // A code that is not at the end cannot match; this rules out nearly every
  // entry before any search.
  if (ASKR.empty() || !EndsWith(rodzaj.view(), ASKR)) {
    return false;
  }
  // Only the first occurrence counts: a code that also stands earlier in
  // the category does not match at its end.
  const size_t p = rodzaj.view().find(ASKR);
  if (p + ASKR.size() != rodzaj.size()) {
    return false;
  }
  rodzaj.Cut(p);
  return true;
}

}  // namespace

std::span<const Carrier> CarrierTable() { return kCarriers; }

void PRZEW(TPociagROZ& POCIAG, std::string_view ASKR, std::string_view ANAZWA) {
  if (CutCode(POCIAG.RODZAJ, ASKR)) {
    POCIAG.PRZEWOZNIK = ANAZWA;
  }
}

void POPRPRZEW(TPociagROZ& POCIAG) {
  // The same as PRZEW for every entry in table order, visiting only the
  // entries whose code ends with the category's current last byte. A cut
  // changes that byte, so the search goes on from the next entry with the
  // new one. The name is referred to, not copied.
  Value& rodzaj = POCIAG.RODZAJ;
  size_t i = 0;
  while (!rodzaj.empty()) {
    i = NextEndingWith(rodzaj.back(), i);
    if (i == std::size(kCarriers)) {
      break;
    }
    if (CutCode(rodzaj, kCarriers[i].code)) {
      POCIAG.PRZEWOZNIK.Refer(kPaddedNames[i].text, kCarriers[i].name.size());
    }
    ++i;
  }
}

}  // namespace convert
