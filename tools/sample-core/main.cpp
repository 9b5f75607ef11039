// yarvo-sample-core: a stand-in for the core with sample data, so that the
// client can be tried without the real core. Not part of the program.

#include "SampleCore.h"
#include "SampleServer.h"
#include "SupportPage.h"

#include "core/CoreClient.h"
#include "core/CoreError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#ifndef YARVO_COMPILED_TENANT
// The value has to be a string literal, because defaultTenant() wraps it in QStringLiteral.
#define YARVO_COMPILED_TENANT ""
#endif

namespace {

// One stream shared by all messages, made at the first use. The messages end in Qt::endl, which
// flushes, so they show at once even when the program then waits or returns.
QTextStream& err() {
  static QTextStream stream(stderr);
  return stream;
}

// The tenant as the client chooses it: compiled in, else YARVO_TENANT, else demo.
QString defaultTenant() {
  const QString compiled = QStringLiteral(YARVO_COMPILED_TENANT);
  if (!compiled.isEmpty()) return compiled;
  // An unset variable reads as an empty string, so unset and set-but-empty both lead to demo.
  const QString fromEnvironment = qEnvironmentVariable("YARVO_TENANT");
  return fromEnvironment.isEmpty() ? QStringLiteral("demo") : fromEnvironment;
}

// Asks whatever listens on the path for /v1/hello. Only status 200 counts as an answer: another
// status gives false, and so does a CoreError. Both probe() and clearPath() rest on this test.
bool answers(const QString& path) {
  try {
    return CoreClient::request({path}, QStringLiteral("GET"), QStringLiteral("/v1/hello"),
                               std::nullopt, 2)
               .status == 200;
  } catch (const CoreError&) {
    return false;
  }
}

// Exit status 0 when a core answers on one of the paths.
int probe(const QStringList& paths) {
  // The paths are tried in order and the first that answers is printed to the standard output, so
  // a script can read it. An empty list gives 1.
  for (const QString& path : paths) {
    if (answers(path)) {
      QTextStream(stdout) << path << Qt::endl;
      return 0;
    }
  }
  return 1;
}

// Makes the path free for our socket; false (with a message) when it is taken.
bool clearPath(const QString& path) {
  const QByteArray encoded = QFile::encodeName(path);
  struct stat info {};
  // lstat looks at a symbolic link itself, so a dangling link is found and removed below instead
  // of passing for a free path. Any failure of lstat counts as free, not just a missing file; if
  // the path is unusable for another reason, creating the server reports it.
  if (::lstat(encoded.constData(), &info) != 0) return true;
  // This must come before the unlink: removing the socket file of a running core would leave it
  // running but out of reach of new clients on this path.
  if (answers(path)) {
    err() << "yarvo-sample-core: a core already answers on " << path << Qt::endl;
    return false;
  }
  // Only links and sockets may be removed, so a regular file or a directory given to --socket by
  // mistake is kept.
  if (!S_ISLNK(info.st_mode) && !S_ISSOCK(info.st_mode)) {
    err() << "yarvo-sample-core: " << path << " exists and is no socket" << Qt::endl;
    return false;
  }
  // For a symbolic link this removes the link and leaves its target alone.
  if (::unlink(encoded.constData()) != 0) {
    err() << "yarvo-sample-core: cannot remove the stale " << path << Qt::endl;
    return false;
  }
  return true;
}

QString description() {
  // The first arg() call fills %1 to %3 together. Each later call fills the lowest number still
  // open, not the first one in the text: payment goes to %4, ticket reply to %5 and activation to
  // %6, although %6 stands before %5. The order of the calls must therefore follow the numbers.
  return QStringLiteral(
             "A stand-in for the Yarvo core with sample data, for trying the client.\n"
             "It answers every request of the client on a Unix socket,\n"
             "one HTTP/1.1 request per connection, and keeps its state while it runs.\n"
             "\n"
             "Sample data:\n"
             "  account        %1 / password %2\n"
             "  e-mail code    %3 (registration, password reset)\n"
             "  coupons        SPRING20 (20 % off), YARVO10 (10 yuan off)\n"
             "  gift cards     GIFT-2026, MYSTERY-BOX, BLIND-CARD (no preview)\n"
             "  invitation     YV7K2Q, once generated on the invitation page\n"
             "  commission     transfers from 1 yuan, withdrawals need 2 yuan\n"
             "Orders are paid by themselves %4 s after checkout\n"
             "(a plan then activates for %6 s);\n"
             "the balance pays what it can when an order is placed,\n"
             "and an order with nothing left to pay is settled at checkout;\n"
             "paying with USDT fails, so the order stays unpaid.\n"
             "A traffic reset needs 80 % of the traffic used;\n"
             "with more than one reset cycle of validity left,\n"
             "it is free and applied at once.\n"
             "The shop's lists answer ?cached=1 with the last live answer, none at first.\n"
             "Tickets get a reply after %5 s.\n"
             "The default rules run past 300 lines; exit chains of every kind are set up;\n"
             "LAN port 7897 is taken by another program.\n"
             "Error messages and reasons follow the request's Content-Language:\n"
             "English, Japanese, else Simplified Chinese.\n"
             "POST /v1/quit ends the program, as do SIGINT and SIGTERM.")
      .arg(QLatin1String(SampleCore::kDemoEmail), QLatin1String(SampleCore::kDemoPassword),
           QLatin1String(SampleCore::kEmailCode))
      .arg(SampleCore::kPaymentMs / 1000)
      .arg(SampleCore::kTicketReplyMs / 1000)
      .arg(SampleCore::kActivationMs / 1000);
}

}  // namespace

// Runs in fixed stages: read the options, answer a probe and leave, or else check the values into
// SampleOptions, free the socket path, start the server and wait for a signal or a quit request.
// The status is 0 after a normal end, 1 when the support page or the socket cannot be had or a
// probe finds nothing, and 2 for a value that one of the checks below refuses.
int main(int argc, char** argv) {
  // Before any thread exists, so that every thread inherits the mask and the
  // main thread alone takes the signals.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  // A blocked signal stays pending until sigtimedwait() takes it at the end of main. A SIGINT
  // during the start is thus not lost: it ends the waiting loop at its first turn, and the objects
  // are still destroyed in order.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // The parser takes the arguments from this object. Its event loop is never run; the main thread
  // waits in the signal loop at the end instead.
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("yarvo-sample-core"));

  QCommandLineParser parser;
  parser.setApplicationDescription(description());
  parser.addHelpOption();
  // The third argument names the option's value and makes the parser expect one. Options without
  // it are plain switches, read through isSet() alone.
  const QCommandLineOption socketOption(
      QStringLiteral("socket"),
      QStringLiteral("Listen on <path>\n(default: the client's per-user path)."),
      QStringLiteral("path"));
  const QCommandLineOption tenantOption(
      QStringLiteral("tenant"), QStringLiteral("Tenant id (default: YARVO_TENANT, else demo)."),
      QStringLiteral("id"));
  const QCommandLineOption probeOption(
      QStringLiteral("probe"), QStringLiteral("Only check whether a core answers\n"
                                              "on the client's socket paths (or on --socket);\n"
                                              "exit status 0 when one does."));
  const QCommandLineOption signedOutOption(QStringLiteral("signed-out"),
                                           QStringLiteral("Start with nobody signed in."));
  // The last argument is the default, so value() gives ok when the option is absent and the check
  // of the plan state passes without asking isSet().
  const QCommandLineOption planOption(
      QStringLiteral("plan"),
      QStringLiteral("The demo account's plan:\nok, none, expired or exhausted (default ok)."),
      QStringLiteral("state"), QStringLiteral("ok"));
  const QCommandLineOption noNodesOption(
      QStringLiteral("no-nodes"),
      QStringLiteral("Start with an empty node list;\nthe first node update fills it."));
  const QCommandLineOption offerOption(QStringLiteral("offer-update"),
                                       QStringLiteral("Offer version 2.2.0 as an update."));
  const QCommandLineOption forceOption(QStringLiteral("force-update"),
                                       QStringLiteral("Offer version 2.2.0 as a required update."));
  const QCommandLineOption failOption(
      QStringLiteral("update-fails"),
      QStringLiteral("The first update download breaks off at 60 %."));
  const QCommandLineOption uncheckedOption(
      QStringLiteral("update-unchecked"),
      QStringLiteral("A finished update download\nreports no verified digest."));
  // This one has no default: value() is empty when it is absent, which the check further down lets
  // through as no conflict.
  const QCommandLineOption conflictOption(
      QStringLiteral("conflict"),
      QStringLiteral("Report other network software before connecting:\nvpn, tun, proxy or all."),
      QStringLiteral("kind"));
  const QCommandLineOption noLogoOption(QStringLiteral("no-logo"),
                                        QStringLiteral("Provide no logo."));
  const QCommandLineOption supportOption(QStringLiteral("support-url"),
                                         QStringLiteral("The provider's support address."),
                                         QStringLiteral("url"));
  const QCommandLineOption supportPageOption(
      QStringLiteral("support-page"),
      QStringLiteral("Serve a sample support page on 127.0.0.1\n"
                     "and give its address as the support address,\n"
                     "so that the live chat can be tried\n"
                     "without a network."));
  const QCommandLineOption brandOption(QStringLiteral("brand-color"),
                                       QStringLiteral("The provider's brand colour, e.g. #2563EB."),
                                       QStringLiteral("colour"));
  const QCommandLineOption clearedOption(
      QStringLiteral("cleared-proxy"),
      QStringLiteral("Report once that a stale system proxy <text>\nwas switched off."),
      QStringLiteral("text"));
  const QCommandLineOption noTrafficLogOption(QStringLiteral("no-traffic-log"),
                                              QStringLiteral("Keep the daily traffic log empty."));
  const QCommandLineOption appNameOption(QStringLiteral("app-name"),
                                         QStringLiteral("The application name the core reports."),
                                         QStringLiteral("name"));
  const QCommandLineOption noteLinesOption(
      QStringLiteral("update-note-lines"),
      QStringLiteral("The offered update's release note\nruns to <n> lines."), QStringLiteral("n"));
  const QCommandLineOption noRenewOption(
      QStringLiteral("no-renew"),
      QStringLiteral("The demo account's renewal is switched off:\nits plan can only be changed."));
  const QCommandLineOption usedOption(
      QStringLiteral("used"),
      QStringLiteral("Percent of the plan's traffic used at start,\n"
                     "0 to 100 (80 and up offers a traffic reset)."),
      QStringLiteral("percent"));
  // An option has to be added before process() runs, or the parser treats it as unknown on the
  // command line.
  parser.addOptions({socketOption, tenantOption, probeOption, signedOutOption, planOption,
                     noNodesOption, offerOption, forceOption, failOption, uncheckedOption,
                     conflictOption, noLogoOption, supportOption, brandOption, clearedOption,
                     noTrafficLogOption, noRenewOption, usedOption});
  parser.addOptions({appNameOption, noteLinesOption});
  const QCommandLineOption manyNodesOption(
      QStringLiteral("many-nodes"),
      QStringLiteral("Add <count> generated nodes after the sample ones."),
      QStringLiteral("count"));
  const QCommandLineOption shuffleOption(
      QStringLiteral("shuffle-nodes"),
      QStringLiteral("Answer the node list in a new order every time."));
  const QCommandLineOption longPlanOption(
      QStringLiteral("long-plan-name"),
      QStringLiteral("Pad the plan name with markup and words\nto <length> characters."),
      QStringLiteral("length"));
  parser.addOptions({manyNodesOption, shuffleOption, longPlanOption});
  parser.addOptions({supportPageOption});
  // The numeric options from here on, apart from --fail-with, are read by the loop over pairs
  // further down. A new one has to be added both to the parser and to that loop.
  const QCommandLineOption connectionsOption(
      QStringLiteral("connections"),
      QStringLiteral("While connected, report <n> live connections\n"
                     "that keep coming and going\n"
                     "(default: six sample connections)."),
      QStringLiteral("n"));
  const QCommandLineOption logLinesOption(
      QStringLiteral("log-lines"),
      QStringLiteral("Start with <n> lines in the log\n"
                     "(it keeps at least 2000;\n"
                     "the running tunnel adds a line every 3 s)."),
      QStringLiteral("n"));
  parser.addOptions({connectionsOption, logLinesOption});
  // A core that answers slowly, or whose state changes under the client.
  const QCommandLineOption nodesDelayOption(
      QStringLiteral("nodes-delay"),
      QStringLiteral("Answer the node list <ms> milliseconds late,\n"
                     "as a busy core or one with a very long list does."),
      QStringLiteral("ms"));
  const QCommandLineOption flipStateOption(
      QStringLiteral("flip-state"),
      QStringLiteral("The tunnel goes up or down by itself every <s> seconds,\n"
                     "the first time <s> seconds after start."),
      QStringLiteral("s"));
  // This counts from the start of the program and concerns the generated nodes, so it is meant to
  // go together with --many-nodes.
  const QCommandLineOption shrinkNodesOption(
      QStringLiteral("shrink-nodes"),
      QStringLiteral("The nodes of --many-nodes go <s> seconds after start:\n"
                     "the list shrinks to the sample ones."),
      QStringLiteral("s"));
  parser.addOptions({nodesDelayOption, flipStateOption, shrinkNodesOption});
  // Long card lists: generated records after the sample ones.
  const QCommandLineOption ordersOption(
      QStringLiteral("orders"), QStringLiteral("Add <n> generated orders."), QStringLiteral("n"));
  const QCommandLineOption ticketsOption(QStringLiteral("tickets"),
                                         QStringLiteral("Add <n> generated closed tickets."),
                                         QStringLiteral("n"));
  const QCommandLineOption noticesOption(
      QStringLiteral("notices"), QStringLiteral("Add <n> generated notices."), QStringLiteral("n"));
  const QCommandLineOption messagesOption(
      QStringLiteral("messages"),
      QStringLiteral("Start the open sample ticket\nwith <n> earlier messages."),
      QStringLiteral("n"));
  const QCommandLineOption rulesOption(QStringLiteral("rules"),
                                       QStringLiteral("Add <n> generated custom rules."),
                                       QStringLiteral("n"));
  const QCommandLineOption commissionsOption(
      QStringLiteral("commissions"), QStringLiteral("Add <n> generated commission entries."),
      QStringLiteral("n"));
  parser.addOptions(
      {ordersOption, ticketsOption, noticesOption, messagesOption, rulesOption, commissionsOption});
  const QCommandLineOption logRequestsOption(
      QStringLiteral("log-requests"),
      QStringLiteral("Write each request (time, method, path)\nto the standard error."));
  parser.addOptions({logRequestsOption});
  const QCommandLineOption longTextsOption(
      QStringLiteral("long-texts"),
      QStringLiteral("Send texts of a megabyte: the account's reason\n"
                     "and plan content, order titles, ticket subjects,\n"
                     "the invitation link, a gift card's description,\n"
                     "the first plan's and notice's HTML,\n"
                     "one multi-line log line,\n"
                     "the first and newest message of a ticket\n"
                     "(unbroken) and every field of the first rules."));
  parser.addOption(longTextsOption);
  const QCommandLineOption brokenOption(QStringLiteral("fail-with"),
                                        QStringLiteral("Answer every request but a quit\n"
                                                       "with HTTP <status> and a plain-text body,\n"
                                                       "as a core that has broken down\n"
                                                       "(400 to 599, for example 500)."),
                                        QStringLiteral("status"));
  parser.addOption(brokenOption);
  // For --help or an unknown option this prints its text and ends the process itself, so nothing
  // below runs.
  parser.process(app);

  // isSet() decides, not the value, so a --tenant given on the command line wins over the
  // compiled-in one and the environment, even when it is empty.
  const QString tenant = parser.isSet(tenantOption) ? parser.value(tenantOption) : defaultTenant();
  // The client object is made just to ask which socket paths it would use for this tenant. The
  // whole list serves the probe; its last entry is the default path to listen on.
  const QStringList clientPaths = CoreClient(tenant).socketPaths();

  // The probe leaves before the other values are checked and before anything is created or
  // removed. With --socket it asks that path alone.
  if (parser.isSet(probeOption)) {
    return probe(parser.isSet(socketOption) ? QStringList{parser.value(socketOption)}
                                            : clientPaths);
  }

  SampleOptions options;
  options.tenant = tenant;
  // Switches that turn something off are negated here, as for nodes, logo and trafficLog below, so
  // the field is true when the switch is absent.
  options.signedIn = !parser.isSet(signedOutOption);
  options.planState = parser.value(planOption);
  // The parser accepts any text as a value, so the allowed words are checked by hand.
  if (!QStringList{"ok", "none", "expired", "exhausted"}.contains(options.planState)) {
    err() << "yarvo-sample-core: --plan takes ok, none, expired or exhausted" << Qt::endl;
    return 2;
  }
  options.nodes = !parser.isSet(noNodesOption);
  options.offerUpdate = parser.isSet(offerOption);
  options.forceUpdate = parser.isSet(forceOption);
  options.updateFails = parser.isSet(failOption);
  options.updateUnchecked = parser.isSet(uncheckedOption);
  options.conflict = parser.value(conflictOption);
  if (!options.conflict.isEmpty() &&
      !QStringList{"vpn", "tun", "proxy", "all"}.contains(options.conflict)) {
    err() << "yarvo-sample-core: --conflict takes vpn, tun, proxy or all" << Qt::endl;
    return 2;
  }
  options.logo = !parser.isSet(noLogoOption);
  options.supportUrl = parser.value(supportOption);
  options.supportPage = parser.isSet(supportPageOption);
  std::unique_ptr<SupportPage> supportPage;
  // The page is started before the core is made, because its port, and so its address, is known
  // only once it listens, and the core is built from the finished options. The pointer is declared
  // before the core and the server, so the page outlives both.
  if (options.supportPage) {
    try {
      supportPage = std::make_unique<SupportPage>();
    } catch (const std::exception& failure) {
      err() << "yarvo-sample-core: " << failure.what() << Qt::endl;
      return 1;
    }
    // This replaces an address given with --support-url when both options are used.
    options.supportUrl = supportPage->url();
    err() << "yarvo-sample-core: support page at " << options.supportUrl << Qt::endl;
  }
  options.brandColor = parser.value(brandOption);
  options.clearedProxy = parser.value(clearedOption);
  options.trafficLog = !parser.isSet(noTrafficLogOption);
  // Assigned only when given, so that the default in SampleOptions stays otherwise.
  if (parser.isSet(appNameOption)) options.appName = parser.value(appNameOption);
  // value() is empty when the option is absent, and toInt() turns that, like any text that is no
  // number, into 0.
  options.noteLines = parser.value(noteLinesOption).toInt();
  options.noRenew = parser.isSet(noRenewOption);
  if (parser.isSet(usedOption)) {
    bool ok = false;
    // toInt() takes the whole text or fails: 80 is read as 80, while 80% leaves ok false and is
    // refused. Both ends of the range, 0 and 100, are allowed.
    options.usedPercent = parser.value(usedOption).toInt(&ok);
    if (!ok || options.usedPercent < 0 || options.usedPercent > 100) {
      err() << "yarvo-sample-core: --used takes a percent from 0 to 100" << Qt::endl;
      return 2;
    }
  }
  // Gathers the result of the two counts below for one shared message. The second check keeps the
  // earlier result in its condition: with --many-nodes x and --long-plan-name 50 the first gives
  // false, and the valid 50 does not turn it back to true.
  bool countsRead = true;
  if (parser.isSet(manyNodesOption)) {
    bool ok = false;
    options.generatedNodes = parser.value(manyNodesOption).toInt(&ok);
    countsRead = ok && options.generatedNodes >= 0;
  }
  if (parser.isSet(longPlanOption)) {
    bool ok = false;
    options.planNameLength = parser.value(longPlanOption).toInt(&ok);
    countsRead = countsRead && ok && options.planNameLength >= 0;
  }
  if (!countsRead) {
    err() << "yarvo-sample-core: --many-nodes and --long-plan-name take a count" << Qt::endl;
    return 2;
  }
  if (parser.isSet(brokenOption)) {
    bool ok = false;
    options.failStatus = parser.value(brokenOption).toInt(&ok);
    // The bounds are inclusive: 400 and 599 pass, 399 and 600 are refused. Without the option
    // failStatus keeps its default.
    if (!ok || options.failStatus < 400 || options.failStatus > 599) {
      err() << "yarvo-sample-core: --fail-with takes a status from 400 to 599" << Qt::endl;
      return 2;
    }
  }
  options.shuffleNodes = parser.isSet(shuffleOption);
  options.longTexts = parser.isSet(longTextsOption);
  // Pairs each option with the field it fills, so that one piece of code reads and checks them
  // all. The pairs form one initializer list and must have the same type, so a field of another
  // number type would not compile here. Pointers are used so that the loop writes into options
  // itself.
  for (const auto& [option, target] :
       {std::pair{&connectionsOption, &options.connections},
        std::pair{&logLinesOption, &options.logLines}, std::pair{&ordersOption, &options.orders},
        std::pair{&ticketsOption, &options.tickets}, std::pair{&noticesOption, &options.notices},
        std::pair{&messagesOption, &options.messages}, std::pair{&rulesOption, &options.rules},
        std::pair{&commissionsOption, &options.commissions},
        std::pair{&nodesDelayOption, &options.nodesDelayMs},
        std::pair{&flipStateOption, &options.flipStateSeconds},
        std::pair{&shrinkNodesOption, &options.shrinkNodesSeconds}}) {
    // An absent option leaves its field at the default from SampleOptions.
    if (!parser.isSet(*option)) continue;
    bool ok = false;
    *target = parser.value(*option).toInt(&ok);
    // A number too large for an int, such as 3000000000, already leaves ok false; 1000001 is read
    // and then refused by the limit. For --nodes-delay the limit means 1000 seconds at most.
    if (!ok || *target < 0 || *target > 1'000'000) {
      err() << "yarvo-sample-core: --" << option->names().first() << " takes a number from 0 to 1000000"
            << Qt::endl;
      return 2;
    }
  }

  // Without --socket the list must have at least one entry, since last() has no answer for an
  // empty one.
  const QString path = parser.isSet(socketOption) ? parser.value(socketOption) : clientPaths.last();
  // A Unix socket cannot be bound to a name that exists, so a stale one has to go before the
  // server is made. clearPath() has already written the reason when it gives false.
  if (!clearPath(path)) return 1;

  // Declared before the server, whose handler keeps a reference to it, so that the core is
  // destroyed after the server on every way out of main.
  SampleCore core(options);
  std::unique_ptr<SampleServer> server;
  try {
    // The path can still be refused here, for example when its directory does not exist or another
    // process took it after clearPath(). The constructor then throws, and the message goes out
    // with status 1.
    server = std::make_unique<SampleServer>(core, path, parser.isSet(logRequestsOption));
  } catch (const std::exception& failure) {
    err() << "yarvo-sample-core: " << failure.what() << Qt::endl;
    return 1;
  }
  // Written only after the server has been made, so whoever waits for this line knows that the
  // path has been taken.
  err() << "yarvo-sample-core: listening on " << path << " (tenant " << tenant << ")" << Qt::endl;

  for (;;) {
    const timespec tick{0, 200'000'000};
    // Waits up to 200 ms for one of the blocked signals and returns its number, or -1 when the
    // time runs out, so the quit flag is looked at about five times a second. A quit therefore
    // ends the loop after roughly 300 to 500 ms: up to 200 for the wait, then the pause below.
    if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) break;
    if (core.quitRequested()) {
      // Let the answer to the quit request go out before the server stops.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      break;
    }
  }
  // The server goes first, while the core its handler calls still exists. The core and then the
  // support page follow when main returns; the page's destructor waits for its thread.
  server.reset();
  return 0;
}
