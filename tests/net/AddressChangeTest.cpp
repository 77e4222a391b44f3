// The printer's own address over USB: the address change with its echo check, and the address
// and MAC queries, against the in-process virtual printer on virtual time.

#include "net/IpTextRules.h"
#include "tests/support/CaseNames.h"
#include "tests/support/SessionHarness.h"

#include <gtest/gtest.h>

#include <ostream>

// Gives GoogleTest a readable form of QString in failure messages. It stands outside the unnamed
// namespace because the lookup goes by the argument's type, and QString is in the global one.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Notes the virtual time of every write, so that the pause between two commands shows.
class TimedUsbBus final : public UsbBus {
public:
    // Holds references only, so the wrapped bus and the clock must outlive it.
    TimedUsbBus(UsbBus& inner, Clock& clock) : inner_(inner), clock_(clock) {}

    struct Write {
        quint32 tick;
        QByteArray bytes;
    };
    // Takes in the writes of every device opened through this bus, in order, so tests have to pick
    // out their own commands.
    QList<Write> writes;

    std::optional<QStringList> presentPrinterPaths() override { return inner_.presentPrinterPaths(); }
    std::unique_ptr<UsbDevice> open(const QString& path, UsbOpenError* error) override {
        std::unique_ptr<UsbDevice> device = inner_.open(path, error);
        // A failed open is passed on as null, with the error set by the inner bus. Wrapping it
        // would look like a device that had opened.
        if (!device)
            return nullptr;
        return std::make_unique<Device>(std::move(device), *this);
    }
    void setDeviceChangeHandler(std::function<void()> handler) override {
        inner_.setDeviceChangeHandler(std::move(handler));
    }

private:
    // Owns the real device, so closing the wrapper closes it, and refers back to the bus for its
    // clock and list.
    class Device final : public UsbDevice {
    public:
        Device(std::unique_ptr<UsbDevice> inner, TimedUsbBus& bus) : inner_(std::move(inner)), bus_(bus) {}
        bool write(QByteArrayView bytes, qsizetype* written) override {
            // Noted before the write is passed on, so the tick is the moment it began and a
            // failing write is listed as well.
            bus_.writes.append({bus_.clock_.tickCount(), bytes.toByteArray()});
            return inner_->write(bytes, written);
        }
        int read(char* buffer, int maxBytes) override { return inner_->read(buffer, maxBytes); }
        std::optional<QByteArray> deviceId() override { return inner_->deviceId(); }

    private:
        std::unique_ptr<UsbDevice> inner_;
        TimedUsbBus& bus_;
    };

    UsbBus& inner_;
    Clock& clock_;
};

// The session on the harness's fakes, its USB bus seen through TimedUsbBus.
class AddressChange : public ::testing::Test {
protected:
    // SetUp and not the constructor, because ASSERT_TRUE needs a function that returns nothing.
    // The port and path come first, since reading the printer's name already goes over them.
    void SetUp() override {
        session.connection.setPort(PortKind::Usb);
        session.connection.chooseUsbPath(QStringLiteral("/dev/usb/lp0"));
        ASSERT_TRUE(session.status.Printer_GetPrinterName(true));
        QObject::connect(&manual, &ManualConnection::printerIpAddressTextChanged,
                         [this](const QString& text) { addressTexts << text; });
        QObject::connect(&manual, &ManualConnection::printerMacAddressTextChanged,
                         [this](const QString& text) { macTexts << text; });
        // Drops the traffic of the name query above, so the tests count their own commands only.
        harness.printer->clearCommandsReceived();
        timedUsb.writes.clear();
    }

    // Other queries, such as those for the printer's presence, are left out, so the lists compared
    // hold just the address commands.
    QStringList ncaCommands() const {
        return harness.printer->commandsReceived().filter(QStringLiteral("nca."));
    }
    void change(const QString& address, const QString& mask) { manual.App_SetIPandSub(address, mask); }
    // Messages are looked up by key, so the tests do not depend on their wording.
    QString text(const char* key) const { return session.context.Text(key); }

    SessionHarness harness;
    // Declared after the harness and before the session: it wraps the harness's bus, and the
    // session is built on it. Destruction runs the other way, so the session goes first.
    TimedUsbBus timedUsb{harness.usb, harness.clock};
    PrinterSession session{
        DevicePlatform{harness.clock, harness.events, harness.sounds, timedUsb, harness.pinger, harness.net},
        harness.op, harness.texts};
    ManualConnection& manual = session.manual;
    QStringList addressTexts; // what the address field was given
    QStringList macTexts;     // what the MAC label was given
};

TEST_F(AddressChange, ToAFreeAddressSendsExactlyTwoCommandsAPauseApartAndNoMessage) {
    // No ping result is set for this address, and the change treats it as free. The padded groups
    // are read as decimal numbers, 010 as 10 and 084 as 84.
    change(QStringLiteral("010.084.000.250"), QStringLiteral("255.255.255.000"));

    // The system cannot read the typed text: its value is pinged, the text goes out as typed.
    EXPECT_EQ(harness.pinger.pinged, QStringList({"10.84.0.250"}));
    EXPECT_EQ(harness.pinger.lastTimeout, 1000);
    // The order matters: the address is stored first, then the adaptors are reset.
    EXPECT_EQ(ncaCommands(),
              QStringList({"nca.set_ip_addr ETH0, PROT_IPV4, \"010.084.000.250\", \"255.255.255.000\";",
                           "nca.reset_adaptors;"}));
    QList<quint32> commandTicks;
    for (const TimedUsbBus::Write& write : timedUsb.writes) {
        if (write.bytes.contains("nca."))
            commandTicks.append(write.tick);
    }
    ASSERT_EQ(commandTicks.size(), 2);
    // Both ticks are from the start of a write, so the gap holds the pause and whatever is done
    // before the second command.
    const quint32 gap = commandTicks[1] - commandTicks[0];
    EXPECT_GE(gap, 100u);
    EXPECT_LT(gap, 200u) << "the pause, plus only the checks of the second command";
    EXPECT_TRUE(harness.op.shown.isEmpty());

    // The printer takes the new configuration on its own; the next query shows it, in the
    // printer's own form.
    ASSERT_TRUE(manual.Printer_GetIPAddress());
    EXPECT_EQ(manual.PrinterIPAddressText, "10.84.0.250");
    // One entry, from the query: the change itself puts nothing in the field.
    EXPECT_EQ(addressTexts, QStringList({"10.84.0.250"}));
}

// An address typed by the operator, the one the printer has now, and the text that must follow
// from comparing the two.
struct UsedCase {
    const char* entered;
    const char* printerHas;
    const char* ending; // key of the message's last text
};

class AddressInUse : public AddressChange, public ::testing::WithParamInterface<UsedCase> {};

TEST_P(AddressInUse, TellsWhoUsesItAndSendsNothing) {
    harness.printer->model().ipAddress = QString::fromLatin1(GetParam().printerHas);
    const QString entered = QString::fromLatin1(GetParam().entered);
    harness.pinger.results.insert(*lan::addressValue(entered), PingResult::Reply);
    change(entered, QStringLiteral("255.255.255.0"));

    // The answer to the ping leads to one question, whether the printer itself has this address.
    // The set and reset commands must not follow.
    EXPECT_EQ(ncaCommands(), QStringList({"nca.get_ip_addr ETH0;"}));
    ASSERT_EQ(harness.op.shown.size(), 1);
    // The message repeats the address as typed, even where the comparison went by value.
    EXPECT_EQ(harness.op.shown[0].text, text("String_IP") + entered + text(GetParam().ending));
    EXPECT_EQ(harness.op.shown[0].caption, session.context.MessageBoxCaption);
    EXPECT_EQ(harness.op.shown[0].icon, MessageIcon::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressInUse,
    ::testing::Values(UsedCase{"192.168.1.10", "192.168.1.10", "String_PrinterAlreadyGotThatIp"},
                      UsedCase{"192.168.1.20", "192.168.1.10", "String_IPused"},
                      // the texts differ, the values do not: the printer itself
                      UsedCase{"192.168.1.010", "192.168.1.10", "String_PrinterAlreadyGotThatIp"}),
    [](const auto& info) {
        return casenames::caseName(info.index,
                                   std::string(info.param.entered) + " on " + info.param.printerHas);
    });

TEST_F(AddressChange, AnsweringAddressWithAPrinterOfAnotherMakeEndsSilently) {
    harness.printer->model().manufacturer = QStringLiteral("Orvald");
    // The session works from the name it read last, so the new make has to be read before it
    // counts.
    session.status.Printer_GetPrinterName(true);
    harness.pinger.results.insert(QStringLiteral("192.168.1.10"), PingResult::Reply);
    change(QStringLiteral("192.168.1.10"), QStringLiteral("255.255.255.0"));
    // Without a family printer its address is not asked for, so there is nothing to compare and no
    // message to choose.
    EXPECT_TRUE(ncaCommands().isEmpty());
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

TEST_F(AddressChange, TheQueriesShowThePrinterAddressAndMac) {
    harness.printer->model().ipAddress = QStringLiteral("10.0.0.7");
    harness.printer->model().macAddress = QStringLiteral("02:54:56:38:34:07");
    EXPECT_TRUE(manual.Printer_GetIPAddress());
    EXPECT_EQ(manual.PrinterIPAddressText, "10.0.0.7");
    EXPECT_TRUE(manual.Printer_GetMACAddress());
    EXPECT_EQ(manual.PrinterMACAddressText, "02:54:56:38:34:07");
    EXPECT_EQ(macTexts, QStringList({"02:54:56:38:34:07"}));

    // An address of all zeros is shown as a text about the missing connection, yet the query still
    // counts as a success.
    harness.printer->model().ipAddress = QStringLiteral("0.0.0.0");
    EXPECT_TRUE(manual.Printer_GetIPAddress());
    EXPECT_EQ(manual.PrinterIPAddressText, text("String_NoEthConnection"));
    // Guards the comparison above, which would also hold if the text were missing and both sides
    // were empty.
    EXPECT_FALSE(text("String_NoEthConnection").isEmpty());
    EXPECT_EQ(addressTexts, QStringList({"10.0.0.7", text("String_NoEthConnection")}));
}

TEST_F(AddressChange, WithoutAFamilyPrinterTheFieldStaysAndTheMacIsUnknown) {
    harness.printer->model().manufacturer = QStringLiteral("Orvald");
    session.status.Printer_GetPrinterName(true);
    // A marker that no query could return, so the check below shows that the failed query left the
    // field alone.
    manual.PrinterIPAddressText = QStringLiteral("read before");
    EXPECT_FALSE(manual.Printer_GetIPAddress());
    EXPECT_EQ(manual.PrinterIPAddressText, "read before");
    EXPECT_TRUE(addressTexts.isEmpty()) << "the field keeps what was typed";
    EXPECT_FALSE(manual.Printer_GetMACAddress());
    // Unlike the address, the MAC is overwritten and reported as "?", because the operator types
    // nothing there that could be lost.
    EXPECT_EQ(manual.PrinterMACAddressText, "?");
    EXPECT_EQ(macTexts, QStringList({"?"}));
    // Both queries give up before anything is sent to the printer.
    EXPECT_TRUE(ncaCommands().isEmpty());
}

} // namespace
