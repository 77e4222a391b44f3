/*
 * Captures Qt's log output while addresses are parsed, first with the trace category at its
 * default and then switched on, and compares the messages.
 */
#include "net/IpAddress.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A Qt message handler is a plain function without a context argument, so the messages have to be
// gathered in a variable outside the test.
QStringList traced;
void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    traced << message;
}

// The parse's trace is for debugging "printer.lst"; a normal run must not print it.
TEST(IpAddressTrace, IsSilentUnlessItsCategoryIsTurnedOn) {
    traced.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    IPADDR quiet(QStringLiteral("192.168.1.10"));
    EXPECT_TRUE(traced.isEmpty());

    QLoggingCategory::setFilterRules(QStringLiteral("servokit.net.ipaddr.debug=true"));
    IPADDR traces(QStringLiteral("192.168.1.10"));
    // Filter rules and handler are process-wide, so both are put back before the expectations, and
    // later tests start from the usual state.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);

    EXPECT_EQ(traced, QStringList({"ipstrubg: 192.168.1.10 DotIndex:3 part 192",
                                   "ipstrubg: 168.1.10 DotIndex:3 part 168",
                                   "ipstrubg: 1.10 DotIndex:1 part 1", "ipstrubg: 10 DotIndex:-1 part 10"}));
    EXPECT_EQ(quiet.ToString(), traces.ToString());
}

} // namespace
