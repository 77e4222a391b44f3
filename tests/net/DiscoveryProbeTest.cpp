#include "net/DiscoveryProbe.h"

#include <gtest/gtest.h>

namespace {

TEST(DiscoveryDestination, FollowsTheAddressType) {
    EXPECT_EQ(lan::discoveryDestination(lan::AddressTypeMulticast), "224.0.1.60");
    EXPECT_EQ(lan::discoveryDestination(lan::AddressTypeBroadcast), "255.255.255.255");
    EXPECT_EQ(lan::discoveryNotice(lan::AddressTypeBroadcast),
              "SNMP printer discovery: Port 161 (UDP/IP), Broadcast address: 255.255.255.255");
    EXPECT_EQ(lan::discoveryNotice(lan::AddressTypeMulticast),
              "SNMP printer discovery: Port 161 (UDP/IP), Multicast address: 224.0.1.60");
}

TEST(ResponderList, KeepsEachSenderOnceInOrderOfFirstAnswer) {
    lan::ResponderList list;
    // Five datagrams from three senders: a repeat leaves the address list as it is but still
    // counts, hence 3 addresses and 5 datagrams noted.
    for (const char* sender : {"10.0.0.3", "10.0.0.1", "10.0.0.3", "10.0.0.2", "10.0.0.1"})
        EXPECT_TRUE(list.noteDatagram(QString::fromLatin1(sender)));
    EXPECT_EQ(list.addresses(), QStringList({"10.0.0.3", "10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(list.datagramsNoted(), 5);
}

TEST(ResponderList, AFloodOfSendersCostsAtMostItsRoomAndKeepsTheFirst) {
    lan::ResponderList list;
    ASSERT_TRUE(list.noteDatagram(QStringLiteral("192.168.1.7"))); // the printer, first as printers are
    for (int i = 0; i < lan::ResponderList::Room + 500; ++i)
        list.noteDatagram(QStringLiteral("10.%1.%2.1").arg(i / 250).arg(i % 250));
    EXPECT_TRUE(list.noteDatagram(QStringLiteral("192.168.1.7"))) << "a sender listed before stays listed";
    EXPECT_EQ(list.addresses().size(), lan::ResponderList::Room);
    EXPECT_EQ(list.addresses().first(), "192.168.1.7");
    EXPECT_EQ(list.sendersLeftOut(), 501);
    EXPECT_EQ(list.datagramsNoted(), lan::ResponderList::Room + 502);
}

TEST(ResponderList, OneChattyHostCannotFillTheListWithCopies) {
    lan::ResponderList list;
    for (int i = 0; i < 3 * lan::ResponderList::Room; ++i)
        ASSERT_TRUE(list.noteDatagram(QStringLiteral("10.0.0.9")));
    EXPECT_EQ(list.addresses(), QStringList({"10.0.0.9"}));
    EXPECT_EQ(list.sendersLeftOut(), 0);
}

TEST(FamilyChecks, AWindowOfChecksSideBySideEachWithItsDeadline) {
    const QStringList addresses{"10.0.0.1", "10.0.0.2", "10.0.0.3"};
    lan::FamilyChecks checks(addresses);
    for (int i = 0; i < 3; ++i) {
        const std::optional<int> next = checks.nextToSend();
        ASSERT_EQ(next, i);
        if (i == 2)
            checks.sendFailed(i); // "sendto: Network is unreachable": finished, not waited for
        else
            checks.sent(i, 100);
    }
    EXPECT_EQ(checks.nextToSend(), std::nullopt);
    EXPECT_EQ(lan::FamilyChecks::requestIdOf(0), 1);

    // Only the asked sender with its check's id answers it, and only once.
    const struct {
        qint32 requestId;
        const char* sender;
        std::optional<int> answers;
    } replies[] = {
        {2, "10.0.0.1", std::nullopt}, // the id of another check
        {1, "10.0.0.9", std::nullopt}, // the right id from a third host
        {9, "10.0.0.1", std::nullopt}, // an id no check has
        {0, "10.0.0.1", std::nullopt},
        {-5, "10.0.0.1", std::nullopt},
        {3, "10.0.0.3", std::nullopt}, // a check never sent
        {1, "10.0.0.1", 0},
        {1, "10.0.0.1", std::nullopt}, // a second answer
    };
    for (const auto& r : replies)
        EXPECT_EQ(checks.takeAnswer(r.requestId, QString::fromLatin1(r.sender)), r.answers)
            << r.requestId << " " << r.sender;
    EXPECT_EQ(checks.dropped(), 7);
    EXPECT_FALSE(checks.done());

    checks.expire(100 + lan::FamilyChecks::DeadlineMs); // not past it yet
    EXPECT_EQ(checks.outstanding(), 1);
    checks.expire(101 + lan::FamilyChecks::DeadlineMs);
    EXPECT_TRUE(checks.done());
    EXPECT_EQ(checks.silent(), 1);
    EXPECT_EQ(checks.unsent(), 1);
    EXPECT_EQ(checks.takeAnswer(2, QStringLiteral("10.0.0.2")), std::nullopt) << "too late";
}

TEST(FamilyChecks, TheWindowBoundsTheOutstandingAndAnAnswerOrADeadlineOpensIt) {
    QStringList addresses;
    for (int i = 0; i < lan::FamilyChecks::Window + 2; ++i)
        addresses << QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250);
    lan::FamilyChecks checks(addresses);
    int sent = 0;
    while (const std::optional<int> next = checks.nextToSend()) {
        checks.sent(*next, 0);
        ++sent;
    }
    EXPECT_EQ(sent, lan::FamilyChecks::Window);
    ASSERT_EQ(checks.takeAnswer(lan::FamilyChecks::requestIdOf(7), addresses[7]), 7);
    ASSERT_EQ(checks.nextToSend(), lan::FamilyChecks::Window);
    checks.sent(lan::FamilyChecks::Window, 1500);
    EXPECT_EQ(checks.nextToSend(), std::nullopt);
    // The silent ones of the first sends go at their deadline, the later one keeps its own.
    checks.expire(lan::FamilyChecks::DeadlineMs + 1);
    EXPECT_EQ(checks.outstanding(), 1);
    EXPECT_EQ(checks.silent(), lan::FamilyChecks::Window - 1);
    ASSERT_EQ(checks.nextToSend(), lan::FamilyChecks::Window + 1);
    checks.sent(lan::FamilyChecks::Window + 1, lan::FamilyChecks::DeadlineMs + 1);
    checks.expire(1501 + lan::FamilyChecks::DeadlineMs);
    EXPECT_FALSE(checks.done());
    checks.expire(2 * lan::FamilyChecks::DeadlineMs + 2);
    EXPECT_TRUE(checks.done());
}

TEST(ScanProgress, ShowsTheProbeWaitThenTheChecks) {
    const QString probe = QStringLiteral("%1/%2 s, %3 answered");
    const QString check = QStringLiteral("check %1 of %2");
    lan::ScanProgress progress;
    // Whole seconds are shown rounded down, so 2400 ms reads as 2, while the bar keeps the
    // milliseconds.
    progress.probeElapsedMs = 2400;
    progress.answered = 3;
    EXPECT_EQ(progress.text(probe, check), "2/5 s, 3 answered");
    EXPECT_EQ(progress.value(), 2400);
    EXPECT_EQ(progress.maximum(), 5000);

    progress.probeElapsedMs = 5200; // the last pause runs past the deadline
    EXPECT_EQ(progress.value(), progress.maximum());
    EXPECT_EQ(progress.text(probe, check), "5/5 s, 3 answered");

    // The text names the check under way, done plus one, capped at the total: 0 done gives 1 of 3,
    // and 3 done stays 3 of 3.
    progress.phase = lan::ScanProgress::Phase::Checks;
    progress.checksTotal = 3;
    EXPECT_EQ(progress.text(probe, check), "check 1 of 3");
    EXPECT_EQ(progress.value(), 0);
    progress.checksDone = 3;
    EXPECT_EQ(progress.text(probe, check), "check 3 of 3");
    EXPECT_EQ(progress.value(), progress.maximum());

    progress.checksTotal = 0; // nobody answered: the bar is full, not divided by zero
    progress.checksDone = 0;
    EXPECT_EQ(progress.maximum(), 1);
}

} // namespace
