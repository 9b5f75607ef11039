#pragma once

#include "support/ChatWebEngine.h"

#include <QObject>

// The plug-in's entry: makes web views on Qt WebEngine.
class ChatWebPlugin : public QObject, public ChatWebFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID ChatWebFactory_iid FILE "chat-web.json")
  Q_INTERFACES(ChatWebFactory)

 public:
  ChatWebView* create(const ChatProfile& profile, ChatWebEvents& events, QWidget* parent) override;
};
