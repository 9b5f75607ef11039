/*
 * Serves small scripted pages on two loopback ports, one plain and one with TLS. start() has to
 * succeed before the ports are asked for. Both servers hand their sockets to serve(), which
 * records the request target in targets_, answers once and closes. The page's script turns
 * commands into further requests, so these end up in targets_ as well.
 */
#include "LoopbackSite.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

// Defined here because the header just forward-declares the servers, and unique_ptr needs the
// complete types to destroy them.
LoopbackSite::LoopbackSite() = default;
LoopbackSite::~LoopbackSite() = default;

QByteArray LoopbackSite::page(const QString& target) {
  // A page that asks for windows on load, with no click.
  const QByteArray popups =
      target.startsWith(QStringLiteral("/popups"))
          ? "for (var i = 0; i < 20; ++i) window.open('https://popup.example/' + i);"
          : "";
  // encodeURIComponent keeps quotes and brackets intact in the query: ["do","chat:show"] is
  // requested as /pushed?c=%5B%22do%22%2C%22chat%3Ashow%22%5D.
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>support</title></head><body>"
         "<p>support</p><script>" +
         popups +
         "window.$crisp = {push: function (c) {"
         "  new Image().src = '/pushed?c=' + encodeURIComponent(JSON.stringify(c));"
         "}};"
         "</script></body></html>";
}

bool LoopbackSite::start(QString* problem) {
  http_ = std::make_unique<QTcpServer>();
  if (!http_->listen(QHostAddress::LocalHost)) {
    *problem = QStringLiteral("no HTTP port");
    return false;
  }
  connect(http_.get(), &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = http_->nextPendingConnection()) serve(socket);
  });

  QTemporaryDir folder;
  const QString key = folder.filePath(QStringLiteral("key.pem"));
  const QString cert = folder.filePath(QStringLiteral("cert.pem"));
  QProcess openssl;
  openssl.start(
      QStringLiteral("openssl"),
      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
       QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"),
       QStringLiteral("-subj"), QStringLiteral("/CN=chat.crisp.chat"), QStringLiteral("-addext"),
       QStringLiteral("subjectAltName=DNS:chat.crisp.chat,DNS:crisp.chat.evil.test")});
  if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
    *problem = QStringLiteral("openssl could not make a certificate");
    return false;
  }
  // Both files are read before start() returns, because folder deletes them when it goes out of
  // scope.
  QFile keyFile(key);
  QFile certFile(cert);
  if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
    *problem = QStringLiteral("no certificate files");
    return false;
  }
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
  tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
  https_ = std::make_unique<QSslServer>();
  https_->setSslConfiguration(tls);
  if (!https_->listen(QHostAddress::LocalHost)) {
    *problem = QStringLiteral("no HTTPS port");
    return false;
  }
  // QSslServer emits this signal after the TLS handshake; newConnection would come before the
  // socket can carry a request.
  connect(https_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (QTcpSocket* socket = https_->nextPendingConnection()) serve(socket);
  });
  return true;
}

quint16 LoopbackSite::httpPort() const {
  return http_->serverPort();
}
quint16 LoopbackSite::httpsPort() const {
  return https_->serverPort();
}

void LoopbackSite::serve(QTcpSocket* socket) {
  auto* buffer = new QByteArray;
  // The buffer lives as long as its socket, since a request may arrive in several pieces.
  connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
    buffer->append(socket->readAll());
    // Without the blank line that ends the headers, the request is incomplete and waits for the
    // next readyRead.
    if (!buffer->contains("\r\n\r\n")) return;
    const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
    const QString target = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
    targets_.append(target);
    const bool isPage = !target.startsWith(QStringLiteral("/favicon")) &&
                        !target.startsWith(QStringLiteral("/pushed"));
    const QByteArray body = isPage ? page(target) : QByteArray();
    QByteArray reply = isPage ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    reply += "Content-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
             QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket->write(reply);
    // Closes after the written reply has been sent.
    socket->disconnectFromHost();
    buffer->clear();
  });
}
