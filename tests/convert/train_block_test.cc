// tests/convert/train_block_test.cc
#include "convert/train_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_sink.h"
#include "convert/train.h"
#include "roz/tokenizer.h"
#include "srj/document.h"
#include "tests/convert/train_line.h"

namespace convert {
namespace {

constexpr std::string_view kStart = "wersja mrj 1 utf8 tab 0\r\n\r\n";

// A train with every field set, so that each property of the train line
// is written.
TPociagROZ FullTrain() {
  TPociagROZ t;
  t.KOLOR = 65280;
  t.RODZAJ = "MP";
  t.NUMER = "12345";
  t.OPIS = "opis tel";
  t.NAZWA = "Tatry";
  t.ODJS = "09:00:00";
  t.PRZYJ = "10:00:00";
  t.TORSTC = "2";
  t.ODJ = "10:05:00";
  t.PRZYJS = "11:30:00";
  t.STCPOCZ = "Gdynia Gł.";
  t.STCKONC = "Zakopane";
  t.INFO = "info dod";
  t.LADUNEK = "węgiel";
  t.UWAGIEKSP = "uwagi";
  t.TYPPOC = "pociag dodatkowy";
  t.RODZAJRJ = "rj";
  t.PPSK = "100";
  t.PTWR = "100";
  t.JAZDAZ = "Kraków Gł.";
  t.JAZDADO = "Zakopane";
  t.ODJR = "R3";
  t.VWYJ = "60";
  t.TORY = "1 2";
  t.DNI = "D";
  t.KURS = "K36";
  t.POSTOJZAM = "5";
  t.TYPPOST = "ph";
  t.BSZL = true;
  t.PP = "0";
  t.POM = "41";
  t.POP = "42";
  t.OPMMAX = "120";
  t.OPPMAX = "130";
  t.NUMER_POPRZ = "123";
  t.ZWLOKA_POPRZ = "7";
  t.HIER = -3;
  t.AZN = "-12";
  t.STOPS = "W4";
  t.WAIT4 = "w17";
  t.SYGNWJ = "S1";
  t.ZESTAW = "EU07";
  t.TABELA = false;
  t.SEPE = false;
  t.ROZL = true;
  t.PRZEWOZNIK = "PKP INTERCITY";
  return t;
}

// Writes blocks into one document, as the line loop does.
class TrainBlockTest : public ::testing::Test {
 protected:
  // The block of \a train, as appended to the document.
  std::string Block(const TPociagROZ& train,
                    std::string_view post = "Posterunek") {
    const size_t before = SRJ_.text().size();
    WriteTrainBlock(train, post, SRJ_);
    return std::string(SRJ_.text().substr(before));
  }

  // The "pociag" line of \a train, without its line end.
  std::string TrainLineOf(const TPociagROZ& train) {
    const std::string block = Block(train);
    return block.substr(0, block.find("\r\n"));
  }

  srj::Document SRJ_;
};

TEST_F(TrainBlockTest, FullBlock) {
  EXPECT_EQ(
      "pociag\t12345\tdni=D\trodz=MP\tnazwa=Tatry\tstacjap=Gdynia Gł."
      "\tstacjak=Zakopane\tidw4=W4\tprzewoznik=PKP INTERCITY\tuwagieksp=uwagi"
      "\tkolor=0,255,0\twwrj=0\twswdr=0\ttyppoc=pociag dodatkowy"
      "\trodzajrj=rj\tdod=1\tnkrp=1\tinfodod=info dod\tladunek=węgiel\ttwr=1"
      "\tpsk=1\trozlicz=-1\topistel=opis tel\tppur=0\tppop=42\tmaxop=130"
      "\tppwyp=41\tmaxwyp=120\tprior=-3\tsklad=EU07\tprzejz=123"
      "\tprzejtmin=7\r\n"
      "Kraków Gł.\t\t09:00:00\ttoryszl=1 2\tvwypr=60\twypdokm=1\r\n"
      "Posterunek\t10:00:00\t10:05:00\ttor=2\tpostzam=5\ttyppost=ph"
      "\tautozn=12\r\n"
      "Zakopane\t11:30:00\t\tsygwj=S1\r\n"
      "\r\n",
      Block(FullTrain()));
}

// The two percentage properties, and the flags and conditions turned the
// other way from the full train.
TEST_F(TrainBlockTest, OtherWayRound) {
  TPociagROZ t = FullTrain();
  t.PTWR = "50";
  t.PPSK = "60";
  t.TABELA = true;
  t.SEPE = true;
  t.ROZL = false;
  t.PP = "40";
  t.TYPPOC = "pospieszny";
  t.HIER = 255;
  EXPECT_EQ(
      "pociag\t12345\tdni=D\trodz=MP\tnazwa=Tatry\tstacjap=Gdynia Gł."
      "\tstacjak=Zakopane\tidw4=W4\tprzewoznik=PKP INTERCITY\tuwagieksp=uwagi"
      "\tkolor=0,255,0\ttyppoc=pospieszny\trodzajrj=rj\tinfodod=info dod"
      "\tladunek=węgiel\trozlicz=0\topistel=opis tel\tppur=40\tppop=42"
      "\tmaxop=130\tppwyp=41\tmaxwyp=120\tpptwr=50\tpppsk=60\tprior=255"
      "\tsklad=EU07\tprzejz=123\tprzejtmin=7",
      TrainLineOf(t));
}

// Empty values leave their properties out; "kolor", "rozlicz" and "prior"
// are always written.
TEST_F(TrainBlockTest, EmptyTrain) {
  TPociagROZ t;
  t.TABELA = true;
  t.SEPE = true;
  EXPECT_EQ(
      "pociag\t\tkolor=0,0,0\trozlicz=0\tprior=0\r\n"
      "Posterunek\t\t\r\n"
      "\r\n",
      Block(t));
}

TEST_F(TrainBlockTest, Colour) {
  static const struct {
    int32_t KOLOR;
    const char* want;
  } kCases[] = {
      {0, "0,0,0"},          {255, "255,0,0"},          {65280, "0,255,0"},
      {16711680, "0,0,255"}, {16777215, "255,255,255"}, {0x123456, "86,52,18"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.KOLOR);
    TPociagROZ t;
    t.KOLOR = c.KOLOR;
    const std::string line = TrainLineOf(t);
    EXPECT_NE(std::string::npos,
              line.find("\tkolor=" + std::string(c.want) + "\t"))
        << line;
  }
}

// Each condition on a train with nothing else set: the properties it
// writes before "rozlicz" and after it.
TEST_F(TrainBlockTest, PropertyConditions) {
  const struct {
    const char* name;
    std::function<void(TPociagROZ&)> change;
    const char* before;
    const char* after;
  } kCases[] = {
      {"PTWR 100", [](TPociagROZ& t) { t.PTWR = "100"; }, "\ttwr=1", ""},
      {"PTWR 0", [](TPociagROZ& t) { t.PTWR = "0"; }, "", ""},
      {"PTWR 50", [](TPociagROZ& t) { t.PTWR = "50"; }, "", "\tpptwr=50"},
      {"PTWR 0100", [](TPociagROZ& t) { t.PTWR = "0100"; }, "", "\tpptwr=0100"},
      {"PTWR empty", [](TPociagROZ& t) { t.PTWR = ""; }, "", ""},
      {"PPSK 100", [](TPociagROZ& t) { t.PPSK = "100"; }, "\tpsk=1", ""},
      {"PPSK 0", [](TPociagROZ& t) { t.PPSK = "0"; }, "", ""},
      {"PPSK 50", [](TPociagROZ& t) { t.PPSK = "50"; }, "", "\tpppsk=50"},
      {"PPSK empty", [](TPociagROZ& t) { t.PPSK = ""; }, "", ""},
      {"both 100",
       [](TPociagROZ& t) {
         t.PTWR = "100";
         t.PPSK = "100";
       },
       "\ttwr=1\tpsk=1", ""},
      {"PP 0", [](TPociagROZ& t) { t.PP = "0"; }, "\tnkrp=1", "\tppur=0"},
      {"PP 00", [](TPociagROZ& t) { t.PP = "00"; }, "", "\tppur=00"},
      {"TYPPOC dodatkowy", [](TPociagROZ& t) { t.TYPPOC = "pociag dodatkowy"; },
       "\ttyppoc=pociag dodatkowy\tdod=1", ""},
      {"TYPPOC inside", [](TPociagROZ& t) { t.TYPPOC = "xdodatkowyx"; },
       "\ttyppoc=xdodatkowyx\tdod=1", ""},
      {"TYPPOC capital", [](TPociagROZ& t) { t.TYPPOC = "Dodatkowy"; },
       "\ttyppoc=Dodatkowy", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TPociagROZ t;
    t.TABELA = true;
    t.SEPE = true;
    t.PTWR = "0";
    t.PPSK = "0";
    c.change(t);
    EXPECT_EQ("pociag\t\tkolor=0,0,0" + std::string(c.before) + "\trozlicz=0" +
                  c.after + "\tprior=0",
              TrainLineOf(t));
  }
}

TEST_F(TrainBlockTest, Flags) {
  static const struct {
    bool TABELA;
    bool SEPE;
    bool ROZL;
    const char* want;
  } kCases[] = {
      {true, true, true, "\trozlicz=-1"},
      {false, true, false, "\twwrj=0\trozlicz=0"},
      {true, false, false, "\twswdr=0\trozlicz=0"},
      {false, false, true, "\twwrj=0\twswdr=0\trozlicz=-1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.TABELA) + std::to_string(c.SEPE) +
                 std::to_string(c.ROZL));
    TPociagROZ t;
    t.TABELA = c.TABELA;
    t.SEPE = c.SEPE;
    t.ROZL = c.ROZL;
    t.PTWR = "0";
    t.PPSK = "0";
    EXPECT_EQ("pociag\t\tkolor=0,0,0" + std::string(c.want) + "\tprior=0",
              TrainLineOf(t));
  }
}

TEST_F(TrainBlockTest, StopLines) {
  const struct {
    const char* name;
    std::function<void(TPociagROZ&)> change;
    std::string_view post;
    const char* want;  // the block without its "pociag" line
  } kCases[] = {
      {"no neighbours",
       [](TPociagROZ& t) {
         t.JAZDAZ.clear();
         t.JAZDADO.clear();
       },
       "Posterunek",
       "Posterunek\t10:00:00\t10:05:00\ttor=2\tpostzam=5\ttyppost=ph"
       "\tautozn=12\r\n\r\n"},
      {"no header post", [](TPociagROZ&) {}, "",
       "Kraków Gł.\t\t09:00:00\ttoryszl=1 2\tvwypr=60\twypdokm=1\r\n"
       "\t10:00:00\t10:05:00\ttor=2\tpostzam=5\ttyppost=ph\tautozn=12\r\n"
       "Zakopane\t11:30:00\t\tsygwj=S1\r\n\r\n"},
      {"bare stops",
       [](TPociagROZ& t) {
         t.TORY.clear();
         t.VWYJ.clear();
         t.BSZL = false;
         t.ODJS.clear();
         t.PRZYJ.clear();
         t.ODJ.clear();
         t.TORSTC.clear();
         t.POSTOJZAM.clear();
         t.TYPPOST.clear();
         t.AZN.clear();
         t.PRZYJS.clear();
         t.SYGNWJ.clear();
       },
       "P", "Kraków Gł.\t\t\r\nP\t\t\r\nZakopane\t\t\r\n\r\n"},
      {"one property each",
       [](TPociagROZ& t) {
         t.TORY.clear();
         t.BSZL = false;
         t.TORSTC.clear();
         t.POSTOJZAM.clear();
         t.AZN = "12";
       },
       "P",
       "Kraków Gł.\t\t09:00:00\tvwypr=60\r\n"
       "P\t10:00:00\t10:05:00\ttyppost=ph\r\n"
       "Zakopane\t11:30:00\t\tsygwj=S1\r\n\r\n"},
      {"autozn of a lone dash",
       [](TPociagROZ& t) {
         t.JAZDAZ.clear();
         t.JAZDADO.clear();
         t.AZN = "-";
       },
       "P", "P\t10:00:00\t10:05:00\ttor=2\tpostzam=5\ttyppost=ph\r\n\r\n"},
      {"autozn of two dashes",
       [](TPociagROZ& t) {
         t.JAZDAZ.clear();
         t.JAZDADO.clear();
         t.AZN = "--";
       },
       "P",
       "P\t10:00:00\t10:05:00\ttor=2\tpostzam=5\ttyppost=ph\tautozn=-"
       "\r\n\r\n"},
      {"only the to-station", [](TPociagROZ& t) { t.JAZDAZ.clear(); }, "P",
       "P\t10:00:00\t10:05:00\ttor=2\tpostzam=5\ttyppost=ph\tautozn=12\r\n"
       "Zakopane\t11:30:00\t\tsygwj=S1\r\n\r\n"},
      {"only the from-station", [](TPociagROZ& t) { t.JAZDADO.clear(); }, "P",
       "Kraków Gł.\t\t09:00:00\ttoryszl=1 2\tvwypr=60\twypdokm=1\r\n"
       "P\t10:00:00\t10:05:00\ttor=2\tpostzam=5\ttyppost=ph\tautozn=12\r\n"
       "\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TPociagROZ t = FullTrain();
    c.change(t);
    const std::string block = Block(t, c.post);
    EXPECT_EQ(c.want, block.substr(block.find("\r\n") + 2));
  }
}

TEST_F(TrainBlockTest, EmptyNumberLeavesAnEmptyColumn) {
  TPociagROZ t = FullTrain();
  t.NUMER.clear();
  EXPECT_EQ(0u, TrainLineOf(t).find("pociag\t\tdni=D\t"));
}

// The property list is shared by all lines: no property of one line shows
// on the next, nor in the next block.
TEST_F(TrainBlockTest, BlocksFollowEachOther) {
  TPociagROZ second;
  second.NUMER = "2";
  second.TABELA = true;
  second.SEPE = true;
  second.PTWR = "0";
  second.PPSK = "0";
  const std::string first_block = Block(FullTrain());
  EXPECT_EQ(
      "pociag\t2\tkolor=0,0,0\trozlicz=0\tprior=0\r\n"
      "Posterunek\t\t\r\n\r\n",
      Block(second));
  EXPECT_EQ(std::string(kStart) + first_block +
                "pociag\t2\tkolor=0,0,0\trozlicz=0\tprior=0\r\n"
                "Posterunek\t\t\r\n\r\n",
            SRJ_.text());
}

// Every column long and every condition that adds a property met: the
// block must stay in the room the writer asked for, which a build with
// assertions checks piece by piece. A value written and left out of that
// room is longer here than the room the keys have besides.
TEST_F(TrainBlockTest, LongValuesStayInTheRoomAskedFor) {
  const std::string value = "9" + std::string(3000, 'x');
  TrainLine columns;
  for (size_t i = 0; i < kTrainColumns; ++i) {
    columns.Set(i, value);
  }
  columns.Set(1, "1");                   // BSZL: "wypdokm"
  columns.Set(11, "-2147483648");        // HIER
  columns.Set(26, "-" + value);          // AZN: "autozn"
  columns.Set(28, "16777215");           // KOLOR
  columns.Set(29, value + "km");         // RODZAJ: a carrier
  columns.Set(38, "0");                  // TABELA: "wwrj"
  columns.Set(39, "0");                  // SEPE: "wswdr"
  columns.Set(42, value + "dodatkowy");  // TYPPOC: "dod"
  columns.Set(46, "1");                  // ROZL
  const std::string text = columns.Text();
  const std::string line = text + std::string(64, '\0');
  roz::TokenList tokens;
  tokens.Tokenize(std::string_view(line).substr(0, text.size()));
  TPociagROZ train;
  ReadTrain(tokens, train);

  const std::string block = Block(train, value);
  // Every value but the carrier's name: 23 on the train line, 4 on the
  // from-station's, 7 on the post's (its name among them), 3 on the
  // to-station's.
  size_t values = 0;
  for (size_t at = block.find(value); at != std::string::npos;
       at = block.find(value, at + value.size())) {
    ++values;
  }
  EXPECT_EQ(37u, values);
  EXPECT_NE(std::string::npos, block.find("\tprzewoznik=Koleje Mazowieckie"));
}

// A document that streams hands its text on in pieces as train blocks are
// written: with 4 MB of records it never holds more than 2 MiB, and the
// sink gets every byte, in order, in more than two writes.
TEST(TrainBlockStreamTest, FourMegabytesPassInPieces) {
  struct Sink : common::ByteSink {
    void Write(std::string_view bytes) override {
      text.append(bytes);
      ++writes;
    }
    std::string text;
    size_t writes = 0;
  } sink;
  srj::Document streamed;
  streamed.StreamTo(&sink);
  srj::Document whole;
  const TPociagROZ train = FullTrain();
  size_t most_held = 0;
  size_t written = 0;
  // A header line, then records only.
  streamed.AppendLine({"[posterunek]", "\tpost=Posterunek"});
  whole.AppendLine({"[posterunek]", "\tpost=Posterunek"});
  while (written < 4'000'000) {
    const size_t before = whole.text().size();
    WriteTrainBlock(train, "Posterunek", streamed);
    WriteTrainBlock(train, "Posterunek", whole);
    most_held = std::max(most_held, streamed.text().size());
    written += whole.text().size() - before;
  }
  streamed.Flush();
  EXPECT_LE(most_held, size_t{2} << 20);
  EXPECT_GT(sink.writes, 2u);
  EXPECT_EQ(whole.text().size(), sink.text.size());
  EXPECT_TRUE(whole.text() == sink.text);
  EXPECT_EQ(whole.line_count(), streamed.line_count());
}

}  // namespace
}  // namespace convert
