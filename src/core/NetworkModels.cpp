/*
 * Decodes the core's records for the network pages and turns edited advanced settings back into
 * JSON. Decoding the settings also stores their full text in original; toJson() parses it again,
 * starts from a copy and lays the edited fields over it through put() and the merge functions.
 * Saving recognises an unreadable value by the default that reading put in its place, so a default
 * changed on one side has to change on the other.
 */
#include "core/NetworkModels.h"

#include "core/WireJson.h"

#include <QHash>

// Time and text make the id, so two lines with the same text at the same time share one.
QString LogLine::id() const {
  return QString::number(at) + QLatin1Char('-') + QString::number(qHash(text));
}

namespace Wire {

void read(const Json& value, ConnItem& out) {
  const Json& record = object(value);
  required(record, "id", out.id);
  optional(record, "host", out.host);
  optional(record, "network", out.network);
  optional(record, "protocol", out.protocol);
  optional(record, "process", out.process);
  optional(record, "route", out.route);
  optional(record, "up", out.up);
  optional(record, "down", out.down);
  optional(record, "created_at", out.created_at);
  optional(record, "live", out.live);
}

void read(const Json& value, KeepConnectedState& out) {
  const Json& record = object(value);
  optional(record, "supported", out.supported);
  optional(record, "enabled", out.enabled);
}

void read(const Json& value, LanCheck& out) {
  const Json& record = object(value);
  optional(record, "ok", out.ok);
  optional(record, "error", out.error);
}

void read(const Json& value, LogLine& out) {
  const Json& record = object(value);
  required(record, "level", out.level);
  required(record, "text", out.text);
  optional(record, "source", out.source);
  required(record, "at", out.at);
}

void read(const Json& value, LogList& out) {
  const Json& record = object(value);
  optional(record, "lines", out.lines);
  optional(record, "verbose", out.verbose);
}

namespace {

// Gives a new value on each call, so a chain sent without an id gets a different one each time it
// is read.
QString freshChainID() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace

// All four members are required, so no default stands in for a bad one. mergeRule() relies on this
// when it writes them without put().
void read(const Json& value, CustomRule& out) {
  const Json& record = object(value);
  required(record, "id", out.id);
  required(record, "type", out.type);
  required(record, "value", out.value);
  required(record, "target", out.target);
}

void read(const Json& value, ExitProxy& out) {
  const Json& record = object(value);
  const ExitProxy defaults;
  lenient(record, "name", out.name, defaults.name);
  lenient(record, "type", out.type, defaults.type);
  lenient(record, "host", out.host, defaults.host);
  lenient(record, "port", out.port, defaults.port);
  lenient(record, "auth", out.auth, defaults.auth);
  lenient(record, "username", out.username, defaults.username);
  lenient(record, "password", out.password, defaults.password);
  lenient(record, "tls", out.tls, defaults.tls);
  lenient(record, "sni", out.sni, defaults.sni);
}

// Each member falls back on its own, so a chain whose exit cannot be read still shows its entries.
void read(const Json& value, ChainRule& out) {
  const Json& record = object(value);
  lenient(record, "id", out.id, freshChainID());
  lenient(record, "entries", out.entries, {});
  lenient(record, "exit", out.exit, ExitProxy{});
  lenient(record, "enabled", out.enabled, true);
}

void read(const Json& value, AdvancedSettings& out) {
  const Json& record = object(value);
  const AdvancedSettings defaults;
  lenient(record, "custom_rules", out.custom_rules, {});
  lenient(record, "chain_enabled", out.chain_enabled, defaults.chain_enabled);
  lenient(record, "chains", out.chains, {});
  lenient(record, "lan_share", out.lan_share, defaults.lan_share);
  lenient(record, "lan_port", out.lan_port, defaults.lan_port);
  // The whole record, unknown keys included: toJson() has no other source for what the fields
  // above do not hold.
  out.original = dump(record);
}

void read(const Json& value, AdvancedState& out) {
  const Json& record = object(value);
  // The fallback has an empty original, so saving it starts from an empty object.
  lenient(record, "settings", out.settings, AdvancedSettings{});
  lenient(record, "nodes", out.nodes, {});
}

void read(const Json& value, RuleLine& out) {
  const Json& record = object(value);
  optional(record, "type", out.type);
  optional(record, "value", out.value);
  optional(record, "target", out.target);
  optional(record, "supported", out.supported);
  // The id is not taken from the record. The same rule gets another one on the next read, so rows
  // cannot be matched across reads by it.
  out.id = QUuid::createUuid();
}

void read(const Json& value, RulesInfo& out) {
  const Json& record = object(value);
  optional(record, "custom", out.custom);
  optional(record, "default", out.default_);
  optional(record, "builtin", out.builtin);
}

Json write(const CustomRule& rule) {
  return Json{{"id", write(rule.id)},
              {"type", write(rule.type)},
              {"value", write(rule.value)},
              {"target", write(rule.target)}};
}

// mergeExit() looks its keys up in this object through a const reference, which does not allow a
// missing key: a key named there has to be written here.
Json write(const ExitProxy& exit) {
  return Json{{"name", write(exit.name)},
              {"type", write(exit.type)},
              {"host", write(exit.host)},
              {"port", write(exit.port)},
              {"auth", exit.auth},
              {"username", write(exit.username)},
              {"password", write(exit.password)},
              {"tls", exit.tls},
              {"sni", write(exit.sni)}};
}

Json write(const ChainRule& chain) {
  Json entries = Json::array();
  for (const QString& entry : chain.entries) entries.push_back(write(entry));
  return Json{{"id", write(chain.id)},
              {"entries", std::move(entries)},
              {"exit", write(chain.exit)},
              {"enabled", chain.enabled}};
}

}  // namespace Wire

// Saving merges the edited fields over the settings object as the core sent
// it. Keys this client does not know stay as they came. A key whose sent value
// could not be read stays as it came while its field still holds the default
// that stood in for it. A list that could not be read as a whole was shown as
// empty, so all its sent elements go back, followed by what the user added; a
// list that was read keeps each element's unknown keys, matched by id.
namespace {

using Wire::Json;

// The pointer leads into record and lasts only while that is neither changed nor destroyed. A key
// holding null gives a pointer to that null, not nullptr.
const Json* member(const Json* record, const char* key) {
  if (!record || !record->is_object()) return nullptr;
  const auto it = record->find(key);
  return it == record->end() ? nullptr : &*it;
}

// T has to be the type the field is read as, and out has to start as a copy of sentRecord, since
// returning early leaves the sent value in place. Say lan_port came as a value that does not read
// as a number: while the field holds 7890 the sent value stays, and once the user enters 8080 that
// replaces it. A missing or null value is always written.
template <class T>
void put(Json& out, const Json* sentRecord, const char* key, Json value, const Json& fallback) {
  const Json* sent = member(sentRecord, key);
  if (sent && !sent->is_null() && !Wire::readable<T>(*sent) && value == fallback) return;
  out[key] = std::move(value);
}

// A copy, so that sent stays as it came for the lookups and comparisons that follow.
Json startFrom(const Json* sent) {
  return sent && sent->is_object() ? *sent : Json::object();
}

// The first match wins, so two items with the same id are both merged over the same sent element.
const Json* elementWithID(const Json* list, const QString& id) {
  if (!list || !list->is_array()) return nullptr;
  const std::string wanted = id.toStdString();
  for (const Json& element : *list) {
    const Json* sentID = member(&element, "id");
    if (sentID && sentID->is_string() && sentID->get_ref<const std::string&>() == wanted) {
      return &element;
    }
  }
  return nullptr;
}

// For a rule the user added, sent is null and the result holds just the four written keys.
Json mergeRule(const CustomRule& rule, const Json* sent) {
  Json out = startFrom(sent);
  const Json written = Wire::write(rule);
  for (const auto& [key, value] : written.items()) out[key] = value;
  return out;
}

// Goes key by key, so one unreadable value stays as sent while edits to the others are written.
Json mergeExit(const ExitProxy& exit, const Json* sent) {
  Json out = startFrom(sent);
  const Json written = Wire::write(exit);
  const Json defaults = Wire::write(ExitProxy{});
  for (const char* key : {"name", "type", "host", "port", "username", "password", "sni"}) {
    put<QString>(out, sent, key, written[key], defaults[key]);
  }
  for (const char* key : {"auth", "tls"}) put<bool>(out, sent, key, written[key], defaults[key]);
  return out;
}

Json mergeChain(const ChainRule& chain, const Json* sent) {
  Json out = startFrom(sent);
  const Json written = Wire::write(chain);
  out["id"] = written["id"];  // a missing id was replaced by a fresh one: keep it
  put<QList<QString>>(out, sent, "entries", written["entries"], Json::array());
  // An exit sent as an object is merged by key to keep its unknown keys. Anything else has no keys
  // to keep and is replaced whole, unless it is unreadable and the exit still equals the default.
  const Json* sentExit = member(sent, "exit");
  if (sentExit && sentExit->is_object()) {
    out["exit"] = mergeExit(chain.exit, sentExit);
  } else {
    put<ExitProxy>(out, sent, "exit", written["exit"], Wire::write(ExitProxy{}));
  }
  put<bool>(out, sent, "enabled", written["enabled"], Json(true));
  return out;
}

// Readability is judged for the whole list, as it was when shown. If three rules were sent and one
// cannot be read, the user saw none; adding one gives four elements, the three as sent and then
// the new one.
template <class R>
Json mergeList(const QList<R>& current, const Json* sent, Json (*merge)(const R&, const Json*)) {
  Json out = Json::array();
  const bool sentArray = sent && sent->is_array();
  const bool shown = sentArray && Wire::readable<QList<R>>(*sent);
  if (sentArray && !shown) {
    for (const Json& element : *sent) out.push_back(element);
  }
  // The result follows the order of current, and a sent element missing from a list that was shown
  // counts as deleted. In a list that was not shown, items are not matched by id, as its elements
  // are already in out.
  for (const R& item : current)
    out.push_back(merge(item, shown ? elementWithID(sent, item.id) : nullptr));
  return out;
}

}  // namespace

QByteArray AdvancedSettings::toJson() const {
  std::optional<Json> parsed;
  if (!original.isEmpty()) parsed = Wire::parse(original);
  // Points into parsed, as do the members looked up from it below, so parsed has to live until the
  // merging is done.
  const Json* sent = parsed && parsed->is_object() ? &*parsed : nullptr;

  Json out = startFrom(sent);
  // A sent value that is no array merges to an empty one while the user has added nothing. That
  // equals the fallback, so an unreadable value stays as it came.
  put<QList<CustomRule>>(out, sent, "custom_rules",
                         mergeList(custom_rules, member(sent, "custom_rules"), &mergeRule),
                         Json::array());
  put<bool>(out, sent, "chain_enabled", Json(chain_enabled), Json(false));
  put<QList<ChainRule>>(out, sent, "chains", mergeList(chains, member(sent, "chains"), &mergeChain),
                        Json::array());
  put<bool>(out, sent, "lan_share", Json(lan_share), Json(false));
  put<qint64>(out, sent, "lan_port", Json(lan_port), Json(7890));
  return Wire::dump(out);
}
