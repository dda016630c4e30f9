// tBlankHistory (pt_History): the time-ordered history of a blank, one line "YYYYMMDDHHNNSS|text"
// per entry, kept sorted without regard to case, duplicates kept. It converts to and from the
// compact hour/item line form of the saved state and renders the readable text of HISTORY.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

class tBlankHistory {
 public:
  // The separator between an entry's time digits and its text.
  static constexpr char kSeparator = '|';

  int32_t Count() const { return static_cast<int32_t>(FLines.size()); }
  // Empties the history; the room it had is kept for the next entries.
  void Clear() {
    FText.clear();
    FLines.clear();
  }

  // Inserts "time as 14 digits|text" at its sorted place (before lines equal to it ignoring
  // case); answers its index. The fraction of a second is dropped.
  int32_t Add(std::string_view text, double dateTime);

  // For 0 <= index < Count: the entry's time (0 when its digits are not a valid time) and its
  // text (after the first separator; the whole line without one); true. Otherwise time 0, empty
  // text, false.
  bool GetItem(int32_t index, double& dateTime, std::string& text) const;

  // The line as stored, valid until the history next changes; index must be in range.
  std::string_view Line(int32_t index) const { return Line(FLines[static_cast<size_t>(index)]); }

  // The compact form: "H" + "YYYYMMDDHH" before the first entry of every hour, then
  // "I" + "NNSS" + text per entry.
  std::vector<std::string> SaveToCompact() const;
  // The same lines one by one, each as two pieces to join: `sink(head, tail)`, the pieces valid
  // during the call only.
  template <class Sink>
  void ForEachCompactLine(Sink&& sink) const {
    int64_t previous = 0;
    for (int32_t i = 0; i < Count(); ++i) {
      const CompactItem item = CompactLine(FLines[static_cast<size_t>(i)]);
      if (i == 0 || item.hourNumber != previous) {
        sink(std::string_view(item.hour, sizeof item.hour), std::string_view());
        previous = item.hourNumber;
      }
      sink(std::string_view(item.head, sizeof item.head), item.text);
    }
  }

  // Empties the history, then adds the entries of the compact lines, in order; lines equal
  // ignoring case keep the order they are read in, so a saved history loads back to the same
  // lines. Empty and unknown
  // lines are skipped, so are item lines whose minutes or seconds are not integers; minutes and
  // seconds are not range-checked. Items before any valid hour line belong to the hour of
  // 30 December 1899 00:00. An hour line whose four numbers are integers but not a valid date
  // and hour throws ConvertError; the entries added before it stay.
  void LoadFromCompact(std::span<const std::string_view> lines);
  void LoadFromCompact(const std::vector<std::string>& lines);

  // The readable text: a "DD MMMM YYYY" line before the first entry of every day, then
  // "  HH:NN:SS text" per entry, every line followed by CR LF. Empty for an empty history.
  std::string Render() const;

 private:
  // Where a line lies in FText, and the number its time stamp makes when it starts with 14
  // digits of a valid time and the separator, 0 when not (known when the line is stored: saving
  // and sorting need not read the line's digits again).
  struct Span {
    uint32_t offset;
    uint32_t length;
    uint64_t stamp;
  };
  // The compact lines of a stored line: its hour line "H" + "YYYYMMDDHH", the number those ten
  // digits make (equal for equal hour lines), and its item line "I" + "NNSS" + text.
  struct CompactItem {
    char hour[11];
    int64_t hourNumber;
    char head[5];
    std::string_view text;
  };
  CompactItem CompactLine(const Span& span) const;
  std::string_view Line(const Span& s) const { return {FText.data() + s.offset, s.length}; }

  // Places the line that ends FText, from `start` on, at its sorted place: before the lines
  // equal to it ignoring case, or after them (loading keeps the saved order of such lines);
  // answers its index.
  int32_t PlaceLast(size_t start, uint64_t stamp, bool afterEqual = false);
  // The order of two stored lines: CompareText, the time digits deciding where they differ.
  int Compare(const Span& a, const Span& b) const;
  // The same against a line not stored yet: its stamp number and its text.
  int CompareStamped(const Span& a, uint64_t bStamp, std::string_view b) const;

  std::string FText;         // the bytes of every line, one after another in no particular order
  std::vector<Span> FLines;  // the lines in their sorted order
};

}  // namespace pt
