#pragma once

// Shared by the tests that need the LAN lab of network namespaces (netns-lab.sh) or the
// virtual printer as a process. A lab test starts with RUN_IN_LAB(options): outside a lab it
// runs itself again inside a new one and reports that run's outcome (or skips when the lab
// cannot run here, e.g. without root); inside, it goes on and reads the lab's WRT84_LAB_*
// variables with env().

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace labtest {

bool insideLab();
QString env(const char* name); // a WRT84_LAB_* variable of the lab, empty outside it
QString virtualPrinterBin();   // the wrt84-virtual-printer executable of this build

// Runs the current test again inside a new lab started with `labOptions`. Empty: passed inside
// the lab; "skip:" and the reason: the lab cannot run here; anything else: what went wrong.
QString runInLab(const QStringList& labOptions);

// Sends `bytes` to the TCP port and collects the reply until the peer closes (or 2 s pass
// without data); empty when the connection is refused.
QByteArray tcpExchange(const QString& address, quint16 port, const QByteArray& bytes);

} // namespace labtest

#define RUN_IN_LAB(...)                                                                                      \
    if (!labtest::insideLab()) {                                                                             \
        const QString outcome = labtest::runInLab(QStringList{__VA_ARGS__});                                 \
        if (outcome.startsWith(QStringLiteral("skip:")))                                                     \
            GTEST_SKIP() << outcome.mid(5).toStdString();                                                    \
        EXPECT_TRUE(outcome.isEmpty()) << outcome.toStdString();                                             \
        return;                                                                                              \
    }
