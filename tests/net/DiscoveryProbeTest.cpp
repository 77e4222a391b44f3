/*
 * Checks the parts of LAN discovery that work without a socket: the destination and notice for an
 * address type, the collecting of answering senders, and the progress display. ResponderList takes
 * one sender per datagram and answers whether listening should go on, so the tests drive it the
 * way a receive loop would. ScanProgress derives its text and bar from plain fields, so the tests
 * set fields and read the result.
 */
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

TEST(ResponderList, StopsListeningAfterItsRoomOfDatagrams) {
    lan::ResponderList list;
    // Dividing and taking the remainder by 250 keeps both octets in range and makes each sender
    // different, so the address count can be compared with Room later.
    for (int i = 0; i < lan::ResponderList::Room - 1; ++i)
        ASSERT_TRUE(list.noteDatagram(QStringLiteral("10.%1.%2.1").arg(i / 250).arg(i % 250)));
    // The last datagram that fits ends the listening; anything after it is not noted.
    EXPECT_FALSE(list.noteDatagram(QStringLiteral("10.200.0.1")));
    EXPECT_FALSE(list.noteDatagram(QStringLiteral("10.200.0.2")));
    EXPECT_EQ(list.datagramsNoted(), lan::ResponderList::Room);
    EXPECT_EQ(list.addresses().size(), lan::ResponderList::Room);
    EXPECT_EQ(list.addresses().last(), "10.200.0.1");
}

TEST(ResponderList, OneChattyHostCannotFillTheListWithCopies) {
    lan::ResponderList list;
    // The loop ends because copies use up room too; if a repeated sender were free of charge, it
    // would run forever.
    while (list.noteDatagram(QStringLiteral("10.0.0.9"))) {
    }
    EXPECT_EQ(list.addresses(), QStringList({"10.0.0.9"}));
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
