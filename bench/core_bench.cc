// core_bench: in-process timings of the core on made-up timetables.
//
// Bytes per second are bytes of ROZ input (of the lines for the tokenizer,
// of the integer texts for integer reading).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bench/roz_generator.h"
#include "common/error.h"
#include "common/want.h"
#include "convert/carriers.h"
#include "convert/converter.h"
#include "convert/integer.h"
#include "convert/line_check.h"
#include "convert/train.h"
#include "roz/line_reader.h"
#include "roz/tokenizer.h"

namespace {

// Bytes of the made-up texts: 4 MiB, or MIRTALON_BENCH_BYTES (such as
// 100000000 for the size the program and the page are measured on).
size_t TextBytes() {
  const char* const asked = std::getenv("MIRTALON_BENCH_BYTES");
  if (asked != nullptr && *asked != '\0') {
    return static_cast<size_t>(std::strtoull(asked, nullptr, 10));
  }
  return size_t{4} * 1024 * 1024;
}

const std::string& Text(bench::Encoding encoding) {
  static const std::string cp1250 =
      bench::RozGenerator(bench::Encoding::kCp1250).MakeFile(TextBytes());
  static const std::string utf8 =
      bench::RozGenerator(bench::Encoding::kUtf8).MakeFile(TextBytes());
  return encoding == bench::Encoding::kCp1250 ? cp1250 : utf8;
}

// Train lines of the UTF-8 text, header skipped.
std::vector<std::string_view> TrainLines() {
  const std::string& text = Text(bench::Encoding::kUtf8);
  std::vector<std::string_view> lines;
  size_t start = text.find("\r\n") + 2;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(std::string_view(text).substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

void BM_Tokenize(benchmark::State& state) {
  const std::vector<std::string_view> lines = TrainLines();
  roz::TokenList tokens;
  int64_t bytes = 0;
  size_t i = 0;
  for (auto _ : state) {
    const std::string_view line = lines[i];
    tokens.Tokenize(line);
    benchmark::DoNotOptimize(tokens.size());
    bytes += static_cast<int64_t>(line.size());
    if (++i == lines.size())
      i = 0;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Tokenize);

void BM_ReadInteger(benchmark::State& state) {
  static constexpr std::string_view kTexts[] = {
      "1",   "$A",   "-15", "16711680",   "$00FF00FF",
      "007", "none", "12a", "0x7FFFFFFF", "-2147483648",
  };
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string_view text : kTexts) {
      int32_t value = 0;
      benchmark::DoNotOptimize(convert::TryReadInteger(text, value));
      benchmark::DoNotOptimize(value);
      bytes += static_cast<int64_t>(text.size());
    }
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(std::size(kTexts)));
}
BENCHMARK(BM_ReadInteger);

void BM_Carriers(benchmark::State& state) {
  static constexpr std::string_view kCategories[] = {
      "MPi",  "ROar", "ROkmi", "TMcs", "IC",  "Rkm",
      "EIPi", "TLKi", "RPwk",  "OSr",  "TNc", "iPi",
  };
  convert::TPociagROZ train;
  for (auto _ : state) {
    for (const std::string_view category : kCategories) {
      train.RODZAJ.assign(category);
      train.PRZEWOZNIK.clear();
      convert::POPRPRZEW(train);
      benchmark::DoNotOptimize(train.RODZAJ.data());
    }
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(std::size(kCategories)));
}
BENCHMARK(BM_Carriers);

void BM_ReadTrain(benchmark::State& state) {
  // Lines tokenized beforehand, so that only the column reading, time
  // completion, carrier resolution and colour check are timed.
  const std::vector<std::string_view> lines = TrainLines();
  std::vector<roz::TokenList> tokens(1000);
  std::vector<int64_t> sizes;
  for (size_t i = 0; i < tokens.size(); ++i) {
    tokens[i].Tokenize(lines[i]);
    sizes.push_back(static_cast<int64_t>(lines[i].size()));
  }
  convert::TPociagROZ train;
  int64_t bytes = 0;
  size_t i = 0;
  for (auto _ : state) {
    convert::ReadTrain(tokens[i], train);
    benchmark::DoNotOptimize(train.RODZAJ.data());
    bytes += sizes[i];
    if (++i == tokens.size())
      i = 0;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadTrain);

// Reading alone: line splitting and the encoding, the text fed whole.
void BM_ReadLines(benchmark::State& state, bench::Encoding encoding) {
  const std::string& text = Text(encoding);
  for (auto _ : state) {
    roz::LineReader lines;
    bool settling = false;
    for (common::Want want; !want.done(); want = lines.want()) {
      if (want.offset < text.size()) {
        lines.Feed(std::string_view(text).substr(want.offset));
      } else {
        lines.End();
      }
      std::string_view line;
      for (;;) {
        if (settling) {
          if (!lines.Settled(line))
            break;
          settling = false;
        } else if (!lines.Next(line)) {
          break;
        } else if (lines.provisional()) {
          lines.Settle();
          settling = true;
          continue;
        }
        benchmark::DoNotOptimize(line.data());
      }
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_ReadLines, cp1250, bench::Encoding::kCp1250)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLines, utf8, bench::Encoding::kUtf8)
    ->Unit(benchmark::kMillisecond);

// The whole conversion of a text in memory, fed whole, as the program does
// it between reading and saving.
void BM_Convert(benchmark::State& state, bench::Encoding encoding) {
  const std::string& text = Text(encoding);
  for (auto _ : state) {
    convert::Converter converter;
    convert::ConvertBytes(converter, text);
    benchmark::DoNotOptimize(converter.document().text().data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_Convert, cp1250, bench::Encoding::kCp1250)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, utf8, bench::Encoding::kUtf8)
    ->Unit(benchmark::kMillisecond);

// The text with a bad first line (so that all of it is checked), or with
// every train line bad (its priority "x..."): the same number of bytes.
std::string BadText(bench::Encoding encoding, bool every_line) {
  std::string text = Text(encoding);
  if (!every_line) {
    return "x\r\n" + text.substr(3);
  }
  for (size_t start = text.find("\r\n") + 2; start < text.size();) {
    size_t at = start;
    for (int spaces = 0; spaces < 11; ++spaces) {
      at = text.find(' ', at) + 1;
    }
    text[at] = 'x';
    start = text.find("\r\n", start) + 2;
  }
  return text;
}

// Keeps the first 100 faults and counts the rest, as the page does.
class FaultList : public convert::LineCheck::Listener {
 public:
  void Fault(const convert::LineFault& fault) override {
    if (faults.size() < 100) {
      faults.push_back(fault);
    } else {
      ++more;
    }
  }
  std::vector<convert::LineFault> faults;
  int64_t more = 0;
};

// The conversion of a text that fails on its first line, then the check of
// the rest of it.
void BM_Check(benchmark::State& state, bench::Encoding encoding,
              bool every_line) {
  const std::string text = BadText(encoding, every_line);
  for (auto _ : state) {
    convert::Converter converter;
    FaultList list;
    convert::ConvertBytesChecking(converter, text, list);
    benchmark::DoNotOptimize(list.more);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_Check, first_line_cp1250, bench::Encoding::kCp1250, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, every_line_cp1250, bench::Encoding::kCp1250, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, first_line_utf8, bench::Encoding::kUtf8, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, every_line_utf8, bench::Encoding::kUtf8, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
