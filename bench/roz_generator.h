// bench/roz_generator.h: realistic ROZ timetables made up for measurements.
#ifndef BENCH_ROZ_GENERATOR_H_
#define BENCH_ROZ_GENERATOR_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

/// Byte form of the made-up text: Windows-1250 or UTF-8.
enum class Encoding { kCp1250, kUtf8 };

/// What the train lines look like: kNormal as the lines of a typical post
/// (many optional values "none", lines of about 200 bytes); kFilled with
/// most optional values given: per line 290 +- 10 bytes, 9 +- 1 values
/// "none", 5 +- 1 values holding "_" and 9 +- 1 Polish letters, spread over
/// the values at random.
enum class Kind { kNormal, kFilled };

/// Makes ROZ text: one header line, then train lines of 47 to 49 columns
/// with Polish station names, categories ending in carrier codes, times of
/// 5 and 8 bytes, colours, "none" values and "_" blanks. Lines end CR LF.
/// Every train line converts without error. The same seed gives the same
/// bytes.
class RozGenerator {
 public:
  explicit RozGenerator(Encoding encoding, uint64_t seed = kDefaultSeed,
                        Kind kind = Kind::kNormal);

  static constexpr uint64_t kDefaultSeed = 20240601;

  /// Appends the header line to \a out.
  void AppendHeader(std::string& out);

  /// Appends one train line of the generator's kind to \a out.
  void AppendTrain(std::string& out);

  /// A whole file: the header, then trains until it holds at least
  /// \a min_bytes bytes, and at least \a min_trains trains.
  std::string MakeFile(size_t min_bytes, size_t min_trains = 0);

 private:
  uint64_t Next();
  size_t Below(size_t bound) { return static_cast<size_t>(Next() % bound); }
  bool Chance(unsigned percent) { return Below(100) < percent; }

  /// Appends \a text (UTF-8) in the generator's encoding.
  void AppendText(std::string_view text, std::string& out) const;
  void AppendStation(std::string& out, bool lower_first);
  void AppendTime(std::string& out);
  void AppendNumber(uint64_t value, std::string& out) const;
  void AppendNormalTrain(std::string& out);
  // Defined in filled_train.cc.
  void AppendFilledTrain(std::string& out);

  Encoding encoding_;
  Kind kind_;
  uint64_t state_;
  int train_number_ = 10000;
};

}  // namespace bench

#endif  // BENCH_ROZ_GENERATOR_H_
