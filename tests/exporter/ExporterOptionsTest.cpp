// The exporter's command line: where it listens, how often it polls, which database.

#include "exporter/ExporterOptions.h"

#include <gtest/gtest.h>

using namespace exporter;

// parseListen answers with either an address and port or an OptionsError. An IPv6 address needs
// brackets: "::1:9184" is itself a valid IPv6 address, so nothing would tell the port apart. Of
// the names in the table only localhost passes, as 127.0.0.1. Port 0 is accepted and leaves the
// choice to the system, while 65536 is one more than a quint16 holds and "+80" is refused for its
// sign.
TEST(ExporterOptions, ListenAddresses) {
    const struct {
        const char* text;
        const char* address; // nullptr: refused
        quint16 port;
    } cases[] = {
        {"127.0.0.1:9184", "127.0.0.1", 9184},
        {"0.0.0.0:9184", "0.0.0.0", 9184},
        {"localhost:8080", "127.0.0.1", 8080},
        {"[::1]:9184", "::1", 9184},
        {"127.0.0.1:0", "127.0.0.1", 0},
        {"9184", nullptr, 0},
        {":9184", nullptr, 0},
        {"127.0.0.1:", nullptr, 0},
        {"127.0.0.1:65536", nullptr, 0},
        {"127.0.0.1:+80", nullptr, 0},
        {"::1:9184", nullptr, 0},
        {"printers.example:9184", nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = parseListen(QString::fromLatin1(c.text));
        if (!c.address) {
            EXPECT_TRUE(std::holds_alternative<OptionsError>(parsed)) << c.text;
            continue;
        }
        // The second pair of parentheses keeps the comma between the template arguments from
        // splitting the macro's argument. It has to be an ASSERT, because std::get below would
        // throw on an error.
        ASSERT_TRUE((std::holds_alternative<std::pair<QHostAddress, quint16>>(parsed))) << c.text;
        EXPECT_EQ(std::get<0>(parsed).first, QHostAddress(QString::fromLatin1(c.address))) << c.text;
        EXPECT_EQ(std::get<0>(parsed).second, c.port) << c.text;
    }
}

TEST(ExporterOptions, CommandLine) {
    const auto run = [](QStringList arguments) { return parseExporterArguments(arguments); };
    // Kept in a variable because options below is a reference into it.
    const auto defaults = run({});
    ASSERT_TRUE(std::holds_alternative<ExporterCommand>(defaults));
    const ExporterOptions& options = std::get<ExporterCommand>(defaults).options;
    EXPECT_EQ(options.listenAddress, QHostAddress(QHostAddress::LocalHost))
        << "loopback unless told otherwise";
    EXPECT_EQ(options.listenPort, 9184);
    EXPECT_EQ(options.intervalSeconds, 60);
    EXPECT_TRUE(options.fleetDb.isEmpty());

    // A value may follow its option as the next word or after an equals sign; both spellings are
    // mixed here.
    const auto given =
        run({"--listen", "0.0.0.0:9999", "--fleet-db", "/tmp/f.db", "--interval=5", "--snmp-port", "1161"});
    ASSERT_TRUE(std::holds_alternative<ExporterCommand>(given));
    EXPECT_EQ(std::get<ExporterCommand>(given).options.listenPort, 9999);
    EXPECT_EQ(std::get<ExporterCommand>(given).options.fleetDb, QStringLiteral("/tmp/f.db"));
    EXPECT_EQ(std::get<ExporterCommand>(given).options.intervalSeconds, 5);
    EXPECT_EQ(std::get<ExporterCommand>(given).options.snmpPort, 1161);

    // 5 seconds pass above and 4 are refused here, so the lower bound is exactly 5. An empty
    // fleetDb is the default, yet giving an empty one explicitly is an error.
    for (const QStringList& wrong :
         {QStringList{"--interval", "4"}, QStringList{"--interval", "86401"}, QStringList{"--interval", "1m"},
          QStringList{"--snmp-port", "0"}, QStringList{"--fleet-db="}, QStringList{"--listen", "nowhere"},
          QStringList{"--port", "9184"}})
        EXPECT_TRUE(std::holds_alternative<OptionsError>(run(wrong))) << wrong.join(' ').toStdString();

    EXPECT_EQ(std::get<ExporterCommand>(run({"--help"})).action, ExporterCommand::Action::Help);
    EXPECT_EQ(std::get<ExporterCommand>(run({"--version"})).action, ExporterCommand::Action::Version);
}

TEST(ExporterOptions, DefaultDatabase) {
    EXPECT_EQ(defaultFleetDb(QStringLiteral("/var/lib/wrt84-servokit-exporter"),
                             QStringLiteral("/home/a/wRT84Ref/")),
              QStringLiteral("/var/lib/wrt84-servokit-exporter/fleet.db"));
    // Of a colon-separated list the first directory counts. With no state directory, as in the
    // last case, the second argument is used, and its closing slash isn't doubled.
    EXPECT_EQ(defaultFleetDb(QStringLiteral("/var/lib/a:/var/lib/b"), QStringLiteral("/home/a/wRT84Ref/")),
              QStringLiteral("/var/lib/a/fleet.db"));
    EXPECT_EQ(defaultFleetDb(QString(), QStringLiteral("/home/a/.config/wrt84-servokit/wRT84Ref/")),
              QStringLiteral("/home/a/.config/wrt84-servokit/wRT84Ref/fleet.db"));
}
