// A fleet of virtual printers from one process (wrt84-virtual-printer --printers N) on loopback
// addresses, polled over a real UDP socket: every printer answers from its own address with its
// own serial, and a control line changes one of them. Real time, but bounded only by the
// deadlines: a slow machine makes it slower, never wrong.

#include "fleet/FleetPoll.h"
#include "sim/SystemClock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace fleet;

namespace {

constexpr quint16 SnmpPort = 27161; // a port of this test's own, away from the other tests'
constexpr int Printers = 300;

QString address(int i) {
    return QStringLiteral("127.3.%1.%2").arg((i + 1) / 256).arg((i + 1) % 256);
}

struct LoopbackFleet : ::testing::Test {
    QTemporaryDir logDir;
    QProcess printers;
    sim::SystemClock clock;
    std::unique_ptr<DatagramPort> port;

    void SetUp() override {
        // Its log, a line per datagram, goes to a file: a pipe left unread would stall it.
        printers.setStandardErrorFile(logDir.filePath(QStringLiteral("printers.log")));
        printers.start(QStringLiteral(VIRTUAL_PRINTER),
                       {QStringLiteral("--address"), address(0), QStringLiteral("--printers"),
                        QString::number(Printers), QStringLiteral("--snmp-port"), QString::number(SnmpPort),
                        QStringLiteral("--tcp-port"), QString::number(SnmpPort),
                        QStringLiteral("--no-broadcast")});
        ASSERT_TRUE(printers.waitForStarted());
        // Serving once it says so on standard error.
        QByteArray log;
        QFile logFile(logDir.filePath(QStringLiteral("printers.log")));
        for (int i = 0; i < 200 && !log.contains("serving"); ++i) {
            printers.waitForFinished(50);
            if (logFile.open(QIODevice::ReadOnly)) {
                log = logFile.readAll();
                logFile.close();
            }
        }
        ASSERT_TRUE(log.contains("serving 300 printers")) << log.toStdString();
        QString fault;
        port = openUdpPort(clock, QStringLiteral("127.0.0.1"), fault);
        ASSERT_TRUE(port) << fault.toStdString();
    }
    void TearDown() override {
        printers.terminate();
        printers.waitForFinished();
    }
    QString control(const QString& line) {
        printers.write(line.toLatin1() + '\n');
        QByteArray answer;
        while (!answer.contains('\n') && printers.waitForReadyRead(10000))
            answer += printers.readAllStandardOutput();
        return QString::fromLatin1(answer).trimmed();
    }
    RoundOutcome round() {
        QList<PollTarget> targets;
        for (int i = 0; i < Printers; ++i)
            targets.append({address(i), QString()});
        PollSettings settings;
        settings.port = SnmpPort;
        FleetPoll poll(clock, *port, settings);
        return poll.round(targets);
    }
};

TEST_F(LoopbackFleet, EveryPrinterAnswersFromItsAddressWithItsSerial) {
    const RoundOutcome outcome = round();
    EXPECT_EQ(outcome.stats.answered, Printers);
    for (int i = 0; i < Printers; ++i) {
        ASSERT_EQ(outcome.answers[i].kind, PollAnswer::Kind::Answered) << i;
        const int n = i + 1; // 127.3.(n / 256).(n % 256): the address's bytes in the serial
        const QString serial = QStringLiteral("TV847F03%1%2")
                                   .arg(n / 256, 2, 16, QLatin1Char('0'))
                                   .arg(n % 256, 2, 16, QLatin1Char('0'))
                                   .toUpper();
        EXPECT_EQ(outcome.answers[i].reading.serial, serial);
    }

    for (const QString& line :
         {QStringLiteral("at %1 jam").arg(address(6)), QStringLiteral("at 9 power-off")}) {
        const QString answer = control(line);
        EXPECT_TRUE(answer.startsWith(QStringLiteral("state "))) << answer.toStdString();
    }
    EXPECT_TRUE(control(QStringLiteral("at 301 jam")).startsWith(QStringLiteral("error: no printer 301")));
    const RoundOutcome changed = round();
    EXPECT_EQ(changed.answers[6].reading.state, 14);
    EXPECT_EQ(changed.answers[5].reading.state, 0);
    EXPECT_EQ(changed.answers[8].kind, PollAnswer::Kind::Silent);
    EXPECT_EQ(changed.stats.answered, Printers - 1);

    const QString all = control(QStringLiteral("all set ink.K 4"));
    EXPECT_EQ(all, QStringLiteral("ok (300 printers)")) << all.toStdString();
    const RoundOutcome low = round();
    EXPECT_EQ(low.answers[0].reading.cartridges[0].level, 4);
    EXPECT_EQ(low.answers[Printers - 1].reading.cartridges[0].level, 4);
}

} // namespace
