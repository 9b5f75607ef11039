#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// One running program per user and tenant. The first start listens on a local
// socket named after the tenant in a folder of the program's own that only
// this user can enter; a later start hands its arguments to that instance and
// ends. Two programs on one core would each tell it to quit, and the one left
// open would sit on a dead core.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // What a later start passes on: its arguments and the desktop's activation
  // token, which lets the first instance bring its window to the front.
  struct Handoff {
    QStringList arguments;
    QString activationToken;

    // This process's arguments (without the program) and token.
    static Handoff ofThisProcess(const QStringList& arguments);
    // One line of JSON, ended by a line feed.
    QByteArray encode() const;
    // None for anything but the line encode() writes.
    static std::optional<Handoff> decode(const QByteArray& line);
  };

  // "<folder>/<app id>.<tenant>.instance", in the first of folderBases()
  // where privateFolder() gives a folder; none when no base does. The
  // tenant's characters outside letters, digits, '.', '_' and '-' are
  // written as %XX.
  static std::optional<QString> serverPath(const QString& tenantID);
  // Where the socket's folder may go, in order: XDG_RUNTIME_DIR when set, and
  // the user's cache folder (XDG_CACHE_HOME, else ~/.cache), which is made
  // when missing. Never the shared temporary folder, where another account
  // could take the name first.
  static QStringList folderBases();
  // The folder "<base>/<app id>", made with mode 0700 when missing, or none
  // when another account could reach into it: base must be a folder of this
  // user that no one else can write to, and the folder a real folder (no
  // link) of this user with no access for group or others.
  static std::optional<QString> privateFolder(const QString& base);

  // What became of a handoff.
  enum class Reach {
    taken,   // the first instance took the arguments
    nobody,  // no instance listens on the path
    silent,  // something listens but did not take them within the time limit
  };

  // Hands the arguments to the instance listening on path. Needs no
  // application object, so a second start ends before it opens a display.
  static Reach handOver(const QString& path, const Handoff& handoff, int timeoutMs = 3000);

  struct Claim {
    // Set when this process is the first instance.
    std::unique_ptr<SingleInstance> first;
    // Otherwise: taken or silent.
    Reach other = Reach::nobody;
  };
  // Listens on path as the first instance. When another instance listens
  // there already (two starts at once), hands it the arguments instead; a
  // socket left behind by an instance that ended is replaced. When the socket
  // cannot be made at all (or path is empty: no private folder), the program
  // runs without the check.
  static Claim claim(const QString& path, const Handoff& handoff);

  ~SingleInstance() override;

  QString path() const { return path_; }
  // Whether this instance listens (false when the socket could not be made).
  bool listening() const;

 signals:
  // A later start handed over; emitted on the main thread.
  void handedOver(const SingleInstance::Handoff& handoff);

 private:
  explicit SingleInstance(QString path);
  void accept();
  void read(QLocalSocket* socket);

  QString path_;
  QLocalServer* server_;
};
