#pragma once

#include <QFont>
#include <QString>

#include <vector>

// The lines of a long paragraph of plain text at any width, found again in a
// fraction of a millisecond: the advance of each character and the places
// where a line may or must break are measured once, and a new width only
// sums advances. Qt's own layout shapes the whole text again at every width,
// which for tens of thousands of characters takes longer than a frame.
//
// Characters are measured one by one, without the shaping of their
// neighbours (kerning, ligatures, joined forms); those mostly make a text
// narrower, so a line found here fits when it is drawn. Labels use it only
// for texts far longer than a sentence.
class TextWrap {
 public:
  struct Line {
    qsizetype start = 0;
    qsizetype length = 0;  // the line's characters, its trailing blanks and breaks included
  };

  TextWrap(const QString& text, const QFont& font);

  // The lines at the width; a character wider than the line gets one of its own.
  std::vector<Line> lines(double width) const;

 private:
  enum Break : quint8 { none, may, must };

  std::vector<float> advance_;  // per UTF-16 unit; the second unit of a pair is 0
  std::vector<Break> before_;   // whether a line may or must start at each unit
  std::vector<bool> hangs_;     // blanks and breaks: they never push a line over
  std::vector<bool> joined_;    // the second unit of a pair, a combining mark: no cut before it
};
