#pragma once

#include <QString>

#include <chrono>
#include <memory>

class SampleCore;
class StandInCore;

// Serves a SampleCore at a chosen socket path on the tests' stand-in core.
//
// The stand-in listens in a temporary folder of its own and keeps the thread
// and the record of every connection until it is destroyed: right for a test,
// not for a core left running for hours. So the chosen path is a symbolic link
// to the current stand-in's socket (connecting follows it), and every few
// hundred connections a fresh stand-in takes over the link while the old one
// finishes what it is serving and is then destroyed.
class SampleServer {
 public:
  static constexpr int kRotateAfter = 400;  // connections per stand-in
  static constexpr std::chrono::seconds kGrace{5};

  // Throws std::runtime_error when the path cannot be taken.
  SampleServer(SampleCore& core, QString path);
  ~SampleServer();
  SampleServer(const SampleServer&) = delete;
  SampleServer& operator=(const SampleServer&) = delete;

  // Called now and then from the main thread: hands over to a fresh stand-in
  // when due, and lets a retired one go after its grace time.
  void maintain();

 private:
  std::unique_ptr<StandInCore> start();
  void link(const QString& target);

  SampleCore& core_;
  const QString path_;
  std::unique_ptr<StandInCore> current_;
  std::unique_ptr<StandInCore> retiring_;
  std::chrono::steady_clock::time_point retiredAt_;
};
