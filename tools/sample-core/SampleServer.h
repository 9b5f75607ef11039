#pragma once

#include <QString>

#include <memory>

class SampleCore;
class StandInCore;

// Serves a SampleCore at a chosen socket path on the tests' stand-in core,
// without keeping a record of the requests (it may run for hours). With
// logRequests, each request's time, method and target go to the standard
// error as it arrives, so that a person trying the client sees what it asks.
class SampleServer {
 public:
  // Throws std::runtime_error when the path cannot be taken.
  SampleServer(SampleCore& core, const QString& path, bool logRequests = false);
  ~SampleServer();
  SampleServer(const SampleServer&) = delete;
  SampleServer& operator=(const SampleServer&) = delete;

 private:
  std::unique_ptr<StandInCore> server_;
};
