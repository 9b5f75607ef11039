#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSslServer;
class QTcpServer;
class QTcpSocket;

// A tiny web site on 127.0.0.1, over HTTP and over HTTPS with a certificate
// made for the test (needs the openssl tool). Every request gets the same
// page: a stand-in for the chat widget's command queue that reports each
// command back to the site as a request for "/pushed?c=<the command>".
// Records the request targets.
class LoopbackSite : public QObject {
 public:
  LoopbackSite();
  ~LoopbackSite() override;

  // False (with a reason) when the HTTPS side cannot start.
  bool start(QString* problem);
  quint16 httpPort() const;
  quint16 httpsPort() const;
  QStringList targets() const { return targets_; }

  // The page at target: a stand-in for the vendor's widget; under
  // "/popups" it also opens windows from its script as it loads.
  static QByteArray page(const QString& target);

 private:
  void serve(QTcpSocket* socket);

  std::unique_ptr<QTcpServer> http_;
  std::unique_ptr<QSslServer> https_;
  QStringList targets_;
};
