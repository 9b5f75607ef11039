/*
 * Serves one fixed HTML page over HTTP on a loopback port. The constructor binds and listens
 * before it starts the thread, so url() is valid at once and early clients wait in the queue. The
 * thread then answers one client after another until the destructor ends it through the shared
 * stop flag.
 */
#include "SupportPage.h"

#include <QByteArray>

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* const kPage = R"(<!doctype html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>在线客服</title>
<style>
  body { margin: 0; font: 14px -apple-system, "Noto Sans CJK SC", sans-serif; background: #f5f6f8; color: #1f2328; }
  header { padding: 16px 18px; background: #2563eb; color: #fff; }
  header b { display: block; font-size: 16px; }
  header span { opacity: .8; font-size: 12px; }
  main { padding: 16px; }
  .bubble { background: #fff; border: 1px solid #e3e6eb; border-radius: 4px 12px 12px 12px;
            padding: 10px 12px; margin: 0 40px 10px 0; line-height: 1.6; }
  .me { background: #dbe7ff; border-radius: 12px 4px 12px 12px; margin: 0 0 10px 40px; }
  form { display: flex; gap: 8px; padding: 0 16px 16px; }
  input { flex: 1; padding: 8px 10px; border: 1px solid #d0d5dd; border-radius: 8px; }
  button { padding: 8px 14px; border: 0; border-radius: 8px; background: #2563eb; color: #fff; }
</style></head>
<body>
<header><b>示例服务商 · 在线客服</b><span>这是示例核心提供的本地页面</span></header>
<main id="log">
  <div class="bubble">您好，这里是示例客服。请描述您遇到的问题。</div>
  <div class="bubble">也可以查看 <a href="https://example.com/help" target="_blank">帮助中心</a>（在浏览器中打开）。</div>
</main>
<form onsubmit="say(); return false;"><input id="text" placeholder="输入消息…"><button>发送</button></form>
<script>
  function say() {
    var input = document.getElementById('text');
    if (!input.value.trim()) return;
    var line = document.createElement('div');
    line.className = 'bubble me';
    line.textContent = input.value;
    document.getElementById('log').appendChild(line);
    input.value = '';
  }
</script>
</body></html>
)";

QByteArray reply() {
  const QByteArray body(kPage);
  // size() counts the UTF-8 bytes, not the characters, which is what Content-Length needs for the
  // Chinese text.
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
         "Content-Length: " +
         QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

SupportPage::SupportPage() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0 from the zeroed structure, so the kernel picks a free one at bind() and
  // getsockname() reads it back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // The destructor does not run when a constructor throws, so the socket is closed here.
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("cannot serve the support page on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

SupportPage::~SupportPage() {
  // The join comes before the close, so the thread never polls a closed descriptor. An idle thread
  // sees the flag within the 200 ms of its poll.
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

QString SupportPage::url() const {
  return QStringLiteral("http://127.0.0.1:%1/support").arg(port_);
}

void SupportPage::serve() {
  const QByteArray answer = reply();
  while (!stopping_) {
    pollfd ready{listener_, POLLIN, 0};
    if (::poll(&ready, 1, 200) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // The request itself does not matter: read what came, answer, close.
    char request[4096];
    pollfd readable{client, POLLIN, 0};
    // A silent client is waited for at most a second. Closing with input unread could reset the
    // connection and lose the answer.
    if (::poll(&readable, 1, 1000) > 0) (void)::read(client, request, sizeof(request));
    qsizetype sent = 0;
    while (sent < answer.size()) {
      // A write may take just part of the bytes, so the loop goes on from what was sent.
      const ssize_t n = ::write(client, answer.constData() + sent, size_t(answer.size() - sent));
      if (n <= 0) break;
      sent += n;
    }
    ::close(client);
  }
}
