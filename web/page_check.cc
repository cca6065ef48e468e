// web/page_check.cc
#include "web/page_check.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>


// The worker's side of each call is a function it sets on the module
// object (web/worker.js).

// One bad line: SIZE bytes of JSON at TEXT.
EM_JS(void, page_fault, (const char* text, size_t size), {
  Module.pageFault(HEAPU8.slice(text >>> 0, (text >>> 0) + (size >>> 0)));
});

// The end of the check: how many bad lines came after those given, and
// whether the check reached the end of the file (1) or not (0).
EM_JS(void, page_faults_end, (double more, int complete), {
  Module.pageFaultsEnd(more, complete === 1);
});

// The post's timetable: SIZE bytes of JSON at TEXT.
EM_JS(void, page_timetable, (const char* text, size_t size), {
  Module.pageTimetable(HEAPU8.slice(text >>> 0, (text >>> 0) + (size >>> 0)));
});

namespace web {
namespace {

void AppendString(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      out.append("\\u00");
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void AppendField(const char* key, std::string_view text, std::string& out) {
  out.push_back(out.back() == '{' ? ' ' : ',');
  AppendString(key, out);
  out.push_back(':');
  AppendString(text, out);
}

void AppendField(const char* key, int64_t number, std::string& out) {
  out.push_back(out.back() == '{' ? ' ' : ',');
  AppendString(key, out);
  out.push_back(':');
  out.append(std::to_string(number));
}

std::string TimetableJson(const convert::THeader& header,
                          convert::Timetable& timetable) {
  std::string out = "{";
  AppendField("post", header.ROZPOST, out);
  AppendField("year", header.ROZROK, out);
  AppendField("date", header.ROZDATAPT, out);
  AppendField("author", header.ROZAUTOR, out);
  AppendField("description", header.ROZOPIS, out);
  AppendField("count", timetable.count(), out);
  out.append(",\"trains\":[");
  const std::vector<convert::TimetableTrain> trains = timetable.Take();
  for (const convert::TimetableTrain& t : trains) {
    if (out.back() != '[') {
      out.push_back(',');
    }
    out.push_back('{');
    AppendField("order", t.order, out);
    AppendField("minutes", t.minutes, out);
    AppendField("arrival", t.arrival, out);
    AppendField("departure", t.departure, out);
    // Whether the train departs at a time the core reads (its minutes are
    // then its departure's): the poster's trains.
    AppendField("departs", convert::MinutesOf(t.departure) >= 0 ? 1 : 0, out);
    AppendField("number", t.number, out);
    AppendField("category", t.category, out);
    AppendField("carrier", t.carrier, out);
    AppendField("name", t.name, out);
    AppendField("from", t.from, out);
    AppendField("fromDeparture", t.from_departure, out);
    AppendField("to", t.to, out);
    AppendField("toArrival", t.to_arrival, out);
    AppendField("first", t.first_station, out);
    AppendField("last", t.last_station, out);
    AppendField("track", t.track, out);
    AppendField("days", t.days, out);
    AppendField("colour", t.colour, out);
    out.push_back('}');
  }
  out.append("]}");
  return out;
}

}  // namespace

std::string FaultJson(const convert::LineFault& fault) {
  std::string out = "{";
  AppendField("line", fault.line, out);
  AppendField("kind", fault.kind, out);
  AppendField("message", fault.message, out);
  AppendField("header", fault.header ? 1 : 0, out);
  AppendField("values", static_cast<int64_t>(fault.values), out);
  AppendField("index", static_cast<int64_t>(fault.index), out);
  AppendField("before", fault.before, out);
  AppendField("value", fault.value, out);
  AppendField("after", fault.after, out);
  AppendField("cut", fault.cut ? 1 : 0, out);
  out.push_back('}');
  return out;
}

void PageFaults::Fault(const convert::LineFault& fault) {
  if (shown_ < kFaultsShown) {
    ++shown_;
    const std::string json = FaultJson(fault);
    page_fault(json.data(), json.size());
  } else {
    ++more_;
  }
}

void PageFaults::End(bool complete) {
  page_faults_end(static_cast<double>(more_), complete ? 1 : 0);
}

void PageTimetable::Show() {
  const std::string json = TimetableJson(header_, timetable_);
  page_timetable(json.data(), json.size());
}

}  // namespace web
