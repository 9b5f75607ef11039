#pragma once

#include "core/CoreClient.h"
#include "harness/StandInCore.h"

#include <QByteArray>

// An answer of status 200 whose list runs past the core link's reply cap:
// the client refuses it for its size, whatever the list would hold.
inline ScriptedReply overTheCap() {
  return ScriptedReply::bytes("HTTP/1.1 200 OK\r\n\r\n[" +
                              QByteArray(CoreClient::kMaxReplyBytes, ' ') + "]");
}

// The same for a record whose list ("nodes") runs past the cap, between the
// members given before and after it (JSON members without their braces, or
// empty): what a core with a very long node list answers. Chunked, as a core
// that writes its answer as it makes it sends it, unless told otherwise.
inline ScriptedReply overTheCapRecord(const QByteArray& before, const QByteArray& after,
                                      bool chunked = true) {
  QByteArray body = '{' + before + (before.isEmpty() ? "" : ",") + "\"nodes\":[";
  // Nodes the reader must step over, strings with brackets and escapes in them.
  const QByteArray node = R"({"tag":"n \"[x]\" {y}","region":"JP"},)";
  while (body.size() <= CoreClient::kMaxReplyBytes) body += node;
  body += R"({"tag":"last"}])" + QByteArray(after.isEmpty() ? "" : ",") + after + '}';
  if (!chunked) return ScriptedReply::bytes("HTTP/1.1 200 OK\r\n\r\n" + body);
  QByteArray reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  constexpr qsizetype kChunk = 1 << 20;
  for (qsizetype at = 0; at < body.size(); at += kChunk) {
    const QByteArray piece = body.mid(at, kChunk);
    reply += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
  }
  reply += "0\r\n\r\n";
  return ScriptedReply::bytes(reply);
}
