// roz/line_reader.cc
#include "roz/line_reader.h"

#include <cstring>
#include <new>
#include <utility>

#include "common/error.h"
#include "roz/encoding.h"
#include "roz/line_scan.h"

namespace roz {

namespace {

// Room the buffer keeps free for a piece of UTF-16 text decoded into it.
constexpr size_t kLeastRoom = 64;

// A buffer of \a size bytes left as they are: they are written before they
// are read.
std::unique_ptr<char[]> NewBuffer(size_t size) {
  return std::unique_ptr<char[]>(new char[size]);
}

}  // namespace

LineReader::LineReader(std::unique_ptr<common::ByteSource> source)
    : source_(std::move(source)) {}

LineReader::~LineReader() = default;

size_t LineReader::ReadSource(char* data, size_t size) {
  if (held_pos_ < held_.size()) {
    size_t n = held_.size() - held_pos_;
    n = n < size ? n : size;
    std::memcpy(data, held_.data() + held_pos_, n);
    held_pos_ += n;
    if (held_pos_ == held_.size()) {
      held_ = std::string();
      held_pos_ = 0;
    }
    return n;
  }
  if (source_ == nullptr || offset_ >= limit_) {
    return 0;
  }
  if (size > limit_ - offset_) {
    size = static_cast<size_t>(limit_ - offset_);
  }
  const size_t n = source_->Read(data, size);
  offset_ += n;
  return n;
}

void LineReader::Grow() {
  const size_t capacity = capacity_ == 0 ? kPieceSize : 2 * capacity_;
  char* const grown =
      static_cast<char*>(std::realloc(buffer_.get(), capacity + kLineSlack));
  if (grown == nullptr) {
    throw std::bad_alloc();
  }
  buffer_.release();
  buffer_.reset(grown);
  capacity_ = capacity;
}

void LineReader::Start() {
  started_ = true;
  Grow();
  // Enough bytes to tell a byte order mark, unless the file is shorter.
  // Little is read here, so that UTF-16 decoded in place cannot overflow.
  while (end_ < 3) {
    const size_t n = ReadSource(buffer_.get() + end_, kLeastRoom - end_);
    if (n == 0) {
      break;
    }
    end_ += n;
  }
  const std::string_view start(buffer_.get(), end_);
  const bool little = start.starts_with("\xFF\xFE");
  if (little || start.starts_with("\xFE\xFF")) {
    text_ = Text::kUtf16;
    utf16_ = std::make_unique<common::Utf16Decoder>(!little);
    pieces_ = NewBuffer(kPieceSize);
    const std::string rest(start.substr(2));
    end_ = static_cast<size_t>(utf16_->Decode(rest, buffer_.get()) -
                               buffer_.get());
  } else if (start.starts_with("\xEF\xBB\xBF")) {
    pos_ = 3;
  }
  scan_ = pos_;
}

bool LineReader::Fill() {
  if (end_of_file_) {
    return false;
  }
  // The unfinished line moves to the front; the buffer grows only when it
  // holds nothing else.
  if (pos_ != 0) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    scan_ = scan_ > pos_ ? scan_ - pos_ : 0;
    if (cut_ != kNoCut) {
      cut_ -= pos_;
    }
    raw_line_ = std::string_view();
    pos_ = 0;
  }
  if (capacity_ - end_ < kLeastRoom) {
    Grow();
  }
  char* const out = buffer_.get() + end_;
  const size_t room = capacity_ - end_;
  if (text_ != Text::kUtf16 && repair_ == nullptr) {
    const size_t n = ReadSource(out, room);
    if (!recheck_ || Recheck(std::string_view(out, n))) {
      end_ += n;
      end_of_file_ = n == 0;
      return n != 0;
    }
    StartRepair(n);
    return Fill();
  }
  if (repair_ != nullptr) {
    size_t want = room / 3 - 3;
    want = want < kPieceSize ? want : kPieceSize;
    const size_t n = ReadSource(pieces_.get(), want);
    char* const end =
        n == 0 ? repair_->Finish(out)
               : repair_->Repair(std::string_view(pieces_.get(), n), out);
    end_ += static_cast<size_t>(end - out);
    end_of_file_ = n == 0;
    return n != 0 || end != out;
  }
  // Room for the decoded piece and for what Finish may add.
  size_t want = ((room - 3) / 3 - 2) * 2;
  want = want < kPieceSize ? want : kPieceSize;
  const size_t n = ReadSource(pieces_.get(), want);
  char* const end =
      n == 0 ? utf16_->Finish(out)
             : utf16_->Decode(std::string_view(pieces_.get(), n), out);
  end_ += static_cast<size_t>(end - out);
  end_of_file_ = n == 0;
  return n != 0 || end != out;
}

bool LineReader::Recheck(std::string_view piece) {
  return piece.empty() ? recheck_state_.Complete() : recheck_state_.Add(piece);
}

void LineReader::StartRepair(size_t read) {
  // The \a read bytes just read at end_ no longer continue valid UTF-8: they
  // go through the repair again, with the start of a character left open
  // before them (not the part of a cut line being dropped).
  size_t from = end_;
  const size_t floor = cut_ != kNoCut ? cut_ : pos_;
  for (size_t back = 1; back <= 3 && back <= end_ - floor; ++back) {
    const auto byte = static_cast<unsigned char>(buffer_.get()[end_ - back]);
    if ((byte & 0xC0) != 0x80) {
      from = byte >= 0xC0 ? end_ - back : from;
      break;
    }
  }
  held_.assign(buffer_.get() + from, end_ + read - from);
  held_pos_ = 0;
  end_ = from;
  scan_ = scan_ < end_ ? scan_ : end_;
  recheck_ = false;
  repair_ = std::make_unique<common::Utf8Repair>();
  if (pieces_ == nullptr) {
    pieces_ = NewBuffer(kPieceSize);
  }
}

void LineReader::TakeLineFeed() {
  if (!skip_lf_) {
    return;
  }
  while (pos_ == end_ && Fill()) {
  }
  if (pos_ < end_) {
    if (buffer_.get()[pos_] == '\n') {
      ++pos_;
    }
    skip_lf_ = false;
  }
}

void LineReader::SkipBlankLines() {
  if (!started_) {
    Start();
  }
  provisional_ = false;
  for (;;) {
    TakeLineFeed();
    if (end_ - pos_ < kScanBlock) {
      if (!Fill()) {
        return;
      }
      continue;
    }
    const BlankRun run = SkipBlank(buffer_.get() + pos_, end_ - pos_);
    if (run.line_ends == 0) {
      return;
    }
    const size_t scanned_end = pos_ + run.scanned;
    number_ += run.line_ends;
    pos_ += run.line_start;
    skip_lf_ = run.ends_with_cr;
    // Stopped at a block with other bytes, rather than at the end of what
    // was read.
    if (scanned_end + kScanBlock <= end_) {
      TakeLineFeed();
      return;
    }
  }
}

size_t LineReader::ValuesEnd(std::string_view text) {
  if (values_needed_ == 0 || values_needed_ == SIZE_MAX) {
    return std::string_view::npos;
  }
  values_.Tokenize(text, values_needed_);
  if (values_.size() < values_needed_) {
    return std::string_view::npos;
  }
  const std::string_view last = values_.At(values_needed_ - 1);
  return static_cast<size_t>(last.data() + last.size() - text.data());
}

void LineReader::TryCut() {
  const size_t values_end =
      ValuesEnd(std::string_view(buffer_.get() + pos_, end_ - pos_));
  // The last value needed must be followed by a separator here, or the rest
  // of it may still be to come.
  if (values_end < end_ - pos_) {
    cut_ = pos_ + values_end;
    tail_check_ = common::Utf8Check();
  }
}

void LineReader::DropTail(size_t end) {
  if (text_ == Text::kUndecided &&
      !tail_check_.Add(std::string_view(buffer_.get() + cut_, end - cut_))) {
    text_ = Text::kCp1250;
  }
}

bool LineReader::Next(std::string_view& line) {
  if (!started_) {
    Start();
  }
  provisional_ = false;
  cut_line_ = false;
  TakeLineFeed();
  if (scan_ < pos_) {
    scan_ = pos_;
  }
  size_t q;
  for (;;) {
    q = FindBreak(buffer_.get(), scan_, end_);
    if (q < end_) {
      break;
    }
    // A line that fills the buffer is kept only as far as its values needed,
    // when they are all there: the buffer need not grow for the rest.
    if (cut_ == kNoCut && values_needed_ != SIZE_MAX &&
        end_ - pos_ + kLeastRoom > capacity_) {
      TryCut();
    }
    if (cut_ != kNoCut) {
      DropTail(end_);
      end_ = cut_;
    }
    scan_ = end_;
    if (!Fill()) {
      if (pos_ == end_) {
        return false;
      }
      q = end_;
      break;
    }
  }
  size_t line_end = q;
  if (cut_ != kNoCut) {
    DropTail(q);
    if (text_ == Text::kUndecided && !tail_check_.Complete()) {
      text_ = Text::kCp1250;
    }
    line_end = cut_;
    cut_ = kNoCut;
    cut_line_ = true;
  }
  raw_line_ = std::string_view(buffer_.get() + pos_, line_end - pos_);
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
  if (text_ == Text::kUndecided) {
    provisional_ = HasHighByte(raw_line_.data(), raw_line_.size());
    line = raw_line_;
  } else {
    line = Decode(raw_line_);
  }
  return true;
}

std::string_view LineReader::Decode(std::string_view raw) {
  if (text_ != Text::kCp1250) {
    return raw;
  }
  // A byte gives at most 3 bytes; the conversion copies 4 at a time. Only a
  // line too long for the room there is measured first, so that the room
  // follows the line as converted rather than three times its bytes.
  size_t room = 3 * raw.size() + 4;
  if (room > converted_capacity_) {
    // Of a long line, only the part that holds the values asked for.
    raw = raw.substr(0, ValuesEnd(raw));
    const size_t high = CountHighBytes(raw.data(), raw.size());
    if (high == 0) {
      return raw;
    }
    room = raw.size() + 2 * high + 4;
    if (room > converted_capacity_) {
      converted_capacity_ = room < 4096 ? 4096 : room;
      converted_ = NewBuffer(converted_capacity_ + kLineSlack);
    }
  }
  return std::string_view(converted_.get(),
                          Cp1250ToUtf8(raw, converted_.get()));
}

std::string_view LineReader::Settle() {
  if (text_ != Text::kUndecided) {
    return Decode(raw_line_);
  }
  provisional_ = false;
  // Every line before this one was ASCII, which reads the same either way:
  // the check starts at this line. Of a cut line, the part passed over was
  // checked as it went by.
  common::Utf8Check check;
  const char* from =
      raw_line_.empty() ? buffer_.get() + pos_ : raw_line_.data();
  bool valid = true;
  if (cut_line_) {
    valid = common::IsValidUtf8(raw_line_);
    from = buffer_.get() + pos_;
  }
  valid = valid && check.Add(std::string_view(
                       from, static_cast<size_t>(buffer_.get() + end_ - from)));
  if (valid && !end_of_file_ && source_ != nullptr) {
    // The rest of the file is read ahead and the source set back, or, when
    // it cannot go back (a pipe), kept to be handed on later.
    const uint64_t resume = offset_;
    const bool can_seek = held_.empty() && source_->Seek(resume);
    const common::Utf8Check at_resume = check;
    uint64_t ahead = 0;
    auto piece = NewBuffer(kPieceSize);
    for (;;) {
      const size_t n = source_->Read(piece.get(), kPieceSize);
      if (n == 0) {
        valid = check.Complete();
        // What was checked is the file: bytes added later are not read.
        limit_ = resume + ahead;
        break;
      }
      ahead += n;
      if (!can_seek) {
        held_.append(piece.get(), n);
        offset_ += n;
      }
      if (!check.Add(std::string_view(piece.get(), n))) {
        valid = false;
        break;
      }
    }
    if (can_seek) {
      if (!source_->Seek(resume)) {
        common::ThrowReadError();
      }
      // Read again, the bytes may have changed since they were checked.
      recheck_ = valid;
      recheck_state_ = at_resume;
    }
  } else if (valid) {
    valid = check.Complete();
  }
  text_ = valid ? Text::kUtf8 : Text::kCp1250;
  return Decode(raw_line_);
}

void LineReader::Close() {
  source_.reset();
  buffer_.reset();
  capacity_ = pos_ = end_ = scan_ = 0;
  pieces_.reset();
  converted_.reset();
  converted_capacity_ = 0;
  held_ = std::string();
  held_pos_ = 0;
  raw_line_ = std::string_view();
  cut_ = kNoCut;
  cut_line_ = false;
  recheck_ = false;
  repair_.reset();
  end_of_file_ = true;
}

}  // namespace roz
