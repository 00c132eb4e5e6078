// A lost X display (a logout ends the X server; Qt's xcb plugin then calls
// exit(1)) under a recording: the unit gets its stop frame, once, before the
// program is gone, and every point stored stays, once.
//
// The recording is the run driver's, on an X server of its own that the test
// starts and then ends (never the X server of the tests). Like the other
// XDisplay tests it runs under xvfb-run, and skips elsewhere.

#include "support/RunDriverFixture.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

using namespace unit_tests;

namespace {

// An X server of the test's own (Xvfb), on the first free display number.
class OwnXServer {
public:
    OwnXServer() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return;
        // -displayfd 1: the display number it took, on its standard output.
        server_.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        if (!server_.waitForStarted(60000)) return;
        QByteArray number;
        const int ms = int(std::chrono::milliseconds(kProcessDeadline).count());
        while (!number.contains('\n') && server_.state() == QProcess::Running && server_.waitForReadyRead(ms))
            number += server_.readAllStandardOutput();
        if (number.trimmed().isEmpty()) return;
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~OwnXServer() { End(); }
    // ":7"; empty when none could be started.
    const QString& Display() const { return display_; }
    // The server ends (as a logout ends it), and with it every connection.
    void End() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(60000)) {
            server_.kill();
            server_.waitForFinished(60000);
        }
    }

private:
    QProcess server_;
    QString display_;
};

class XDisplayLost : public RunDriverFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        RunDriverFixture::SetUp();
        StartUnitAndSequence();
    }
};

}  // namespace

TEST_F(XDisplayLost, UnderARecordingTheUnitGetsItsStopFrameAndEveryStoredPointStaysOnce) {
    OwnXServer x;
    if (x.Display().isEmpty()) GTEST_SKIP() << "Xvfb could not be started";
    QProcess app;
    QByteArray out;
    DriverStart onIt;
    onIt.xDisplay = x.Display();
    StartRecording(app, out, "Display lost", 10, onIt);
    ASSERT_EQ(StopFrames(), 0);

    x.End();
    ASSERT_TRUE(app.waitForFinished(int(std::chrono::milliseconds(kProcessDeadline).count())));
    out += app.readAllStandardOutput();
    // Qt's own end of a broken connection: exit(1).
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 1);

    ASSERT_TRUE(StopFrameArrives());
    EXPECT_EQ(StopFrames(), 1);
    EXPECT_EQ(unit.readings().status, 0);
    ExpectReportedStoredOnce(out, false);
}
