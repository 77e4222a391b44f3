// The fleet's pure formats: address ranges, CSV in and out, printer.lst rows, and the range
// sweep on the fake LAN.

#include "fleet/FleetFiles.h"
#include "fleet/RangeSweep.h"
#include "tests/support/FakeFleetLan.h"

#include <gtest/gtest.h>

using namespace fleet;

namespace {

// Feeds text to the fleet's parsers and compares the results with values written out by hand.
// parseRange and parseCsv return a variant of the result or a QString with the reason for
// refusing, so the tests check which one it holds before std::get, which throws on the wrong one.
// This helper uses parseRange itself to read a single address as a range of one. The last test
// hands parsed ranges to sweepRange, where the fake LAN and the sweep share one FakeClock, so the
// time taken can be checked exactly.
quint32 ip(const char* text) {
    return std::get<AddressRange>(parseRange(QString::fromLatin1(text))).first;
}

TEST(FleetRange, ParsesPrefixesSpansAndSingleAddresses) {
    struct Case {
        const char* text;
        const char* first; // nullptr: refused
        const char* last;
        quint32 size;
    };
    // A prefix loses its network and broadcast address: a /22 has 1024 addresses and gives 1022. A
    // /31 and a /32 have none to spare and keep 2 and 1.
    const Case cases[] = {
        {"10.1.0.0/22", "10.1.0.1", "10.1.3.254", 1022},
        {"10.1.2.3/22", "10.1.0.1", "10.1.3.254", 1022}, // host bits are ignored
        {"192.168.7.0/31", "192.168.7.0", "192.168.7.1", 2},
        {"192.168.7.9/32", "192.168.7.9", "192.168.7.9", 1},
        {"10.0.0.0/16", "10.0.0.1", "10.0.255.254", 65534},
        {" 10.1.0.10-10.1.0.99 ", "10.1.0.10", "10.1.0.99", 90},
        {"10.1.0.5", "10.1.0.5", "10.1.0.5", 1},
        {"10.0.0.0-10.1.0.0", "10.0.0.0", "10.1.0.0", 65537}, // one past a /16
        {"10.0.0.0/15", nullptr, nullptr, 0},
        {"10.1.0.99-10.1.0.10", nullptr, nullptr, 0},
        {"10.1.0.0/33", nullptr, nullptr, 0},
        {"10.1.0/24", nullptr, nullptr, 0},
        {"printer", nullptr, nullptr, 0},
        {"", nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = parseRange(QString::fromLatin1(c.text));
        // There are two ways to be refused: no expected bounds, or a well-formed span that is too
        // large, such as the one with 65537 addresses.
        if (!c.first || c.size > MaxRangeSize) {
            ASSERT_TRUE(std::holds_alternative<QString>(parsed)) << c.text;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<AddressRange>(parsed))
            << c.text << ": " << std::get<QString>(parsed).toStdString();
        const AddressRange range = std::get<AddressRange>(parsed);
        EXPECT_EQ(range.first, ip(c.first)) << c.text;
        EXPECT_EQ(range.last, ip(c.last)) << c.text;
        EXPECT_EQ(range.size(), c.size) << c.text;
    }
    EXPECT_TRUE(std::get<QString>(parseRange(u"10.0.0.0/8")).contains(QStringLiteral("at most 65536")));
}

TEST(FleetCsv, RoundTripsTagsWithQuotesAndFormulasIntact) {
    FleetPrinter p;
    p.serial = QStringLiteral("SN1");
    p.address = QStringLiteral("10.0.0.1");
    // The comma and the quotes force the field to be quoted, with the inner quotes doubled.
    p.name = QStringLiteral("Reception, \"front\"");
    p.location = QStringLiteral("=HYPERLINK(\"x\")"); // a spreadsheet must not run it
    // A line break inside a field means that the reader cannot split the file into lines before it
    // has looked at the quotes.
    p.site = QStringLiteral("Nord\nHalle 2");
    p.firstSeen = QDateTime(QDate(2027, 1, 1), QTime(8, 0), Qt::UTC);
    const QByteArray csv = exportCsv({p});
    EXPECT_TRUE(csv.startsWith("serial,address,name,location,site,first_seen,last_seen\r\n"));
    // Without the C++ escapes the field is "'=HYPERLINK(""x"")". The apostrophe in front makes a
    // spreadsheet take it as text.
    EXPECT_TRUE(csv.contains(",\"'=HYPERLINK(\"\"x\"\")\","));
    // last_seen was never set, so the row ends with an empty field.
    EXPECT_TRUE(csv.contains("2027-01-01T08:00:00Z,\r\n"));

    const auto parsed = parseCsv(csv);
    ASSERT_TRUE(std::holds_alternative<CsvRows>(parsed));
    const CsvRows rows = std::get<CsvRows>(parsed);
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_TRUE(rows.refused.isEmpty());
    EXPECT_EQ(rows.rows[0].serial, QStringLiteral("SN1"));
    // The location comes back without the apostrophe, equal to what was set.
    EXPECT_EQ(rows.rows[0].tags, (Tags{p.name, p.location, p.site}));
}

TEST(FleetCsv, ATagThatBeginsWithAnApostropheComesBackAsItWas) {
    // The import takes the export's guard off; a tag that looks guarded already gets one more.
    for (const char* tag : {"'=SUM(A1)", "''+1", "'abc", "'", "'-'"}) {
        FleetPrinter p;
        // The serial stays empty: an address alone is enough for a row to be accepted.
        p.address = QStringLiteral("10.0.0.1");
        // If the export added nothing here, the import would strip the tag's own apostrophe and
        // turn '=SUM(A1) into a live formula.
        p.name = QString::fromLatin1(tag);
        const auto parsed = parseCsv(exportCsv({p}));
        ASSERT_TRUE(std::holds_alternative<CsvRows>(parsed)) << tag;
        ASSERT_EQ(std::get<CsvRows>(parsed).rows.size(), 1) << tag;
        EXPECT_EQ(std::get<CsvRows>(parsed).rows[0].tags.name, p.name) << tag;
    }
}

TEST(FleetCsv, TakesColumnsInAnyOrderAndRefusesBadRowsByLine) {
    // A byte order mark, a semicolon inside a header field, mixed case and mixed line ends: the
    // comma must still be the separator and the address column still be found.
    const QByteArray file = "\xEF\xBB\xBF"
                            "Site;x,ADDRESS,Name\n"
                            "North,10.0.0.1,Lab\r\n"
                            "South,10.0.0.300,Broken\n"
                            "\n"
                            "East,  10.0.0.3 ,\n";
    const auto parsed = parseCsv(file);
    ASSERT_TRUE(std::holds_alternative<CsvRows>(parsed));
    const CsvRows rows = std::get<CsvRows>(parsed);
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows[0].address, QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(rows.rows[0].serial.isEmpty());
    // The blanks around the address are dropped, and the empty name does not get the row refused.
    EXPECT_EQ(rows.rows[1].address, QStringLiteral("10.0.0.3"));
    ASSERT_EQ(rows.refused.size(), 1);
    // Lines are counted from 1 with the header included: header 1, Lab 2, Broken 3. The blank line
    // is neither a row nor a refusal.
    EXPECT_EQ(rows.refused[0].first, 3);
    EXPECT_TRUE(rows.refused[0].second.contains(QStringLiteral("10.0.0.300")));

    // Without an address column the whole file is refused, not row by row; an empty file likewise.
    EXPECT_TRUE(std::holds_alternative<QString>(parseCsv("serial,name\nSN1,x\n")));
    EXPECT_TRUE(std::holds_alternative<QString>(parseCsv("")));
}

TEST(FleetCsv, PrinterListLinesBecomeAddressesWithTheirLabel) {
    const QList<ImportRow> rows =
        printerListRows("10.0.0.7 Reception desk\r\nnot an address\r\n10.0.0.8 Lab\r\n");
    // The line that does not begin with an address is dropped without a report, unlike a bad CSV
    // row.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].address, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(rows[0].tags.name, QStringLiteral("Reception desk"));
    EXPECT_TRUE(rows[0].serial.isEmpty());
}

TEST(FleetSweep, FindsThePrintersOfARangeAndChecksTheirFamily) {
    FakeClock clock;
    FakeFleetLan lan(clock);
    lan.addPrinter(QStringLiteral("10.2.0.5"), QStringLiteral("A"));
    lan.addPrinter(QStringLiteral("10.2.1.200"), QStringLiteral("B"));
    // This one answers but names another make, so it counts among the 3 responders and is listed
    // as foreign, not among the 2 printers.
    lan.addPrinter(QStringLiteral("10.2.0.9"), QStringLiteral("C"))
        .setForeignIdentity(QStringLiteral("Other"), QStringLiteral("P1"));
    lan.addPrinter(QStringLiteral("10.3.0.1"), QStringLiteral("outside"));
    SweepSettings settings;
    settings.ratePerSecond = 1000;
    const quint32 start = clock.tickCount();
    const SweepResult result =
        sweepRange(clock, lan, std::get<AddressRange>(parseRange(u"10.2.0.0/23")), settings);
    // A /23 has 512 addresses, less the network and the broadcast address.
    EXPECT_EQ(result.probed, 510);
    EXPECT_EQ(result.responders, 3);
    ASSERT_EQ(result.printers.size(), 2);
    EXPECT_EQ(result.printers[0].reading.serial, QStringLiteral("A"));
    EXPECT_EQ(result.printers[1].reading.serial, QStringLiteral("B"));
    EXPECT_EQ(result.foreign, QStringList{QStringLiteral("10.2.0.9")});
    EXPECT_FALSE(lan.asked.contains(QStringLiteral("10.3.0.1")));
    // Paced: 510 probes at 1000 a second take about half a second, then the listening time.
    const quint32 took = clock.tickCount() - start;
    // The bounds are 2510 and 2710 ms on the fake clock, so the speed of the machine does not
    // matter.
    EXPECT_GE(took, 510u + 2000u);
    EXPECT_LT(took, 510u + 2000u + 200u);

    // Cancelled: what was found so far, and no more probes.
    int asked = 0;
    lan.asked.clear();
    // The callback is the sweep's question whether to stop, and says yes from its 11th call on.
    // The limit of 200 below leaves room for several probes between two questions.
    const SweepResult cancelled = sweepRange(clock, lan, std::get<AddressRange>(parseRange(u"10.2.0.0/23")),
                                             settings, [&] { return ++asked > 10; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_LT(cancelled.probed, 200);
}

} // namespace
