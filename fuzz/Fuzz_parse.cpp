// Arbitrary reply bytes through the reply parser: it either splits them or
// fails with a CoreError, never anything else.
#include "core/CoreClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    const CoreReply parsed = CoreClient::parse(reply);
    if (parsed.body.size() > reply.size()) __builtin_trap();
  } catch (const CoreError&) {
  }
  return 0;
}
