#pragma once

#include <QString>

#include <utility>

// A list (or record) the core answers in two forms: live, from the panel, and
// at once from the core's stored copy ("?cached=1"). Either answer may be
// null. Only CoreClient makes one (one static function per endpoint) and sends
// it (CoreClient::live, CoreClient::storedCopy); callers pass it on, so no
// layer above the core link spells a path.
template <class T>
class CachedRead {
 public:
  QString livePath() const { return path_; }
  QString storedPath() const { return path_ + QStringLiteral("?cached=1"); }

 private:
  friend class CoreClient;
  explicit CachedRead(QString path) : path_(std::move(path)) {}

  QString path_;
};
