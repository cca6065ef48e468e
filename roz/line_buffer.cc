// roz/line_buffer.cc
#include "roz/line_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "roz/line_scan.h"

namespace roz {

void LineBuffer::Grow() {
  // Two sizes up to a piece: a file that outgrows the first leaves only
  // that small block behind. Past that the buffer doubles, by at most
  // kLargestGrowth at a time: a 32-bit allocator (the page's WebAssembly)
  // gives no block of 2 GiB or more, while a line may pass 1 GiB.
  constexpr size_t kLargestGrowth = size_t{512} << 20;
  const size_t capacity =
      capacity_ == 0           ? kFirstCapacity
      : capacity_ < kPieceSize ? kPieceSize
                               : capacity_ + std::min(capacity_, kLargestGrowth);
  char* const grown =
      static_cast<char*>(std::realloc(buffer_.get(), capacity + kLineSlack));
  if (grown == nullptr) {
    throw std::bad_alloc();
  }
  buffer_.release();
  buffer_.reset(grown);
  capacity_ = capacity;
}

char* LineBuffer::Room(size_t* room) {
  // The unfinished line moves to the front.
  if (pos_ != 0) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    scan_ = scan_ > pos_ ? scan_ - pos_ : 0;
    if (cut_ != kNoCut) {
      cut_ -= pos_;
    }
    pos_ = 0;
  }
  // The buffer grows when it holds nothing but that line, and, while it is
  // smaller than a piece, when the bytes taken so far reach its size.
  if (capacity_ - end_ < kLeastRoom ||
      (capacity_ < kPieceSize && taken_ >= capacity_)) {
    Grow();
  }
  *room = capacity_ - end_;
  return buffer_.get() + end_;
}

std::string_view LineBuffer::open() const {
  const size_t floor = cut_ != kNoCut ? cut_ : pos_;
  return std::string_view(buffer_.get() + floor, end_ - floor);
}

bool LineBuffer::TakeLineFeed() {
  if (!skip_lf_) {
    return true;
  }
  if (pos_ == end_) {
    return ended_;
  }
  if (buffer_.get()[pos_] == '\n') {
    ++pos_;
  }
  skip_lf_ = false;
  return true;
}

bool LineBuffer::SkipBlankLines() {
  for (;;) {
    if (!TakeLineFeed()) {
      return false;
    }
    if (end_ - pos_ < kScanBlock) {
      return ended_;
    }
    const BlankRun run = SkipBlank(buffer_.get() + pos_, end_ - pos_);
    if (run.line_ends == 0) {
      return true;
    }
    const size_t scanned_end = pos_ + run.scanned;
    number_ += run.line_ends;
    pos_ += run.line_start;
    skip_lf_ = run.ends_with_cr;
    // Stopped at a block with other bytes, rather than at the end of what
    // is held.
    if (scanned_end + kScanBlock <= end_) {
      TakeLineFeed();
      return true;
    }
  }
}

void LineBuffer::TryCut() {
  const size_t kept =
      cut_rule_->KeptEnd(std::string_view(buffer_.get() + pos_, end_ - pos_));
  // The last value needed must be followed by a byte here, or the rest of
  // it may still be to come.
  if (kept < end_ - pos_) {
    cut_ = pos_ + kept;
    dropped_check_ = common::Utf8Check();
    dropped_valid_ = true;
  }
}

void LineBuffer::DropTail(size_t end) {
  if (check_dropped_ &&
      !dropped_check_.Add(std::string_view(buffer_.get() + cut_, end - cut_))) {
    dropped_valid_ = false;
  }
}

bool LineBuffer::Next(std::string_view& line) {
  cut_line_ = false;
  if (!TakeLineFeed()) {
    return false;
  }
  if (scan_ < pos_) {
    scan_ = pos_;
  }
  size_t q = FindBreak(buffer_.get(), scan_, end_);
  if (q == end_) {
    if (!ended_) {
      // A line that fills the buffer is kept only as far as the rule says,
      // when that part is all there: the buffer need not grow for the rest.
      if (cut_ == kNoCut && cut_rule_ != nullptr && full()) {
        TryCut();
      }
      if (cut_ != kNoCut) {
        DropTail(end_);
        end_ = cut_;
      }
      scan_ = end_;
      return false;
    }
    if (pos_ == end_) {
      return false;
    }
  }
  size_t line_end = q;
  if (cut_ != kNoCut) {
    DropTail(q);
    if (check_dropped_ && !dropped_check_.Complete()) {
      dropped_valid_ = false;
    }
    line_end = cut_;
    cut_ = kNoCut;
    cut_line_ = true;
  }
  line = std::string_view(buffer_.get() + pos_, line_end - pos_);
  if (q < end_) {
    if (buffer_.get()[q] == '\r') {
      if (q + 1 < end_) {
        q += buffer_.get()[q + 1] == '\n' ? size_t{1} : size_t{0};
      } else {
        skip_lf_ = true;
      }
    }
    ++q;
  }
  pos_ = q;
  scan_ = q;
  ++number_;
  return true;
}

void LineBuffer::Release() {
  buffer_.reset();
  capacity_ = pos_ = end_ = scan_ = 0;
  cut_ = kNoCut;
  cut_line_ = false;
}

}  // namespace roz
