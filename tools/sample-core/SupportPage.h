#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A sample support page served over HTTP on 127.0.0.1, so that the live
// chat can be tried without a network: every request gets the same small
// page. Serves from a thread of its own until destroyed.
class SupportPage {
 public:
  // Throws std::runtime_error when no loopback port can be had.
  SupportPage();
  ~SupportPage();
  SupportPage(const SupportPage&) = delete;
  SupportPage& operator=(const SupportPage&) = delete;

  // "http://127.0.0.1:<port>/support"
  QString url() const;

 private:
  void serve();

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};
