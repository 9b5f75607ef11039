#include "support/panel/ChatLink.h"

#include <QJsonDocument>

#include <array>
#include <utility>

namespace ChatLink {

namespace {

using Domain = LoadFailure::Domain;

constexpr std::array<std::pair<Domain, const char*>, 6> kDomains{{
    {Domain::connection, "connection"},
    {Domain::certificate, "certificate"},
    {Domain::http, "http"},
    {Domain::dns, "dns"},
    {Domain::internal, "internal"},
    {Domain::other, "other"},
}};

}  // namespace

QByteArray line(const char* kind, QJsonObject fields) {
  fields.insert(QStringLiteral("m"), QString::fromLatin1(kind));
  return QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n';
}

QString kindOf(const QJsonObject& message) {
  return message.value(QStringLiteral("m")).toString();
}

QJsonObject toJson(const Profile& profile) {
  return {{QStringLiteral("storage"), profile.storageName},
          {QStringLiteral("agent"), profile.userAgentSuffix},
          {QStringLiteral("app"), profile.applicationName},
          {QStringLiteral("org"), profile.organizationName}};
}

Profile profileFrom(const QJsonObject& message) {
  return {message.value(QStringLiteral("storage")).toString(),
          message.value(QStringLiteral("agent")).toString(),
          message.value(QStringLiteral("app")).toString(),
          message.value(QStringLiteral("org")).toString()};
}

QJsonObject toJson(const LoadFailure& failure) {
  QString domain = QStringLiteral("other");
  for (const auto& [value, name] : kDomains) {
    if (value == failure.domain) domain = QString::fromLatin1(name);
  }
  return {{QStringLiteral("domain"), domain},
          {QStringLiteral("code"), failure.code},
          {QStringLiteral("text"), failure.text}};
}

LoadFailure failureFrom(const QJsonObject& message) {
  LoadFailure failure;
  const QString domain = message.value(QStringLiteral("domain")).toString();
  for (const auto& [value, name] : kDomains) {
    if (domain == QLatin1String(name)) failure.domain = value;
  }
  failure.code = message.value(QStringLiteral("code")).toInt();
  failure.text = message.value(QStringLiteral("text")).toString();
  return failure;
}

void Reader::append(const QByteArray& bytes) {
  buffer_.append(bytes);
}

std::optional<QJsonObject> Reader::next() {
  for (;;) {
    const qsizetype end = buffer_.indexOf('\n', scanned_);
    if (end < 0) {
      scanned_ = buffer_.size();
      if (buffer_.size() > maxLine_) {
        overflowed_ = true;
        // The rest of this line is dropped as it comes.
        buffer_.clear();
        scanned_ = 0;
        skipping_ = true;
      }
      return std::nullopt;
    }
    const QByteArray text = buffer_.left(end);
    buffer_.remove(0, end + 1);
    scanned_ = 0;
    if (text.size() > maxLine_) overflowed_ = true;
    if (std::exchange(skipping_, false) || text.size() > maxLine_) continue;
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (document.isObject()) return document.object();
  }
}

}  // namespace ChatLink
