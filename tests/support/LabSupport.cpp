/*
 * Runs a gtest case a second time as a child process under the lab script and turns the result
 * into a string, and offers a small blocking TCP client. The child finds WRT84_LAB_NETNS set, so
 * insideLab() keeps it from starting another lab.
 */
#include "tests/support/LabSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace labtest {

bool insideLab() {
    return qEnvironmentVariableIsSet("WRT84_LAB_NETNS");
}

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

QString virtualPrinterBin() {
    return QStringLiteral(WRT84_VIRTUAL_PRINTER_BIN);
}

QString runInLab(const QStringList& labOptions) {
    // The check runs first so that a machine that cannot host the lab yields a skip, not a
    // failure.
    QProcess check;
    check.start(QStringLiteral(WRT84_LAB_SCRIPT), {QStringLiteral("check")});
    check.waitForFinished(30000);
    if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
        return QStringLiteral("skip:") + QString::fromLocal8Bit(check.readAll()).trimmed();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QStringList args{QStringLiteral("run"), QStringLiteral("--printer-bin"), virtualPrinterBin()};
    // The /proc link names this very test binary whatever the working directory; it stays valid
    // because this process waits for the child. The filter narrows the child to the one current
    // test.
    args << labOptions << QStringLiteral("--")
         << QStringLiteral("/proc/%1/exe").arg(QCoreApplication::applicationPid())
         << QStringLiteral("--gtest_filter=%1.%2")
                .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
    QProcess lab;
    lab.setProcessChannelMode(QProcess::MergedChannels);
    lab.start(QStringLiteral(WRT84_LAB_SCRIPT), args);
    if (!lab.waitForFinished(180000)) {
        lab.kill();
        // Waits again after the kill so the process has ended before its output is read and `lab`
        // is destroyed.
        lab.waitForFinished();
        return QStringLiteral("the lab did not finish:\n") + QString::fromLocal8Bit(lab.readAll());
    }
    // A crash is told apart by exitStatus(), as exitCode() means something only after a normal
    // exit.
    if (lab.exitStatus() != QProcess::NormalExit || lab.exitCode() != 0)
        return QStringLiteral("inside the lab (exit %1):\n%2")
            .arg(lab.exitCode())
            .arg(QString::fromLocal8Bit(lab.readAll()));
    return {};
}

QByteArray tcpExchange(const QString& address, quint16 port, const QByteArray& bytes) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, address.toLatin1().constData(), &to.sin_addr);
    QByteArray reply;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        ::send(s, bytes.constData(), bytes.size(), 0);
        pollfd p{s, POLLIN, 0};
        char buffer[512];
        ssize_t n = 0;
        // The 2000 ms bound each wait for data, not the whole exchange. A closing peer makes
        // recv() return 0, which ends the loop with the bytes so far.
        while (::poll(&p, 1, 2000) > 0 && (n = ::recv(s, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, n);
    }
    ::close(s);
    return reply;
}

} // namespace labtest
