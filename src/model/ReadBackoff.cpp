#include "model/ReadBackoff.h"

#include <algorithm>

void ReadBackoff::refused(qint64 now) {
  // A read the user's look brought on was refused: the wait stays as it was.
  if (!woken_) {
    waitMs_ = refusedAt_ ? std::min(waitMs_ * 2, kLongestWaitMs) : kFirstWaitMs;
  }
  woken_ = false;
  refusedAt_ = now;
}

void ReadBackoff::fitted() {
  refusedAt_.reset();
  waitMs_ = 0;
  woken_ = false;
}

void ReadBackoff::wake() {
  if (refusedAt_) woken_ = true;
}

bool ReadBackoff::due(qint64 now) const {
  return due(now, waitMs_);
}

bool ReadBackoff::due(qint64 now, qint64 waitMs) const {
  if (!refusedAt_ || woken_) return true;
  return now - *refusedAt_ >= std::min(waitMs, waitMs_);
}
