#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Picks the members of a JSON object whose values are neither arrays nor
// objects out of its text, fed in pieces as it comes, in memory bounded
// whatever the text's length. A list's answer too long to read whole still
// says what the list decides: a node list's chosen node, its mode, whether a
// latency test runs.
//
// It checks only what it walks through: the object's braces, the members'
// keys, colons and commas, and where each value ends. The members it hands
// back are read by the usual strict decoders, which judge them whole.
class JsonSkim {
 public:
  // A key or value longer than this is not kept, nor is its member.
  static constexpr qsizetype kMaxMemberBytes = 4096;
  // Members that would take the kept text past this are not kept.
  static constexpr qsizetype kMaxKeptBytes = 64 * 1024;

  void feed(QByteArrayView piece);

  // The object has closed; what follows it is not looked at.
  bool ended() const { return state_ == State::ended; }
  // The text is no JSON object, as far as it was walked.
  bool failed() const { return state_ == State::failed; }
  // The members kept, as one JSON object, once the object has closed.
  std::optional<QByteArray> members() const;

 private:
  enum class State {
    start,       // before the object's "{"
    key,         // before a member's key (or the object's "}")
    inKey,       // within a key's quotes
    colon,       // after a key
    value,       // before a member's value
    inString,    // within a string value's quotes
    inScalar,    // within a number, true, false or null
    nested,      // within an array or object value, skipped
    afterValue,  // before a "," or the object's "}"
    ended,
    failed,
  };

  // Each returns how many bytes of the piece, from at, it took.
  qsizetype takeQuoted(QByteArrayView piece, qsizetype at, State next);
  qsizetype skipNested(QByteArrayView piece, qsizetype at);
  void step(char c);
  void keep(char c);
  void keepMember();

  State state_ = State::start;
  bool escaped_ = false;  // the last byte in quotes was a backslash
  int depth_ = 0;         // of the skipped value's arrays and objects
  bool nestedInString_ = false;
  QByteArray key_;
  QByteArray value_;
  bool tooLong_ = false;  // the member's key or value outgrew kMaxMemberBytes
  QByteArray kept_;
};
