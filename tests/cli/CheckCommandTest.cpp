// `check`: the device-ID string read to the status line, performance data and exit status of the
// monitoring plugins' interface, and its command line. The strings come from the virtual
// printer's model, so that they have the layout a printer sends.

#include "cli/CheckCommand.h"
#include "platform/fakes/FakeClock.h"
#include "sim/PrinterModel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cli;

namespace {

// Builds a device-ID string from a model with a fixed serial number and all cartridges at 80
// percent. The change runs last, so it can override these values, and a case need only name what
// differs from an idle, well-filled printer.
QString deviceIdOf(const std::function<void(sim::PrinterModel&)>& change) {
    FakeClock clock;
    sim::PrinterModel model(clock);
    model.serialNumber = QStringLiteral("TV84CHK001");
    for (auto& cartridge : model.cartridges)
        cartridge.level = 80;
    change(model);
    return QString::fromLatin1(model.deviceIdString());
}

} // namespace

TEST(CheckCommand, StatusLinePerformanceDataAndExitStatus) {
    // All cases share a warning level of 20 and a critical level of 10, and the expected lines
    // have these numbers written into them.
    const CheckOptions options{QStringLiteral("10.0.0.7"), 20, 10};
    // A null line means that only the status is compared. In the performance data the fields after
    // the value are warning, critical, minimum and maximum. "20:" is a range that alarms below 20,
    // so a level of exactly 20 is still OK and 19 is a warning. A missing cartridge has the value
    // U, for undetermined, and is left out of the list of ink levels, while its thresholds stay in
    // place.
    const struct {
        const char* name;
        std::optional<QString> deviceId;
        CheckStatus status;
        const char* line;
    } cases[] = {
        {"idle and full", deviceIdOf([](sim::PrinterModel&) {}), CheckStatus::Ok,
         "WRT84 OK - TV84CHK001 at 10.0.0.7: IDLE; ink K 80%, C 80%, M 80%, Y 80% | "
         "ink_K=80%;20:;10:;0;100 ink_C=80%;20:;10:;0;100 ink_M=80%;20:;10:;0;100 ink_Y=80%;20:;10:;0;100 "
         "state=0;;;0"},
        {"at the warning level exactly", deviceIdOf([](auto& m) { m.cartridge(sim::Ink::C).level = 20; }),
         CheckStatus::Ok, nullptr},
        {"below the warning level", deviceIdOf([](auto& m) { m.cartridge(sim::Ink::C).level = 19; }),
         CheckStatus::Warning,
         "WRT84 WARNING - TV84CHK001 at 10.0.0.7: ink C at 19% (below 20%); ink K 80%, C 19%, M 80%, Y 80% | "
         "ink_K=80%;20:;10:;0;100 ink_C=19%;20:;10:;0;100 ink_M=80%;20:;10:;0;100 ink_Y=80%;20:;10:;0;100 "
         "state=0;;;0"},
        {"below the critical level", deviceIdOf([](auto& m) { m.cartridge(sim::Ink::Y).level = 3; }),
         CheckStatus::Critical, nullptr},
        {"a cartridge missing", deviceIdOf([](auto& m) { m.cartridge(sim::Ink::M).present = false; }),
         CheckStatus::Critical,
         "WRT84 CRITICAL - TV84CHK001 at 10.0.0.7: SUPPLY FAILURE (state 49), cartridge M missing; "
         "ink K 80%, C 80%, Y 80% | "
         "ink_K=80%;20:;10:;0;100 ink_C=80%;20:;10:;0;100 ink_M=U;20:;10:;0;100 ink_Y=80%;20:;10:;0;100 "
         "state=49;;;0"},
        {"a jam, a low cartridge beside it", deviceIdOf([](auto& m) {
             // The jam alone makes the result critical. Ink at 15 percent lies between the two
             // levels and would give only a warning, so the case shows that the more severe status
             // wins while the lesser finding is still named after it.
             m.jam();
             m.cartridge(sim::Ink::K).level = 15;
         }),
         CheckStatus::Critical,
         "WRT84 CRITICAL - TV84CHK001 at 10.0.0.7: MEDIA JAM (state 14), ink K at 15% (below 20%); "
         "ink K 15%, C 80%, M 80%, Y 80% | ink_K=15%;20:;10:;0;100 ink_C=80%;20:;10:;0;100 "
         "ink_M=80%;20:;10:;0;100 ink_Y=80%;20:;10:;0;100 state=14;;;0"},
        {"no answer", std::nullopt, CheckStatus::Unknown,
         "WRT84 UNKNOWN - 10.0.0.7 does not answer the device-ID query"},
        {"an empty device ID", QString(), CheckStatus::Unknown, nullptr},
        {"another make", deviceIdOf([](auto& m) {
             // Only the identity changes and the ink stays at 80 percent, so the unknown status
             // comes from the make and not from a bad reading. The line joins make and model
             // without a blank: "OtherworksBox 9".
             m.setForeignIdentity(QStringLiteral("Otherworks"), QStringLiteral("Box 9"));
         }),
         CheckStatus::Unknown,
         "WRT84 UNKNOWN - 10.0.0.7 is not a printer of the wRT84 family (OtherworksBox 9)"},
        {"no status field", QStringLiteral("MFG:Tarvelin;MDL:wRT84;SN:TV84CHK001;"), CheckStatus::Unknown,
         "WRT84 UNKNOWN - TV84CHK001 at 10.0.0.7: its status field cannot be read"},
    };
    for (const auto& c : cases) {
        const CheckResult result = evaluateCheck(c.deviceId, options.address, options);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.line.toStdString();
        // Compared as standard strings, so that a failure prints both lines in readable form.
        if (c.line) {
            EXPECT_EQ(result.line.toStdString(), c.line) << c.name;
        }
        // Checked for every case, including those without an expected line: the status and its
        // performance data have to fit on a single line.
        EXPECT_FALSE(result.line.contains(QLatin1Char('\n'))) << c.name;
    }
}

TEST(CheckCommand, CommandLine) {
    const QString lan = QStringLiteral("--lan");
    // The word "check" is recognised wherever it stands among the arguments, so options may come
    // before it. An empty list is simply not this command.
    EXPECT_TRUE(isCheckCommand({QStringLiteral("check"), lan, QStringLiteral("10.0.0.7")}));
    EXPECT_TRUE(isCheckCommand({lan, QStringLiteral("10.0.0.7"), QStringLiteral("check")}));
    EXPECT_FALSE(isCheckCommand({lan, QStringLiteral("10.0.0.7"), QStringLiteral("status")}));
    EXPECT_FALSE(isCheckCommand({}));

    const struct {
        QStringList arguments;
        const char* address; // nullptr: refused
        int warning, critical;
    } cases[] = {
        {{"check", "--lan", "10.0.0.7"}, "10.0.0.7", 20, 10},
        {{"--lan", "010.0.0.7", "check", "--warning", "30", "--critical", "5"}, "10.0.0.7", 30, 5},
        {{"check", "--lan", "10.0.0.7", "--warning", "10", "--critical", "10"}, "10.0.0.7", 10, 10},
        {{"check"}, nullptr, 0, 0},
        {{"check", "--lan"}, nullptr, 0, 0},
        {{"check", "--lan", "printer.local"}, nullptr, 0, 0},
        {{"check", "--lan", "10.0.0.7", "--warning", "101"}, nullptr, 0, 0},
        {{"check", "--lan", "10.0.0.7", "--critical", "-1"}, nullptr, 0, 0},
        {{"check", "--lan", "10.0.0.7", "--warning", "5", "--critical", "10"}, nullptr, 0, 0},
        {{"check", "--lan", "10.0.0.7", "--json"}, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        const CheckCommandLine parsed = parseCheckArguments(c.arguments);
        // A refusal must give no options and also a text saying why. The checks after this block
        // read the options, so a refused case has to skip them.
        if (!c.address) {
            EXPECT_FALSE(parsed.options) << c.arguments.join(' ').toStdString();
            EXPECT_FALSE(parsed.error.isEmpty()) << c.arguments.join(' ').toStdString();
            continue;
        }
        // The lines below dereference the options, so the test must stop here if there are none.
        // The parser's own message is printed to show why.
        ASSERT_TRUE(parsed.options) << c.arguments.join(' ').toStdString() << ": "
                                    << parsed.error.toStdString();
        EXPECT_EQ(parsed.options->address, QString::fromLatin1(c.address));
        EXPECT_EQ(parsed.options->warningPercent, c.warning);
        EXPECT_EQ(parsed.options->criticalPercent, c.critical);
    }
    // Asking for help works without an address, although "check" alone is refused above.
    EXPECT_TRUE(parseCheckArguments({QStringLiteral("check"), QStringLiteral("--help")}).help);
}
