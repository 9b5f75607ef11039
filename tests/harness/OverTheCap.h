#pragma once

#include "core/CoreClient.h"
#include "harness/StandInCore.h"

// An answer of status 200 whose list runs past the core link's reply cap:
// the client refuses it for its size, whatever the list would hold.
inline ScriptedReply overTheCap() {
  return ScriptedReply::bytes("HTTP/1.1 200 OK\r\n\r\n[" +
                              QByteArray(CoreClient::kMaxReplyBytes, ' ') + "]");
}
