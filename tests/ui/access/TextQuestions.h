#pragma once

#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Every question a reader asks a text object while it reads by piece (the
// character, word, sentence, line or paragraph at, before and after an offset)
// at every offset that matters, each within a bound. A question that never
// returns would hang the suite: a watchdog thread ends the test program with
// the question it was stuck on instead, so the loop fails the run.
namespace TextQuestions {

inline constexpr QAccessible::TextBoundaryType kBoundaries[] = {
    QAccessible::CharBoundary, QAccessible::WordBoundary,      QAccessible::SentenceBoundary,
    QAccessible::LineBoundary, QAccessible::ParagraphBoundary, QAccessible::NoBoundary};

inline const char* nameOf(QAccessible::TextBoundaryType boundary) {
  switch (boundary) {
    case QAccessible::CharBoundary:
      return "char";
    case QAccessible::WordBoundary:
      return "word";
    case QAccessible::SentenceBoundary:
      return "sentence";
    case QAccessible::LineBoundary:
      return "line";
    case QAccessible::ParagraphBoundary:
      return "paragraph";
    case QAccessible::NoBoundary:
      return "none";
  }
  return "?";
}

// Texts that Qt 6.4's own search loops on, and their neighbours: no word at
// the start, none at all, blanks only, CJK, line breaks, marks and emoji.
inline QStringList texts() {
  return {QString(),
          QStringLiteral("RefVPN"),
          QStringLiteral(".,."),
          QStringLiteral("稳定 快速"),
          QStringLiteral("未连接"),
          QStringLiteral(" GB  /  200 GB"),
          QStringLiteral("   "),
          QStringLiteral("Hi. Bye.\nNext line"),
          QStringLiteral("a\r\n\nb"),
          QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD e\xCC\x81!")};
}

// Ends the program when a question takes longer than the bound.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::milliseconds bound)
      : bound_(bound), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void begin(std::string question) {
    std::lock_guard lock(mutex_);
    question_ = std::move(question);
    asking_ = true;
    ++serial_;
    changed_.notify_all();
  }
  void end() {
    std::lock_guard lock(mutex_);
    asking_ = false;
    changed_.notify_all();
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      if (!asking_) {
        changed_.wait(lock);
        continue;
      }
      const unsigned serial = serial_;
      const bool answered =
          changed_.wait_for(lock, bound_, [&] { return done_ || !asking_ || serial_ != serial; });
      if (!answered) {
        std::fprintf(stderr, "\nTextQuestions: no answer within %lld ms to %s\n",
                     static_cast<long long>(bound_.count()), question_.c_str());
        std::fflush(stderr);
        std::_Exit(3);
      }
    }
  }

  std::chrono::milliseconds bound_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string question_;
  bool asking_ = false;
  bool done_ = false;
  unsigned serial_ = 0;
  std::thread thread_;
};

// The offsets a reader asks at for a text of `length`: the caret (-2), the
// end (-1), both ends, their neighbours, the middle and beyond either end.
inline QList<int> offsetsFor(int length) {
  QList<int> offsets{-3, -2, -1};
  for (int offset = 0; offset <= length + 1; ++offset) offsets.append(offset);
  return offsets;
}

// Asks `reader` every question; each answer comes within the watchdog's bound
// and is sound: no piece, or a piece inside the text whose text is the
// text's between its offsets. Where `holds` is true, a piece found at an
// offset inside the text holds that offset.
inline void askEverything(QAccessibleInterface* reader, Watchdog& watchdog, const char* what,
                          bool holds = true) {
  ASSERT_NE(reader, nullptr) << what;
  QAccessibleTextInterface* text = reader->textInterface();
  ASSERT_NE(text, nullptr) << what;
  const int length = text->characterCount();
  const QString all = text->text(0, length);
  using Ask =
      QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
  const std::pair<const char*, Ask> sides[] = {
      {"at", &QAccessibleTextInterface::textAtOffset},
      {"before", &QAccessibleTextInterface::textBeforeOffset},
      {"after", &QAccessibleTextInterface::textAfterOffset}};
  for (const int offset : offsetsFor(length)) {
    for (const QAccessible::TextBoundaryType boundary : kBoundaries) {
      for (const auto& [side, ask] : sides) {
        const std::string question = std::string(what) + ": text " + side + " offset " +
                                     std::to_string(offset) + " by " + nameOf(boundary) + " in \"" +
                                     all.toStdString() + "\"";
        int start = -7;
        int end = -7;
        watchdog.begin(question);
        const QString piece = (text->*ask)(offset, boundary, &start, &end);
        watchdog.end();
        SCOPED_TRACE(question);
        if (start == -1 || end == -1) {
          EXPECT_EQ(start, end);
          EXPECT_TRUE(piece.isEmpty());
          continue;
        }
        ASSERT_LE(0, start);
        ASSERT_LE(start, end);
        ASSERT_LE(end, length);
        EXPECT_EQ(piece, all.mid(start, end - start));
        if (holds && std::string(side) == "at" && offset >= 0 && offset < length)
          EXPECT_TRUE(start <= offset && offset < end) << start << "-" << end;
      }
    }
  }
}

}  // namespace TextQuestions
