// The exposition text: label escaping, values, and a small fleet written whole.

#include "exporter/Exposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace exporter;

// Backslash, double quote and line feed are escaped, and other characters go out as UTF-8. The
// last case turns three characters into six: backslash, quote and line feed become two
// backslashes, backslash and quote, backslash and n. An escaper working by successive replacements
// must take the backslash first, or it would double those it has just added.
TEST(Exposition, LabelValuesAreEscapedAsTheFormatRequires) {
    const struct {
        QString value;
        QByteArray written;
    } cases[] = {
        {QStringLiteral("TV84A0012345"), "TV84A0012345"},    {QStringLiteral("back\\slash"), "back\\\\slash"},
        {QStringLiteral("say \"hi\""), "say \\\"hi\\\""},    {QStringLiteral("two\nlines"), "two\\nlines"},
        {QStringLiteral("Büro 2. OG"), "B\xc3\xbcro 2. OG"}, {QStringLiteral("\\\"\n"), "\\\\\\\"\\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeLabelValue(c.value), c.written) << c.value.toStdString();
}

// A value is written in the shortest form that reads back as the same double: 0.05 and not
// 0.050000000000000003, but 1798775942.5 with all its digits, where six significant ones would
// lose the seconds of a timestamp. The special values need the format's own spellings, +Inf with
// its sign.
TEST(Exposition, ValuesReadBackExactly) {
    const struct {
        double value;
        QByteArray written;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {239, "239"},
        {0.37, "0.37"},
        {0.05, "0.05"},
        {1798775942.5, "1798775942.5"},
        {1798775942, "1798775942"},
        {1e20, "1e+20"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "+Inf"},
        {-std::numeric_limits<double>::infinity(), "-Inf"},
    };
    // The texts are compared and not the numbers, as NaN is unequal even to itself.
    for (const auto& c : cases)
        EXPECT_EQ(formatValue(c.value), c.written) << c.value;
}

TEST(Exposition, FleetWithASilentPrinterKeepsItsLastKnownValues) {
    PrinterSample on;
    on.serial = QStringLiteral("TV84A001");
    on.model = QStringLiteral("wRT84");
    on.address = QStringLiteral("10.0.0.11");
    on.name = QStringLiteral("Front \"desk\"");
    on.reachable = true;
    on.machineState = 0;
    on.errorState = false;
    // The order is K, C, M, Y. The missing M leaves its line out of the output altogether, since a
    // 0 would read as an empty cartridge.
    on.levels = {0.8, 0.05, std::nullopt, 1.0};
    on.lastSeenSeconds = 1798775942.25;
    on.pagesPrinted = 1234;

    // A printer that doesn't answer, with little known about it. Its unset address and name become
    // empty labels, its unset page count gives no line at all, and its state, levels and last-seen
    // time are written as for a reachable printer.
    PrinterSample off;
    off.serial = QStringLiteral("TV84A002");
    off.model = QStringLiteral("wRT84");
    off.reachable = false;
    off.machineState = 14;
    off.errorState = true;
    off.levels = {0.4, 0.4, 0.4, 0.4};
    off.lastSeenSeconds = 1798770000;

    // The counts for unreachable and foreign are left at their defaults and must still appear as
    // 0, so that each result has its series from the first scrape on.
    PollSample poll;
    poll.rounds = 7;
    poll.failedRounds = 1;
    poll.lastRoundSeconds = 2.004;
    poll.lastRoundEndSeconds = 1798775944;
    poll.printers = 2;
    poll.answered = 1;
    poll.silent = 1;

    // The nullopt stands for the probe: a scrape of the fleet carries no wrt84_probe lines.
    const QByteArray text = formatScrape(Scrape{{on, off}, poll, std::nullopt});
    // In a raw string the backslashes around desk are the very bytes expected in the output. The
    // text starts right after the opening parenthesis and ends with a line feed, so neither a
    // leading blank line nor a missing last line end would pass. Samples are grouped by metric and
    // not by printer, with HELP and TYPE once before each group, as the format wants the lines of
    // a metric together.
    const QByteArray expected =
        R"(# HELP wrt84_printer_info Identity and tags of a printer of the fleet (value 1).
# TYPE wrt84_printer_info gauge
wrt84_printer_info{serial="TV84A001",model="wRT84",firmware="",address="10.0.0.11",name="Front \"desk\"",location="",site=""} 1
wrt84_printer_info{serial="TV84A002",model="wRT84",firmware="",address="",name="",location="",site=""} 1
# HELP wrt84_printer_reachable 1 when the printer answered its last device-ID query, 0 otherwise.
# TYPE wrt84_printer_reachable gauge
wrt84_printer_reachable{serial="TV84A001"} 1
wrt84_printer_reachable{serial="TV84A002"} 0
# HELP wrt84_machine_state_code The printer's machine-state number as last read (0 is idle).
# TYPE wrt84_machine_state_code gauge
wrt84_machine_state_code{serial="TV84A001"} 0
wrt84_machine_state_code{serial="TV84A002"} 14
# HELP wrt84_machine_state_error 1 while the last-read machine state is an error the operator must clear.
# TYPE wrt84_machine_state_error gauge
wrt84_machine_state_error{serial="TV84A001"} 0
wrt84_machine_state_error{serial="TV84A002"} 1
# HELP wrt84_cartridge_level_ratio Ink left in a cartridge as last read, 0 to 1.
# TYPE wrt84_cartridge_level_ratio gauge
wrt84_cartridge_level_ratio{serial="TV84A001",colour="K"} 0.8
wrt84_cartridge_level_ratio{serial="TV84A001",colour="C"} 0.05
wrt84_cartridge_level_ratio{serial="TV84A001",colour="Y"} 1
wrt84_cartridge_level_ratio{serial="TV84A002",colour="K"} 0.4
wrt84_cartridge_level_ratio{serial="TV84A002",colour="C"} 0.4
wrt84_cartridge_level_ratio{serial="TV84A002",colour="M"} 0.4
wrt84_cartridge_level_ratio{serial="TV84A002",colour="Y"} 0.4
# HELP wrt84_last_seen_timestamp_seconds Unix time of the printer's last answer.
# TYPE wrt84_last_seen_timestamp_seconds gauge
wrt84_last_seen_timestamp_seconds{serial="TV84A001"} 1798775942.25
wrt84_last_seen_timestamp_seconds{serial="TV84A002"} 1798770000
# HELP wrt84_pages_printed_total Pages the printer has printed, where a page count was read.
# TYPE wrt84_pages_printed_total counter
wrt84_pages_printed_total{serial="TV84A001"} 1234
# HELP wrt84_poll_rounds_total Fleet poll rounds run since the start.
# TYPE wrt84_poll_rounds_total counter
wrt84_poll_rounds_total 7
# HELP wrt84_poll_failures_total Fleet poll rounds whose results could not be stored.
# TYPE wrt84_poll_failures_total counter
wrt84_poll_failures_total 1
# HELP wrt84_poll_round_duration_seconds How long the last fleet poll round took.
# TYPE wrt84_poll_round_duration_seconds gauge
wrt84_poll_round_duration_seconds 2.004
# HELP wrt84_poll_last_round_timestamp_seconds Unix time at which the last fleet poll round ended.
# TYPE wrt84_poll_last_round_timestamp_seconds gauge
wrt84_poll_last_round_timestamp_seconds 1798775944
# HELP wrt84_poll_printers Printers of the last fleet poll round by their answer.
# TYPE wrt84_poll_printers gauge
wrt84_poll_printers{result="answered"} 1
wrt84_poll_printers{result="silent"} 1
wrt84_poll_printers{result="unreachable"} 0
wrt84_poll_printers{result="foreign"} 0
# HELP wrt84_fleet_printers Printers in the fleet registry.
# TYPE wrt84_fleet_printers gauge
wrt84_fleet_printers 2
)";
    // Compared as std::string so that gtest shows a readable difference by lines when the texts
    // differ.
    EXPECT_EQ(text.toStdString(), expected.toStdString());
}

TEST(Exposition, ProbeOfASilentUnknownAddressIsTheProbeAlone) {
    // No printers and no poll, only a failed probe of 1.75 seconds. Metrics without a sample must
    // leave out their HELP and TYPE too, and the fleet's printer count is absent instead of 0.
    const QByteArray text = formatScrape(Scrape{{}, std::nullopt, ProbeSample{false, 1.75}});
    EXPECT_EQ(text.toStdString(),
              "# HELP wrt84_probe_success 1 when the probed address answered as a printer of "
              "the family.\n"
              "# TYPE wrt84_probe_success gauge\n"
              "wrt84_probe_success 0\n"
              "# HELP wrt84_probe_duration_seconds How long the probe took.\n"
              "# TYPE wrt84_probe_duration_seconds gauge\n"
              "wrt84_probe_duration_seconds 1.75\n");
}
