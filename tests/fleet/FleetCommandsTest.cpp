// `wrt84-servokit-cli fleet ...` on the fake LAN and the fake clock: what each command prints,
// the JSON keys scripts rely on, and the exit status of its errors.

#include "cli/FleetCommands.h"
#include "tests/support/FakeFleetLan.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Runs the commands in process on fakes. The order of the members matters: lan and calendar take
// the clock, and environment takes these and calls dir.filePath while it is being built. countRead
// and asked may come after it, since the lambda only uses them when a command calls it.
struct FleetCli : ::testing::Test {
    FakeClock clock;
    FakeFleetLan lan{clock};
    // Ties the fake clock to a calendar that starts at 08:00 UTC on 1 January 2027, so the tests
    // can state dates exactly.
    fleet::ClockCalendar calendar{clock, QDateTime(QDate(2027, 1, 1), QTime(8, 0), Qt::UTC)};
    QTemporaryDir dir;
    QStringList out;
    QStringList err;
    // Commands get a new BorrowedPort for each call, all on the one lan of the fixture, so a
    // change made to a printer between two commands is seen by the next.
    cli::FleetEnvironment environment{
        clock,
        calendar,
        [this](const QString&, QString&) { return std::make_unique<BorrowedPort>(lan); },
        [] { return QStringList{QStringLiteral("10.0.0.250")}; },
        dir.filePath(QStringLiteral("wRT84Ref/fleet.db")),
        [this](const QString& line) { out << line; },
        [this](const QString& line) { err << line; },
        {},
        [this](const QString& address, const QString& serial) {
            // Recorded before answering, so a test can prove both that the reader was asked and
            // that it wasn't.
            asked << address + QLatin1Char(' ') + serial;
            return countRead;
        },
    };
    // What the page-count reader answers, and whom it was asked for.
    fleet::PageCountRead countRead;
    QStringList asked;

    // Clears the output first, so checks see only the last command; what lasts from one run to the
    // next is the database and the fakes. The line is split at spaces without any quoting, so a
    // path in it must not contain one.
    int run(const QString& line) {
        out.clear();
        err.clear();
        return cli::runFleet(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), environment);
    }
    // With --json each printed line is an object of its own. A line that doesn't exist gives an
    // empty object, so the check after it fails instead of the test crashing.
    QJsonObject json(int line) { return QJsonDocument::fromJson(out.value(line).toUtf8()).object(); }
};

TEST_F(FleetCli, AddStatusAndTheKeysOfItsJson) {
    // The faults are set before the add, so the first reading already contains them.
    lan.addPrinter(QStringLiteral("10.0.0.1"), QStringLiteral("SN1")).jam();
    lan.addPrinter(QStringLiteral("10.0.0.2"), QStringLiteral("SN2")).cartridge(sim::Ink::M).present = false;
    lan.addPrinter(QStringLiteral("10.0.0.3"), QStringLiteral("SN3"));
    ASSERT_EQ(run(QStringLiteral("fleet add 10.0.0.1-10.0.0.3 10.0.0.9")), 0)
        << err.join(u'\n').toStdString();
    EXPECT_EQ(out.size(), 4);
    EXPECT_TRUE(out.last().startsWith(QStringLiteral("pending 10.0.0.9")));

    // Switched off only after the add has read it, so there is a last known state to show.
    lan.printer(QStringLiteral("10.0.0.3")).powerOff();
    clock.advance(60000);
    ASSERT_EQ(run(QStringLiteral("fleet status --json")), 0);
    ASSERT_EQ(out.size(), 3); // pending addresses are not printers yet
    // Worst first: the jammed printer, the one missing a cartridge, the silent one.
    EXPECT_EQ(json(0)[QStringLiteral("serial")].toString(), QStringLiteral("SN1"));
    EXPECT_EQ(json(1)[QStringLiteral("serial")].toString(), QStringLiteral("SN2"));
    EXPECT_EQ(json(2)[QStringLiteral("serial")].toString(), QStringLiteral("SN3"));
    const QJsonObject jammed = json(0);
    // contains() also accepts a null value. That is intended: page_count is in the list though no
    // count was read here, because scripts rely on the key being there.
    for (const char* key : {"serial", "address", "reachable", "state", "state_text", "last_seen",
                            "cartridges", "printheads", "condition", "name", "location", "site", "read_at",
                            "not_answering_since", "first_seen", "page_count", "page_count_at"})
        EXPECT_TRUE(jammed.contains(QLatin1String(key))) << key;
    EXPECT_EQ(jammed[QStringLiteral("state")].toInt(), 14);
    EXPECT_EQ(jammed[QStringLiteral("state_text")].toString(), QStringLiteral("MEDIA JAM"));
    EXPECT_EQ(jammed[QStringLiteral("condition")].toString(), QStringLiteral("error"));
    EXPECT_TRUE(jammed[QStringLiteral("reachable")].toBool());
    // The round began after the minute: seen then, in ISO 8601 UTC.
    const QDateTime seen = QDateTime::fromString(jammed[QStringLiteral("last_seen")].toString(), Qt::ISODate);
    EXPECT_TRUE(jammed[QStringLiteral("last_seen")].toString().endsWith(u'Z'));
    // The minute added to 08:00 gives the lower bound. The time is checked as a range because the
    // exact moment of the answer within the round isn't fixed here.
    EXPECT_GE(seen, QDateTime(QDate(2027, 1, 1), QTime(8, 1), Qt::UTC));
    EXPECT_LT(seen, QDateTime(QDate(2027, 1, 1), QTime(8, 2), Qt::UTC));
    const QJsonArray cartridges = jammed[QStringLiteral("cartridges")].toArray();
    ASSERT_EQ(cartridges.size(), 4);
    EXPECT_EQ(cartridges[0].toObject()[QStringLiteral("colour")].toString(), QStringLiteral("K"));
    // A whole percentage, unlike the exporter's ratio from 0 to 1.
    EXPECT_EQ(cartridges[0].toObject()[QStringLiteral("level")].toInt(), 80);
    EXPECT_EQ(cartridges[0].toObject()[QStringLiteral("health")].toInt(), 0);
    const QJsonArray missing = json(1)[QStringLiteral("cartridges")].toArray();
    // Index 2 is M in the order K, C, M, Y. The level of a missing cartridge is null and not 0, so
    // a script can tell it from an empty one.
    EXPECT_TRUE(missing[2].toObject()[QStringLiteral("level")].isNull());
    const QJsonObject silent = json(2);
    EXPECT_FALSE(silent[QStringLiteral("reachable")].toBool());
    EXPECT_EQ(silent[QStringLiteral("state")].toInt(), 0); // last known, with its time
    const QDateTime since =
        QDateTime::fromString(silent[QStringLiteral("not_answering_since")].toString(), Qt::ISODate);
    EXPECT_TRUE(since.isValid());
    EXPECT_LE(since, seen);
}

// One long sequence in which each command works on what the ones before it left in the database;
// moving a step changes the results after it.
TEST_F(FleetCli, ImportExportHistoryAlertsAndRemove) {
    lan.addPrinter(QStringLiteral("10.0.0.7"), QStringLiteral("SN7"));
    QFile list(dir.filePath(QStringLiteral("printer.lst")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The plain list has an address and a name on each line, with CRLF line ends. No printer
    // exists at 10.0.0.8.
    list.write("10.0.0.7 Reception\r\n10.0.0.8 Basement\r\n");
    // Closing flushes the file, which the command then opens by its name.
    list.close();
    ASSERT_EQ(run(QStringLiteral("fleet import ") + list.fileName()), 0) << err.join(u'\n').toStdString();
    EXPECT_TRUE(out.value(0).contains(QStringLiteral("2 addresses to ask")));
    // The import only notes the addresses. This round asks them, and only then is the serial SN7
    // known for the export below.
    ASSERT_EQ(run(QStringLiteral("fleet status")), 0);
    ASSERT_EQ(run(QStringLiteral("fleet export -")), 0);
    ASSERT_EQ(out.size(), 2);
    EXPECT_TRUE(out[1].startsWith(QStringLiteral("SN7,10.0.0.7,Reception,")));

    const QString csv = dir.filePath(QStringLiteral("fleet.csv"));
    QFile tags(csv);
    ASSERT_TRUE(tags.open(QIODevice::WriteOnly));
    tags.write(
        "serial,address,name,location,site\r\nSN7,10.0.0.7,Reception,Floor 1,North\r\n,10.0.0.x,,,\r\n");
    tags.close();
    EXPECT_EQ(run(QStringLiteral("fleet import ") + csv), 1); // one line left out, told with its number
    EXPECT_TRUE(err.value(0).contains(QStringLiteral(":3: \"10.0.0.x\" is not an IPv4 address")))
        << err.join(u'\n').toStdString();
    ASSERT_EQ(run(QStringLiteral("fleet list --json")), 0);
    EXPECT_EQ(json(0)[QStringLiteral("location")].toString(), QStringLiteral("Floor 1"));

    // The earlier round stored a higher level, so the next one sees the fall to 4 percent, which
    // is what raises the warning and the alert.
    lan.printer(QStringLiteral("10.0.0.7")).cartridge(sim::Ink::Y).level = 4;
    clock.advance(60000);
    ASSERT_EQ(run(QStringLiteral("fleet status")), 0);
    EXPECT_TRUE(out.value(0).startsWith(QStringLiteral("WARNING")));
    ASSERT_EQ(run(QStringLiteral("fleet alerts --json --open")), 0);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(json(0)[QStringLiteral("kind")].toString(), QStringLiteral("low_level"));
    EXPECT_EQ(json(0)[QStringLiteral("subject")].toString(), QStringLiteral("Y"));
    ASSERT_EQ(run(QStringLiteral("fleet history SN7 --json")), 0);
    QStringList types;
    for (int i = 0; i < out.size(); ++i)
        types << json(i)[QStringLiteral("type")].toString();
    // Keeps the first of each type, so the comparison checks the order in which the types first
    // appear and not how many entries each has.
    types.removeDuplicates();
    EXPECT_EQ(types,
              (QStringList{QStringLiteral("episode"), QStringLiteral("supply"), QStringLiteral("alert")}));

    // Status 3 means that the serial isn't in the fleet. The second removal below gets it too,
    // which shows that the first one took effect.
    EXPECT_EQ(run(QStringLiteral("fleet history NOPE")), 3);
    EXPECT_EQ(run(QStringLiteral("fleet remove SN7")), 0);
    EXPECT_EQ(run(QStringLiteral("fleet remove SN7")), 3);
    ASSERT_EQ(run(QStringLiteral("fleet alerts")), 0);
    EXPECT_TRUE(out.isEmpty()); // its history went with it
}

TEST_F(FleetCli, BadCommandLinesAndFilesAreToldWithUsage) {
    // Status 2 is for a wrong command line, 1 for a file that can't be read or written. told is a
    // part of the expected message.
    struct Case {
        const char* line;
        int exit;
        const char* told;
    };
    // A /8 covers 16777216 addresses, far over the limit of 65536, which is the size of a /16.
    const Case cases[] = {
        {"fleet", 2, ""},
        {"fleet frobnicate", 2, "wrong command"},
        {"fleet add", 2, "usage"},
        {"fleet add 10.0.0.0/8", 2, "at most 65536"},
        {"fleet add 10.0.0.300", 2, "neither an IPv4 address"},
        {"fleet status --interval 0", 2, "--interval needs a whole number"},
        {"fleet history SN1 --since yesterday", 2, "--since needs a date"},
        {"fleet list --colour", 2, "unknown option --colour"},
        {"fleet import /nonexistent/x.csv", 1, "cannot read /nonexistent/x.csv"},
        {"fleet export /nonexistent/dir/x.csv", 1, "cannot write /nonexistent/dir/x.csv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(QString::fromLatin1(c.line)), c.exit) << c.line;
        // Both outputs are searched, so a case doesn't depend on where its message goes. An empty
        // text is contained in anything, so the bare "fleet" is checked by its status alone.
        EXPECT_TRUE((err + out).join(u'\n').contains(QString::fromLatin1(c.told)))
            << c.line << ": " << err.join(u'\n').toStdString();
    }
    // A database that cannot be opened is named.
    environment.defaultDatabase = dir.filePath(QStringLiteral("wRT84Ref"));
    // Makes a directory at the database's path, so that opening it as a file has to fail.
    QDir().mkpath(environment.defaultDatabase);
    EXPECT_EQ(run(QStringLiteral("fleet list")), 1);
    EXPECT_TRUE(err.value(0).contains(environment.defaultDatabase)) << err.join(u'\n').toStdString();
}

TEST_F(FleetCli, PageCountOnDemandIsStoredWithItsTimeAndNeverAskedByThePoll) {
    lan.addPrinter(QStringLiteral("10.0.0.1"), QStringLiteral("SN1"));
    ASSERT_EQ(run(QStringLiteral("fleet add 10.0.0.1")), 0) << err.join(u'\n').toStdString();
    ASSERT_EQ(run(QStringLiteral("fleet status")), 0);
    // The status command has just run a round with the printer on the LAN, so an unwanted read
    // would have been recorded.
    EXPECT_TRUE(asked.isEmpty()) << "a round reads no page count";

    countRead.pages = 4321;
    // Moves the time on from that of the round, so the count's time can be told from the printer's
    // last reading.
    clock.advance(5000);
    ASSERT_EQ(run(QStringLiteral("fleet page-count SN1 --json")), 0) << err.join(u'\n').toStdString();
    // Only the serial was given; the address comes from the registry, and the reader is asked
    // exactly once.
    EXPECT_EQ(asked, QStringList{QStringLiteral("10.0.0.1 SN1")});
    EXPECT_EQ(json(0)[QStringLiteral("page_count")].toInt(), 4321);
    const QString at = json(0)[QStringLiteral("at")].toString();
    // A second of difference is allowed, because the printed time may lack the fraction that the
    // calendar has.
    EXPECT_LE(qAbs(QDateTime::fromString(at, Qt::ISODate).secsTo(calendar.nowUtc())), 1) << at.toStdString();

    // A read that fails keeps the count before it, and says why.
    countRead = {std::nullopt, QStringLiteral("the printer is busy (2 PRINTING)"), {}};
    EXPECT_EQ(run(QStringLiteral("fleet page-count SN1")), 1);
    EXPECT_TRUE(err.value(0).contains(QStringLiteral("busy"))) << err.join(u'\n').toStdString();
    ASSERT_EQ(run(QStringLiteral("fleet list --json")), 0);
    EXPECT_EQ(json(0)[QStringLiteral("page_count")].toInt(), 4321);
    // The time stays that of the successful read, so the old count isn't passed off as a new one.
    EXPECT_EQ(json(0)[QStringLiteral("page_count_at")].toString(), at);
    ASSERT_EQ(run(QStringLiteral("fleet history SN1")), 0);
    // Two reads were tried and one succeeded, so the history has a single entry for pages.
    EXPECT_EQ(out.filter(QStringLiteral("pages ")).size(), 1) << out.join(u'\n').toStdString();

    // Cleared so that the check below speaks for SN9 alone: an unknown serial is turned down
    // before the reader is called.
    asked.clear();
    EXPECT_EQ(run(QStringLiteral("fleet page-count SN9")), 3);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(run(QStringLiteral("fleet page-count")), 2);
}

TEST_F(FleetCli, GermanWithLangAndEveryTextInBothTables) {
    // Here --lang chooses German for a single command; further down the environment's language
    // does it without the option.
    EXPECT_EQ(run(QStringLiteral("fleet remove SN9 --lang de")), 3);
    EXPECT_TRUE(err.value(0).startsWith(QStringLiteral("kein Drucker SN9 in ")))
        << err.join(u'\n').toStdString();
    environment.language = Language::German; // the system's
    EXPECT_EQ(run(QStringLiteral("fleet list --interval 0")), 2);
    EXPECT_TRUE(err.value(0).contains(QStringLiteral("ganze Zahl"))) << err.join(u'\n').toStdString();
    EXPECT_EQ(run(QStringLiteral("fleet list --lang fr")), 2);
    EXPECT_TRUE(err.value(0).contains(QStringLiteral("fr"))) << err.join(u'\n').toStdString();

    // The build supplies the path of the commands' source. Reading the text keys out of it means
    // that a key added there is checked here without changing this test.
    QFile source(QStringLiteral(FLEET_COMMANDS_SOURCE));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString code = QString::fromUtf8(source.readAll());
    QStringList keys;
    // Finds only keys written out as whole string literals; one put together at run time would
    // escape this check.
    for (const QRegularExpressionMatch& m :
         QRegularExpression(QStringLiteral("\"(Cli_Fleet\\w+)\"")).globalMatch(code))
        keys << m.captured(1);
    keys.removeDuplicates();
    // Without this the loops below would pass with nothing checked if the pattern stopped
    // matching.
    ASSERT_FALSE(keys.isEmpty());
    const LangRes tables;
    for (Language language : {Language::English, Language::German})
        for (const QString& key : keys)
            EXPECT_FALSE(tables[language].GetString(key).isEmpty()) << key.toStdString();
}

TEST(FleetCliWords, TheFleetWordIsFoundPastTheOptions) {
    // The first word that is neither an option nor an option's value decides. --fleet-db and
    // --settings-dir take the next word with them, so in "--settings-dir fleet status" the fleet
    // is a directory and the command is status. --json takes no value, so the word after it
    // counts.
    const QList<QPair<QStringList, bool>> cases = {
        {{QStringLiteral("fleet"), QStringLiteral("list")}, true},
        {{QStringLiteral("--fleet-db"), QStringLiteral("x.db"), QStringLiteral("fleet"),
          QStringLiteral("list")},
         true},
        {{QStringLiteral("--json"), QStringLiteral("fleet"), QStringLiteral("status")}, true},
        {{QStringLiteral("status"), QStringLiteral("fleet")}, false},
        {{QStringLiteral("--settings-dir"), QStringLiteral("fleet"), QStringLiteral("status")}, false},
        {{}, false},
    };
    for (const auto& [arguments, fleet] : cases)
        EXPECT_EQ(cli::isFleetCommand(arguments), fleet) << arguments.join(u' ').toStdString();
}

} // namespace
