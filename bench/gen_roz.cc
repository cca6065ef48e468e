// gen_roz: writes a large made-up ROZ timetable for measurements.
//
//   gen_roz [--size BYTES] [--trains N] [--encoding cp1250|utf8]
//           [--kind normal|filled] [--seed N] OUTPUT
//
// BYTES may end in k or M (1024 and 1048576). The default is 1M, Windows-1250,
// normal trains, the fixed seed; the same options always give the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/roz_generator.h"

namespace {

// Cuts one unit suffix off the end, reads the rest as decimal digits and multiplies: "2k" gives 2
// * 1024 = 2048. A small "m", a sign or a blank makes it return false. On false, value may already
// be changed ("12x" leaves 12), so callers must not use it then.
bool ParseCount(std::string_view text, uint64_t& value) {
  uint64_t unit = 1;
  if (!text.empty() && (text.back() == 'k' || text.back() == 'K')) {
    unit = 1024;
    text.remove_suffix(1);
  } else if (!text.empty() && text.back() == 'M') {
    unit = 1024 * 1024;
    text.remove_suffix(1);
  }
  // Tested after the suffix is cut, so a lone "k" is refused too.
  if (text.empty() || text.size() > 15)
    return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  value *= unit;
  return true;
}

// Returns the exit code for a bad command line, 2, so that main can return the call itself; a file
// failure ends with 1.
int Usage() {
  std::fputs(
      "usage: gen_roz [--size BYTES] [--trains N] [--encoding cp1250|utf8] "
      "[--kind normal|filled] [--seed N] OUTPUT\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t size = 1024 * 1024;
  uint64_t trains = 0;
  uint64_t seed = bench::RozGenerator::kDefaultSeed;
  bench::Encoding encoding = bench::Encoding::kCp1250;
  bench::Kind kind = bench::Kind::kNormal;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option given last has no value: it matches no option branch and, as it starts with "-",
    // ends in Usage.
    const bool has_value = i + 1 < argc;
    if (arg == "--size" && has_value) {
      if (!ParseCount(argv[++i], size))
        return Usage();
      // Size and train count displace each other, so the later option wins: "--size 4k --trains
      // 10" leaves size 0 and trains 10.
      trains = 0;
    } else if (arg == "--trains" && has_value) {
      if (!ParseCount(argv[++i], trains))
        return Usage();
      size = 0;
    } else if (arg == "--seed" && has_value) {
      if (!ParseCount(argv[++i], seed))
        return Usage();
    } else if (arg == "--encoding" && has_value) {
      const std::string_view name = argv[++i];
      if (name == "cp1250") {
        encoding = bench::Encoding::kCp1250;
      } else if (name == "utf8") {
        encoding = bench::Encoding::kUtf8;
      } else {
        return Usage();
      }
    } else if (arg == "--kind" && has_value) {
      const std::string_view name = argv[++i];
      if (name == "normal") {
        kind = bench::Kind::kNormal;
      } else if (name == "filled") {
        kind = bench::Kind::kFilled;
      } else {
        return Usage();
      }
    } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
      // A second name ends in Usage, since output is filled by then.
      output = arg;
    } else {
      return Usage();
    }
  }
  if (output.empty())
    return Usage();

  bench::RozGenerator generator(encoding, seed, kind);
  const std::string text = generator.MakeFile(size, trains);
  // Binary mode keeps the "\r\n" line ends as generated; text mode on Windows would write
  // "\r\r\n".
  std::FILE* file = std::fopen(output.c_str(), "wb");
  if (file == nullptr) {
    std::perror(output.c_str());
    return 1;
  }
  const bool written =
      std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The close comes first in the test so that it runs after a short write too; buffered bytes may
  // fail only here.
  if (std::fclose(file) != 0 || !written) {
    std::perror(output.c_str());
    return 1;
  }
  return 0;
}
