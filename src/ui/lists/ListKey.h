#pragma once

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

// The identity of a record in a virtualised list: its number where the
// record's id is one (tickets, notices, a message's place), else a text (a
// trade number, a rule's id, a node's tag). A number key costs no text: a
// reload of ten thousand records compares and hashes integers. One list holds
// keys of one kind.
//
// Converts implicitly from both, so that a page's key function returns the
// id as it is.
class ListKey {
 public:
  ListKey() = default;
  ListKey(qint64 number) : number_(number), kind_(Kind::number) {}
  ListKey(QString text) : text_(std::move(text)), kind_(Kind::text) {}

  // The same identity met again further down one list (a core that repeats a
  // record): the n-th repeat, told apart from the first and from the others.
  ListKey repeat(int occurrence) const {
    ListKey key = *this;
    key.occurrence_ = occurrence;
    return key;
  }

  bool isNull() const { return kind_ == Kind::none; }
  bool operator==(const ListKey&) const = default;

  friend size_t qHash(const ListKey& key, size_t seed = 0) noexcept {
    return key.kind_ == Kind::text ? qHashMulti(seed, key.text_, key.occurrence_)
                                   : qHashMulti(seed, key.number_, key.occurrence_);
  }

 private:
  enum class Kind : quint8 { none, number, text };
  QString text_;
  qint64 number_ = 0;
  int occurrence_ = 0;
  Kind kind_ = Kind::none;
};
