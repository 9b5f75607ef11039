/*
 * Wraps a QSettings INI store and evens out what the text format does to types: the readers turn
 * whatever QSettings hands back into a bool, a text, a list or bytes. The shared instance is built
 * at the first standard() call, from the override path when one is set. Writes go to QSettings,
 * which keeps them in memory and saves them on its own or at sync().
 */
#include "model/Defaults.h"

#include <QSettings>

#include <memory>

namespace {

std::unique_ptr<Defaults>& standardSlot() {
  static std::unique_ptr<Defaults> slot;
  return slot;
}

QString& standardOverride() {
  static QString path;
  return path;
}

}  // namespace

Defaults& Defaults::standard() {
  auto& slot = standardSlot();
  if (!slot) {
    const QString& path = standardOverride();
    slot.reset(path.isEmpty() ? new Defaults() : new Defaults(path));
  }
  return *slot;
}

void Defaults::setStandardPathForTesting(const QString& iniPath) {
  standardOverride() = iniPath;
  // Dropping the instance makes the next standard() open the new path. A reference taken from
  // standard() earlier must not be used after this.
  standardSlot().reset();
}

Defaults::Defaults()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Yarvo"), QStringLiteral("Yarvo"))) {}

Defaults::Defaults(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

Defaults::~Defaults() = default;

bool Defaults::contains(const QString& key) const {
  return settings_->contains(key);
}

QVariant Defaults::value(const QString& key) const {
  return settings_->value(key);
}

bool Defaults::boolValue(const QString& key) const {
  const QVariant v = settings_->value(key);
  if (!v.isValid()) return false;
  // The INI file keeps booleans as text.
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  // Trimmed and lowercased first, so " True " and "1" give true, while "yes" and "2" give false.
  const QString text = v.toString().trimmed().toLower();
  return text == QLatin1String("true") || text == QLatin1String("1");
}

std::optional<QString> Defaults::string(const QString& key) const {
  const QVariant v = settings_->value(key);
  if (!v.isValid() || v.isNull()) return std::nullopt;
  // QSettings reads an unquoted INI value with commas as a list, so a,b arrives as two items;
  // joining them gives the text "a,b" again.
  if (v.typeId() == QMetaType::QStringList) {
    const QStringList list = v.toStringList();
    return list.join(QLatin1Char(','));
  }
  return v.toString();
}

QStringList Defaults::stringList(const QString& key) const {
  const QVariant v = settings_->value(key);
  if (!v.isValid() || v.isNull()) return {};
  return v.toStringList();
}

QByteArray Defaults::data(const QString& key) const {
  return settings_->value(key).toByteArray();
}

void Defaults::set(const QString& key, const QVariant& value) {
  if (!value.isValid()) {
    settings_->remove(key);
    return;
  }
  settings_->setValue(key, value);
}

void Defaults::remove(const QString& key) {
  settings_->remove(key);
}

void Defaults::sync() {
  settings_->sync();
}

QString Defaults::fileName() const {
  return settings_->fileName();
}
