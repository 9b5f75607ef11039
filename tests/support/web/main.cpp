#include <gtest/gtest.h>
#include <QApplication>

#include <unistd.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
  // Chromium does not start as root with its sandbox: only this test program
  // switches it off (for the chat helpers it starts), never the client.
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // The vendor's and a lookalike host both lead to this machine, whose
  // certificate is made for the test.
  qputenv(
      "QTWEBENGINE_CHROMIUM_FLAGS",
      "--host-resolver-rules=\"MAP chat.crisp.chat 127.0.0.1, MAP crisp.chat.evil.test 127.0.0.1\" "
      "--ignore-certificate-errors");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
