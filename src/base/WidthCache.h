#pragma once

#include <algorithm>
#include <utility>
#include <vector>

// What a text's layout gave at each of the last few widths asked for, most
// recent first. A layout pass asks for the height at several widths before it
// paints at one of them; laying a long text out anew each time would cost a
// frame or more. Whoever changes the text, font or spacing clears it.
template <class T, int kKept = 3>
class WidthCache {
 public:
  // The value kept for the width, or the one `make(width)` gives, kept then.
  template <class Make>
  T& at(int width, Make&& make) {
    const auto kept = std::find_if(entries_.begin(), entries_.end(),
                                   [width](const Entry& entry) { return entry.first == width; });
    if (kept != entries_.end()) {
      std::rotate(entries_.begin(), kept, kept + 1);
      return entries_.front().second;
    }
    if (entries_.size() == size_t(kKept)) entries_.pop_back();
    entries_.insert(entries_.begin(), Entry(width, make(width)));
    return entries_.front().second;
  }

  // The value kept for the width, if any; nothing is made or reordered.
  const T* find(int width) const {
    const auto kept = std::find_if(entries_.begin(), entries_.end(),
                                   [width](const Entry& entry) { return entry.first == width; });
    return kept != entries_.end() ? &kept->second : nullptr;
  }

  void clear() { entries_.clear(); }

 private:
  using Entry = std::pair<int, T>;
  std::vector<Entry> entries_;
};
