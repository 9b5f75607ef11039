#include "ChatWebPlugin.h"

#include "WebChatView.h"

ChatWebView* ChatWebPlugin::create(const ChatProfile& profile, ChatWebEvents& events, QWidget* parent) {
  return new WebChatView(profile, events, parent);
}
