// tests/srj/record_writer_test.cc
#include "srj/record_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "srj/document.h"

namespace srj {
namespace {

constexpr std::string_view kStart = "wersja mrj 1 utf8 tab 0\r\n\r\n";

// A text with the bytes after it that a padded text has.
struct Padded {
  explicit Padded(std::string_view text)
      : bytes(std::string(text) + std::string(kTextSlack, '_')),
        size(text.size()) {}
  operator PaddedText() const { return {bytes.data(), size}; }
  std::string bytes;
  size_t size;
};

TEST(RecordWriterTest, PARAM) {
  // The cases of the property list, each kind of value: padded, fixed and
  // any other.
  Document document;
  RecordWriter w(document, 200);
  w.Put("x");
  w.PARAM("dni", Padded(""));
  w.PARAM("dni", std::string_view());
  w.PARAM("rodz", Padded("EIC"));
  w.PARAM("nazwa", Padded(""));
  // Written as it comes: nothing is escaped.
  w.PARAM("opis", Padded("a\tb=c"));
  w.PARAM(std::string_view("x"), std::string_view(" "));
  w.PARAM("wwrj", "0");
  w.EndLine();
  w.PARAM("kolor", Padded("255,0,0"));
  w.EndLine();
  w.Finish();
  EXPECT_EQ(std::string(kStart) +
                "x\trodz=EIC\topis=a\tb=c\tx= \twwrj=0\r\n\tkolor=255,0,0\r\n",
            document.text());
  EXPECT_EQ(4u, document.line_count());
}

TEST(RecordWriterTest, ValuesOfEverySize) {
  // A padded value is copied in steps of 32 bytes: every length around
  // them, after keys of every length, each exactly.
  Document document;
  std::string want(kStart);
  for (size_t size = 0; size <= 100; ++size) {
    std::string value;
    for (size_t i = 0; i < size; ++i) {
      value.push_back(static_cast<char>('a' + (size + i) % 26));
    }
    RecordWriter w(document, 3 * size + 16);
    w.Put(Padded(value));
    w.PARAM("k", Padded(value));
    w.PARAM("przejtmin", Padded(value));
    w.EndLine();
    w.Finish();
    want += value;
    if (size != 0) {
      want += "\tk=" + value + "\tprzejtmin=" + value;
    }
    want += "\r\n";
  }
  EXPECT_EQ(want, document.text());
}

TEST(RecordWriterTest, RewindDropsWhatFollows) {
  Document document;
  RecordWriter w(document, 100);
  w.Put("info");
  char* const mark = w.out();
  w.PARAM("post", Padded("A"));
  w.Rewind(mark);
  w.Put("!");
  w.EndLine();
  w.Finish();
  EXPECT_EQ(std::string(kStart) + "info!\r\n", document.text());
}

}  // namespace
}  // namespace srj
