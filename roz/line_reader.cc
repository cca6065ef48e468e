// roz/line_reader.cc
#include "roz/line_reader.h"

#include <algorithm>
#include <cstring>

#include "roz/line_scan.h"

namespace roz {

// Turns pieces of a file into lines: a piece waits in pending_, Next pulls it through Fill into
// the line buffer, and text_ says whether the bytes are copied, checked again or transformed on
// the way. A line with high bytes in a still undecided text makes the caller go through Settle and
// Settled. Between those two, Feed only checks pieces, and Next hands out nothing. Reading then
// goes on from resume_, with bytes fed again or with those in kept_. Throughout, fed_ is the file
// offset that the caller has reached.
std::string_view LineReader::Limited(std::string_view piece) {
  const uint64_t left = limit_ - fed_;
  return piece.size() > left ? piece.substr(0, static_cast<size_t>(left))
                             : piece;
}

// Growing does not carry the old bytes over, so a caller has to fill the block anew after each
// call.
char* LineReader::Scratch(size_t size) {
  if (size > scratch_capacity_) {
    scratch_.reset();  // the two are never held at once
    scratch_.reset(new char[size]);
    scratch_capacity_ = size;
  }
  return scratch_.get();
}

void LineReader::Feed(std::string_view piece) {
  if (ended_) {
    return;
  }
  restart_ = false;
  if (text_.looking_ahead()) {
    fed_ += piece.size();
    if (text_.keeps_read_ahead()) {
      // Kept before the check, so that a piece that fails is already in kept_ when Resolve makes
      // that the pending input.
      kept_.append(piece);
    }
    if (!text_.LookAhead(piece)) {
      Resolve();
    }
    return;
  }
  // This replaces what was pending, so Next must have used up the previous piece first.
  pending_ = Limited(piece);
  fed_ += pending_.size();
  ended_ = fed_ == limit_;
}

char* LineReader::Buffer(size_t* room) {
  // Bytes written straight into the line buffer would overtake any still in pending_, so that has
  // to be empty.
  if (started_ && !settling_ && !ended_ && !text_.transforms() &&
      pending_.empty()) {
    scratch_.reset();
    scratch_capacity_ = 0;
    direct_ = lines_.Room(room);
    *room = static_cast<size_t>(std::min<uint64_t>(*room, limit_ - fed_));
    return direct_;
  }
  direct_ = nullptr;
  *room = started_ ? LineBuffer::kPieceSize : LineBuffer::kLeastRoom;
  return Scratch(*room);
}

void LineReader::Filled(size_t size) {
  char* const at = direct_;
  direct_ = nullptr;
  if (at == nullptr) {
    Feed(std::string_view(scratch_.get(), size));
    return;
  }
  restart_ = false;
  fed_ += size;
  ended_ = fed_ == limit_;
  if (text_.rechecks() && !text_.Recheck(std::string_view(at, size))) {
    // The bytes lie in the buffer's room but are not appended yet. StartRepair writes into that
    // room too, so they are copied out first.
    kept_.assign(at, size);
    StartRepair();
    pending_ = kept_;
    return;
  }
  lines_.Append(size);
}

void LineReader::End() {
  restart_ = false;
  if (!text_.looking_ahead()) {
    ended_ = true;
    return;
  }
  text_.EndLookAhead();
  // What was checked is the file: bytes added later are not read.
  limit_ = fed_;
  if (text_.keeps_read_ahead() || resume_ == limit_) {
    pending_ = kept_;
    ended_ = true;
    return;
  }
  // With resume_ at 4096 and 10000 bytes checked, the caller is sent back to 4096, and Limited
  // stops the second reading at 10000.
  fed_ = resume_;
  restart_ = true;
}

common::Want LineReader::want() const {
  if (restart_) {
    return {common::Want::kRestart, fed_};
  }
  return {ended_ ? common::Want::kDone : common::Want::kMore, fed_};
}

bool LineReader::StartText() {
  // A mark may be split over pieces: after EF, then BB BF 41, start_ holds the three mark bytes
  // and 41 stays pending.
  while (start_.size() < 3 && !pending_.empty()) {
    start_ += pending_.front();
    pending_.remove_prefix(1);
  }
  if (start_.size() < 3 && !ended_) {
    return false;
  }
  started_ = true;
  const size_t mark = text_.Start(start_);
  lines_.set_check_dropped(text_.undecided());
  // A UTF-16 mark takes two bytes, so the third one collected is already text and must go through
  // the decoder.
  const std::string_view first = std::string_view(start_).substr(mark);
  size_t room = 0;
  char* const out = lines_.Room(&room);
  if (text_.transforms()) {
    lines_.Append(static_cast<size_t>(text_.Transform(first, out) - out));
  } else {
    std::memcpy(out, first.data(), first.size());
    lines_.Append(first.size());
  }
  start_ = std::string();
  return true;
}

void LineReader::StartRepair() {
  // The start of a character left open before the bytes that failed goes
  // through the repair with them (not the part of a cut line being dropped).
  const std::string_view open = lines_.open();
  size_t take = 0;
  // Steps back over continuation bytes to the lead byte: for 41 E2 82 it stops at E2 with take =
  // 2, while an ASCII byte at the end gives 0.
  for (size_t back = 1; back <= 3 && back <= open.size(); ++back) {
    const auto byte = static_cast<unsigned char>(open[open.size() - back]);
    if ((byte & 0xC0) != 0x80) {
      take = byte >= 0xC0 ? back : 0;
      break;
    }
  }
  char lead[3];
  std::memcpy(lead, open.data() + open.size() - take, take);
  lines_.Truncate(take);
  text_.StartRepair();
  size_t room = 0;
  char* const out = lines_.Room(&room);
  lines_.Append(static_cast<size_t>(
      text_.Transform(std::string_view(lead, take), out) - out));
}

// True means that the line buffer or the state has changed and the caller should try again; each
// call does one step at most.
bool LineReader::Fill() {
  if (!started_) {
    return StartText();
  }
  if (pending_.empty()) {
    if (!ended_ || marked_end_) {
      return false;
    }
    marked_end_ = true;
    // An empty view asks whether the last character is complete. This comes before Finish, which
    // has to close a repair started here.
    if (text_.rechecks() && !text_.Recheck(std::string_view())) {
      StartRepair();
    }
    if (text_.transforms()) {
      size_t room = 0;
      char* const out = lines_.Room(&room);
      lines_.Append(static_cast<size_t>(text_.Finish(out) - out));
    }
    lines_.set_ended();
    return true;
  }
  size_t room = 0;
  char* const out = lines_.Room(&room);
  if (text_.transforms()) {
    // InputFor limits the input so that its converted form fits the room.
    const size_t n = std::min(pending_.size(), text_.InputFor(room));
    char* const end = text_.Transform(pending_.substr(0, n), out);
    lines_.Append(static_cast<size_t>(end - out));
    pending_.remove_prefix(n);
    return true;
  }
  const size_t n = std::min(pending_.size(), room);
  std::memcpy(out, pending_.data(), n);
  if (text_.rechecks() && !text_.Recheck(std::string_view(out, n))) {
    // The part stays pending and goes through the repair.
    StartRepair();
    return true;
  }
  lines_.Append(n);
  pending_.remove_prefix(n);
  return true;
}

void LineReader::NoteDropped() {
  if (text_.undecided() && !lines_.dropped_valid()) {
    text_.DecideCp1250();
    lines_.set_check_dropped(false);
  }
}

bool LineReader::Next(std::string_view& line) {
  provisional_ = false;
  if (settling_) {
    return false;
  }
  std::string_view raw;
  for (;;) {
    const bool got = lines_.Next(raw);
    // Done before the line is looked at, so that a decision made by dropped bytes already applies
    // to this line.
    NoteDropped();
    if (got) {
      break;
    }
    if (!Fill()) {
      return false;
    }
  }
  raw_line_ = raw;
  raw_cut_ = lines_.cut_line();
  if (text_.undecided()) {
    // A pure ASCII line reads the same in either encoding and need not wait.
    provisional_ = HasHighByte(raw.data(), raw.size());
    line = raw;
  } else {
    line = text_.Decode(raw, cut_);
  }
  return true;
}

void LineReader::SkipBlankLines() {
  if (settling_) {
    return;
  }
  while (!lines_.SkipBlankLines() && Fill()) {
  }
}

void LineReader::Settle() {
  provisional_ = false;
  settling_ = true;
  const std::string_view rest = lines_.rest();
  // An uncut line lies in one run with the bytes after it, so a single view covers both. A cut
  // line does not, and is passed separately.
  const std::string_view held =
      raw_cut_
          ? rest
          : std::string_view(raw_line_.data(),
                             static_cast<size_t>(rest.data() + rest.size() -
                                                 raw_line_.data()));
  if (!text_.BeginLookAhead(raw_cut_ ? raw_line_ : std::string_view(), held) ||
      !text_.LookAhead(pending_)) {
    return;  // settled by the bytes at hand, which are read on from here
  }
  if (ended_) {
    text_.EndLookAhead();
    return;
  }
  // The rest of the file is read ahead: the caller feeds it, and feeds
  // again from resume_ on; a caller that cannot has it kept here.
  resume_ = fed_ - pending_.size();
  if (text_.keeps_read_ahead()) {
    // The pending bytes lie in the caller's memory, so they are copied as the start of what is
    // kept.
    kept_.assign(pending_);
  }
  // With fed_ at 5000 and 200 bytes pending, resume_ is 4800, and those 200 come again from there.
  pending_ = std::string_view();
}

void LineReader::Resolve() {
  if (text_.keeps_read_ahead()) {
    pending_ = kept_;
    return;
  }
  // The bytes after resume_ were checked but not stored, so the caller has to supply them again.
  fed_ = resume_;
  restart_ = true;
}

bool LineReader::Settled(std::string_view& line) {
  if (text_.looking_ahead()) {
    return false;
  }
  settling_ = false;
  lines_.set_check_dropped(false);
  // raw_line_ still views the line buffer here, which is why Next and SkipBlankLines leave it
  // alone while settling_ is set.
  line = text_.Decode(raw_line_, cut_);
  return true;
}

void LineReader::Close() {
  lines_.Release();
  text_.Release();
  scratch_.reset();
  scratch_capacity_ = 0;
  kept_ = std::string();
  // Both views may point into buffers released above, so they are emptied with them.
  pending_ = std::string_view();
  raw_line_ = std::string_view();
  ended_ = marked_end_ = true;
}

}  // namespace roz
