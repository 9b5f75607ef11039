#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

// The user defaults: a few values kept between runs, under fixed keys, in an
// INI file in the user's config folder. Main thread only.
class Defaults {
 public:
  // Keys in use.
  static constexpr const char* kLanguage = "language";  // "system", "zh", "zh-Hant", "en", "ja"
  static constexpr const char* kTheme = "theme";        // "system", "light", "dark"
  static constexpr const char* kAutoConnect = "autoConnect";      // bool
  static constexpr const char* kRememberEmail = "rememberEmail";  // text
  static constexpr const char* kNoticeReads = "noticeReads";      // list of texts, newest 500
  static constexpr const char* kMainWindowFrame = "main-v2";      // saved window geometry

  // The standard defaults of the process.
  static Defaults& standard();
  // Points standard() at another file (tests); an empty path restores the real one.
  static void setStandardPathForTesting(const QString& iniPath);

  // Defaults kept in the given INI file (tests use a temporary one).
  explicit Defaults(const QString& iniPath);
  ~Defaults();
  Defaults(const Defaults&) = delete;
  Defaults& operator=(const Defaults&) = delete;

  bool contains(const QString& key) const;
  QVariant value(const QString& key) const;
  // false when absent or not a boolean-like value.
  bool boolValue(const QString& key) const;
  // Absent when the key holds nothing.
  std::optional<QString> string(const QString& key) const;
  QStringList stringList(const QString& key) const;
  QByteArray data(const QString& key) const;

  void set(const QString& key, const QVariant& value);
  void remove(const QString& key);
  void sync();

  QString fileName() const;

 private:
  Defaults();
  std::unique_ptr<QSettings> settings_;
};
