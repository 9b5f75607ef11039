/*
 * Walks JSON text as a state machine whose whole state lives in the object, so a piece may end
 * anywhere, even right after a backslash. feed() gives quoted text and skipped arrays or objects
 * to loops of their own and the other bytes to step(). A member gathers in key_ and value_,
 * keepMember() moves it to kept_, and members() wraps that in braces once the object has closed.
 */
#include "core/JsonSkim.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters of a number, true, false and null.
bool isScalarChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' ||
         c == '-' || c == '.';
}

}  // namespace

void JsonSkim::feed(QByteArrayView piece) {
  qsizetype at = 0;
  while (at < piece.size()) {
    switch (state_) {
      case State::ended:
      case State::failed:
        return;
      case State::inKey:
        at += takeQuoted(piece, at, State::colon);
        break;
      case State::inString:
        at += takeQuoted(piece, at, State::afterValue);
        break;
      case State::nested:
        at += skipNested(piece, at);
        break;
      default:
        step(piece[at]);
        ++at;
    }
  }
}

std::optional<QByteArray> JsonSkim::members() const {
  if (state_ != State::ended) return std::nullopt;
  return '{' + kept_ + '}';
}

// Keeps the raw text, quotes and backslashes included, so that it can go back into JSON unchanged.
// In "a\"b" the quote after the backslash does not end the string.
qsizetype JsonSkim::takeQuoted(QByteArrayView piece, qsizetype at, State next) {
  for (qsizetype i = at; i < piece.size(); ++i) {
    const char c = piece[i];
    // Must come before state_ changes: keep() picks key_ or value_ by it, and the closing quote
    // belongs with the text it closes.
    keep(c);
    if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      state_ = next;
      if (next == State::afterValue) keepMember();
      return i - at + 1;
    }
  }
  return piece.size() - at;
}

qsizetype JsonSkim::skipNested(QByteArrayView piece, qsizetype at) {
  // Most of a long list's bytes pass through here: nothing is kept.
  for (qsizetype i = at; i < piece.size(); ++i) {
    const char c = piece[i];
    if (nestedInString_) {
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        nestedInString_ = false;
      }
    } else if (c == '"') {
      nestedInString_ = true;
    } else if (c == '[' || c == '{') {
      // step() has counted the opening bracket already: [{"a":[1]}] goes 1, 2, 3, 2, 1, 0.
      ++depth_;
    } else if ((c == ']' || c == '}') && --depth_ == 0) {
      // The key goes with its skipped value, and an overlong key must not mark the next member as
      // too long.
      key_.clear();
      tooLong_ = false;
      state_ = State::afterValue;
      return i - at + 1;
    }
  }
  return piece.size() - at;
}

void JsonSkim::step(char c) {
  if (state_ == State::inScalar) {
    if (isScalarChar(c)) {
      keep(c);
      return;
    }
    // A scalar ends only at a byte that is not its own, so that byte is still handled below: in
    // 12} the brace ends the number and then closes the object.
    keepMember();
    state_ = State::afterValue;
  }
  if (isBlank(c)) return;
  switch (state_) {
    case State::start:
      state_ = c == '{' ? State::key : State::failed;
      return;
    case State::key:
      if (c == '"') {
        state_ = State::inKey;
        keep(c);
      } else {
        state_ = c == '}' ? State::ended : State::failed;
      }
      return;
    case State::colon:
      state_ = c == ':' ? State::value : State::failed;
      return;
    case State::value:
      if (c == '"') {
        state_ = State::inString;
        keep(c);
      } else if (c == '[' || c == '{') {
        state_ = State::nested;
        depth_ = 1;
        nestedInString_ = false;
      } else if (isScalarChar(c)) {
        state_ = State::inScalar;
        keep(c);
      } else {
        state_ = State::failed;
      }
      return;
    case State::afterValue:
      if (c == ',') {
        state_ = State::key;
      } else {
        state_ = c == '}' ? State::ended : State::failed;
      }
      return;
    default:
      return;
  }
}

void JsonSkim::keep(char c) {
  QByteArray& into = state_ == State::inKey ? key_ : value_;
  if (into.size() >= kMaxMemberBytes) {
    tooLong_ = true;
    return;
  }
  into.append(c);
}

void JsonSkim::keepMember() {
  // Counts the colon, and a comma before each member but the first. A member that does not fit is
  // dropped alone; a shorter one after it may still be kept.
  const qsizetype length = key_.size() + 1 + value_.size() + (kept_.isEmpty() ? 0 : 1);
  if (!tooLong_ && kept_.size() + length <= kMaxKeptBytes) {
    if (!kept_.isEmpty()) kept_ += ',';
    kept_ += key_ + ':' + value_;
  }
  key_.clear();
  value_.clear();
  tooLong_ = false;
}
