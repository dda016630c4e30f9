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
  void Clear() { FLines.clear(); }

  // Inserts "time as 14 digits|text" at its sorted place (before lines equal to it ignoring
  // case); answers its index. The fraction of a second is dropped.
  int32_t Add(std::string_view text, double dateTime);

  // For 0 <= index < Count: the entry's time (0 when its digits are not a valid time) and its
  // text (after the first separator; the whole line without one); true. Otherwise time 0, empty
  // text, false.
  bool GetItem(int32_t index, double& dateTime, std::string& text) const;

  // The line as stored; index must be in range.
  const std::string& Line(int32_t index) const { return FLines[static_cast<size_t>(index)]; }

  // The compact form: "H" + "YYYYMMDDHH" before the first entry of every hour, then
  // "I" + "NNSS" + text per entry.
  std::vector<std::string> SaveToCompact() const;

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
  // Inserts a finished line at its sorted place, before the lines equal to it ignoring case, or
  // after them (loading keeps the saved order of such lines); answers its index.
  int32_t AddLine(std::string line, bool afterEqual = false);

  std::vector<std::string> FLines;
};

}  // namespace pt
