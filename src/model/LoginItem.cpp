/*
 * Turns launching at login on and off through a desktop entry file, and works out whether the
 * running process came from such a launch. set() writes or removes the file at agentPath(), and
 * enabled() tests that same path, so no separate setting can disagree with it. The written command
 * carries "--autostart", which detectFrom() looks for first; without it, the process start time is
 * compared with the latest console login. detect() stores the verdict in one process-wide flag
 * that launchedAtLogin() reads, so it has to run before that answer means anything.
 */
#include "model/LoginItem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>
#include <utmpx.h>
#include <cstring>

#ifndef YARVO_APP_ID
#define YARVO_APP_ID "net.yarvo.client"
#endif
#ifndef YARVO_DISPLAY_NAME
#define YARVO_DISPLAY_NAME "Yarvo"
#endif

namespace LoginItem {

namespace {

bool& launchedFlag() {
  static bool flag = false;
  return flag;
}

constexpr qint64 kLoginWindowSeconds = 120;
// Compared with LoginRecord::type, which readLoginRecords() fills from ut_type.
constexpr int kUserProcess = 7;

// The general escapes of a Desktop Entry string value.
QString escapeStringValue(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '\\':
        out += QLatin1String("\\\\");
        break;
      case '\n':
        out += QLatin1String("\\n");
        break;
      case '\t':
        out += QLatin1String("\\t");
        break;
      case '\r':
        out += QLatin1String("\\r");
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool needsQuotes(const QString& argument) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  // Without quotes an empty argument would vanish from the command line.
  if (argument.isEmpty()) return true;
  for (const QChar c : argument) {
    if (reserved.contains(c)) return true;
  }
  return false;
}

QString loginName() {
  // The effective user's account name comes first; the environment is asked only when the account
  // lookup gives none. The result must match the user text of the login records.
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name) {
    return QString::fromUtf8(entry->pw_name);
  }
  return qEnvironmentVariable("USER");
}

QByteArray field(const char* data, size_t size) {
  // Login-record fields have a fixed width and need not end in a zero byte when full, so the
  // search for one stops at the field's size.
  return QByteArray(data, static_cast<qsizetype>(strnlen(data, size)));
}

// "cannot write <path>: <detail>", without the colon when there is no detail.
QString errorText(const QString& what, const QString& path, const QString& detail) {
  const QString text = what + QLatin1String(" ") + path;
  return detail.isEmpty() ? text : text + QLatin1String(": ") + detail;
}

}  // namespace

bool launchedAtLogin() {
  return launchedFlag();
}

Sources systemSources() {
  Sources sources;
  // arguments() needs an application object; without one the list stays empty and only the timing
  // rule can apply.
  if (QCoreApplication::instance()) sources.arguments = QCoreApplication::arguments();
  // The sources are functions so that detectFrom() reads the login records and /proc only when the
  // earlier checks leave the question open.
  sources.enabled = [] { return enabled(); };
  sources.consoleLoginTime = [] { return consoleLoginTime(); };
  sources.processStartTime = [] { return processStartTime(); };
  sources.now = [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; };
  return sources;
}

bool detectFrom(const Sources& sources) {
  if (sources.arguments.contains(QStringLiteral("--autostart"))) return true;
  // The login-item mark of the launch event has no counterpart here.
  if (!sources.enabled || !sources.enabled()) return false;
  const std::optional<qint64> login =
      sources.consoleLoginTime ? sources.consoleLoginTime() : std::nullopt;
  if (!login) return false;
  std::optional<double> start =
      sources.processStartTime ? sources.processStartTime() : std::nullopt;
  // With no start time known, the present moment stands in for it, which is close only if
  // detection runs early in the launch.
  if (!start) start = sources.now ? sources.now() : QDateTime::currentMSecsSinceEpoch() / 1000.0;
  // With a login at 1000, a start at 1030.5 gives 30.5 and counts; a start at 1120 gives 120 and
  // does not, nor does one at 999, which gives -1.
  const double since = *start - static_cast<double>(*login);
  return since >= 0 && since < kLoginWindowSeconds;
}

void detect(const Sources& sources) {
  launchedFlag() = detectFrom(sources);
}

void detect() {
  detect(systemSources());
}

QString agentPath() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return config + QLatin1String("/autostart/") + QLatin1String(YARVO_APP_ID) +
         QLatin1String(".desktop");
}

bool enabled() {
  return QFileInfo::exists(agentPath());
}

QString quoteExecArgument(const QString& argument) {
  QString text = argument;
  // A percent sign begins a field code in an Exec value, so a literal one is doubled. It is not
  // among the characters that call for quotes, so testing the original argument below gives the
  // same answer.
  text.replace(QLatin1Char('%'), QLatin1String("%%"));
  if (needsQuotes(argument)) {
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : text) {
      // These four keep a special meaning inside double quotes. For a$b the quoted form is "a\$b",
      // and the string escapes at the end double the backslash to give "a\\$b".
      if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
          c == QLatin1Char('\\')) {
        quoted += QLatin1Char('\\');
      }
      quoted += c;
    }
    quoted += QLatin1Char('"');
    text = quoted;
  }
  // The string-value escapes apply on top of the quoting.
  return escapeStringValue(text);
}

QByteArray agentContent(const QString& executable) {
  QString text;
  text += QLatin1String("[Desktop Entry]\n");
  text += QLatin1String("Type=Application\n");
  text += QLatin1String("Name=") + escapeStringValue(QStringLiteral(YARVO_DISPLAY_NAME)) +
          QLatin1Char('\n');
  // The flag is added after the quoting, so it reaches the program as an argument of its own and
  // not as part of the path.
  text += QLatin1String("Exec=") + quoteExecArgument(executable) + QLatin1String(" --autostart\n");
  text += QLatin1String("Terminal=false\n");
  text += QLatin1String("X-GNOME-Autostart-enabled=true\n");
  return text.toUtf8();
}

void writeAgent(const QString& path, const QString& executable) {
  // Returning here also leaves an entry that already exists untouched.
  if (executable.isEmpty()) return;
  const QString folder = QFileInfo(path).absolutePath();
  // mkpath() also succeeds when the folder is already there.
  if (!QDir().mkpath(folder)) {
    throw Error(errorText(QStringLiteral("cannot create folder"), folder, QString()));
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    throw Error(errorText(QStringLiteral("cannot write"), path, file.errorString()));
  }
  // A failed write needs no check here: QSaveFile remembers it and commit() then returns false,
  // leaving the earlier file in place.
  file.write(agentContent(executable));
  if (!file.commit()) {
    throw Error(errorText(QStringLiteral("cannot write"), path, file.errorString()));
  }
}

void removeAgent(const QString& path) {
  QFile file(path);
  if (!file.exists()) return;
  if (!file.remove()) {
    throw Error(errorText(QStringLiteral("cannot remove"), path, file.errorString()));
  }
}

void set(bool on) {
  if (on) {
    // Turning it on again rewrites the entry, which brings the stored path up to date if the
    // program has moved.
    writeAgent(agentPath(), QCoreApplication::applicationFilePath());
  } else {
    removeAgent(agentPath());
  }
}

bool isConsoleLine(const QByteArray& line) {
  if (line == "console") return true;
  if (line.startsWith(':')) return true;  // an X display
  if (line.startsWith("seat")) return true;
  // Only digits may follow: "tty2" passes, while "tty" alone, "ttyS0" and "pts/0" do not.
  if (line.startsWith("tty") && line.size() > 3) {
    for (qsizetype i = 3; i < line.size(); ++i) {
      if (line[i] < '0' || line[i] > '9') return false;
    }
    return true;
  }
  return false;
}

std::optional<qint64> latestConsoleLogin(const QList<LoginRecord>& records, const QString& user) {
  std::optional<qint64> latest;
  for (const LoginRecord& record : records) {
    if (record.type != kUserProcess) continue;
    if (QString::fromUtf8(record.user) != user) continue;
    if (!isConsoleLine(record.line)) continue;
    // The records may come in any order, since the largest time is kept; with no match the result
    // stays empty.
    if (!latest || record.seconds > *latest) latest = record.seconds;
  }
  return latest;
}

QList<LoginRecord> readLoginRecords() {
  QList<LoginRecord> records;
  // Rewinds to the first record, so that a repeated call reads the whole database again.
  setutxent();
  while (const utmpx* entry = getutxent()) {
    LoginRecord record;
    record.type = entry->ut_type;
    // getutxent() may reuse its storage on the next call, so the texts are copied out now.
    record.user = field(entry->ut_user, sizeof entry->ut_user);
    record.line = field(entry->ut_line, sizeof entry->ut_line);
    record.seconds = static_cast<qint64>(entry->ut_tv.tv_sec);
    records.append(record);
  }
  endutxent();
  return records;
}

std::optional<qint64> consoleLoginTime() {
  return latestConsoleLogin(readLoginRecords(), loginName());
}

std::optional<double> processStartFromProc(const QByteArray& pidStat, const QByteArray& procStat,
                                           long ticksPerSecond) {
  // Guards the division below, and also catches the -1 that sysconf() returns on failure.
  if (ticksPerSecond <= 0) return std::nullopt;
  // The command name may hold blanks and parentheses: fields follow the last ')'.
  const qsizetype close = pidStat.lastIndexOf(')');
  if (close < 0) return std::nullopt;
  // simplified() trims the blank after the parenthesis and the final newline, so the first piece
  // is field 3 and not an empty text.
  const QList<QByteArray> fields = pidStat.mid(close + 1).simplified().split(' ');
  // Field 22 of the record (start time in clock ticks after boot); the first
  // field after the name is field 3.
  constexpr qsizetype kStartIndex = 22 - 3;
  if (fields.size() <= kStartIndex) return std::nullopt;
  bool ok = false;
  const qulonglong ticks = fields[kStartIndex].toULongLong(&ok);
  if (!ok) return std::nullopt;

  std::optional<qint64> bootTime;
  for (const QByteArray& line : procStat.split('\n')) {
    if (!line.startsWith("btime ")) continue;
    const qint64 value = line.mid(6).trimmed().toLongLong(&ok);
    if (ok) bootTime = value;
    // Only the first such line counts; if its number cannot be read, the boot time stays unknown
    // and so does the result.
    break;
  }
  if (!bootTime) return std::nullopt;
  // Boot at 1000 with 250 ticks at 100 per second gives 1002.5.
  return static_cast<double>(*bootTime) +
         static_cast<double>(ticks) / static_cast<double>(ticksPerSecond);
}

std::optional<double> processStartTime() {
  QFile self(QStringLiteral("/proc/self/stat"));
  QFile stat(QStringLiteral("/proc/stat"));
  // Where either file cannot be opened the start time is unknown, and detectFrom() falls back to
  // the current time.
  if (!self.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) return std::nullopt;
  return processStartFromProc(self.readAll(), stat.readAll(), sysconf(_SC_CLK_TCK));
}

}  // namespace LoginItem
