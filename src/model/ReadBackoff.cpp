#include "model/ReadBackoff.h"

#include <algorithm>

void ReadBackoff::refused(qint64 now) {
  // Only a read that waited the whole wait lengthens it: one that a user
  // asked for sooner (an update, a look, the end of a test) does not.
  if (!refusedAt_) {
    waitMs_ = kFirstWaitMs;
  } else if (now - *refusedAt_ >= waitMs_) {
    waitMs_ = std::min(waitMs_ * 2, kLongestWaitMs);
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
