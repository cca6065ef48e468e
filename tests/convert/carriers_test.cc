// tests/convert/carriers_test.cc
#include "convert/carriers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Every entry of the table, through the whole resolution: behind a
// category letter that no code ends in, its code is cut and its name given;
// followed by that letter, it is left alone.
TEST(CarrierResolution, EveryEntryCutsItsCodeAtTheEndOnly) {
  ASSERT_FALSE(CarrierTable().empty());
  for (const Carrier& carrier : CarrierTable()) {
    SCOPED_TRACE(carrier.code);
    const std::string code(carrier.code);
    const Resolved cut = Resolve("R" + code);
    EXPECT_EQ("R", cut.RODZAJ);
    EXPECT_EQ(carrier.name, cut.PRZEWOZNIK);
    const Resolved kept = Resolve(code + "R");
    EXPECT_EQ(code + "R", kept.RODZAJ);
    EXPECT_EQ("", kept.PRZEWOZNIK);
  }
}

// The resolution is PRZEW for every entry in table order, each on what the
// entries before it left: so on every category of up to three bytes made of
// the codes' letters and a letter that ends none.
TEST(CarrierResolution, EveryShortCategoryAsPrzewInTableOrder) {
  std::string alphabet = "R";
  for (const Carrier& carrier : CarrierTable()) {
    for (const char ch : carrier.code) {
      if (alphabet.find(ch) == std::string::npos) {
        alphabet.push_back(ch);
      }
    }
  }
  std::vector<std::string> categories = {""};
  for (size_t from = 0; from < categories.size(); ++from) {
    const std::string shorter = categories[from];
    if (shorter.size() == 3) {
      break;
    }
    for (const char ch : alphabet) {
      categories.push_back(shorter + ch);
    }
  }
  TPociagROZ by_table;
  for (const std::string& category : categories) {
    by_table.RODZAJ = category;
    by_table.PRZEWOZNIK.clear();
    for (const Carrier& carrier : CarrierTable()) {
      PRZEW(by_table, carrier.code, carrier.name);
    }
    const Resolved got = Resolve(category);
    ASSERT_EQ(by_table.RODZAJ.text(), got.RODZAJ) << category;
    ASSERT_EQ(by_table.PRZEWOZNIK.text(), got.PRZEWOZNIK) << category;
  }
}

}  // namespace
}  // namespace convert
