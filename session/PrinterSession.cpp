#include "session/PrinterSession.h"

PrinterSession::PrinterSession(const DevicePlatform& platform, Operator& op, Texts& texts,
                               const QString& settingsPath)
    : context{platform, op, texts, settingsPath},
      outcomes([this] { return context.platform.clock.tickCount(); }), status(context, connection),
      usb(context, connection), lan(context, tcp), tcp(context, lan, connection),
      connection(context, usb, tcp, status), channel(context, connection, status),
      discovery(context, lan, tcp, connection, outcomes),
      manual(context, lan, discovery, channel, status, outcomes), flows(context, channel),
      identification(context, channel, connection, status, flows, manual, outcomes),
      margins(context, status, flows, identification, outcomes), media(context, flows, outcomes),
      service(context, channel, connection, status, flows, margins, outcomes) {
    lan.recordingOf = &connection;
    // Another USB printer chosen: its port setting is saved first. Margins shown were those of the
    // former printer, whichever front end shows them.
    QObject::connect(&usb, &UsbTransport::usbPrinterChanged, &connection,
                     [this] { connection.App_SavePortSettingsToDisc(); });
    QObject::connect(&usb, &UsbTransport::usbPrinterChanged, &margins,
                     [this] { margins.App_ResetMarginLabels(); });
    QObject::connect(&discovery, &Discovery::lanPrinterChosen, &margins,
                     [this] { margins.App_ResetMarginLabels(); });
}

PrinterSession::~PrinterSession() = default;

void PrinterSession::loadSettings() {
    connection.clearChosenPrinters();
    connection.App_LoadPortSettingsFromDisc();
    margins.App_LoadAppListFromFile();
}

void PrinterSession::firstContact() {
    if (connection.port() == PortKind::Usb) {
        // Listing the printers reads each one's device ID; the chosen one's is decoded from
        // that reading, and the address query's check makes the fresh reading every command
        // sees: the status bar shows that one.
        usb.EnumerateMultiUSBPorts(true);
        status.takeDeviceId(Connection::acceptedDeviceId(usb.ChosenPrinterListedDeviceId));
        status.Printer_GetPrinterName(false);
        manual.Printer_GetIPAddress();
        status.Printer_GetPrinterName(false);
        return;
    }
    if (connection.port() == PortKind::Lan)
        discovery.Eth_AutoConnectEthDevice();
    status.Printer_GetPrinterName(true);
}
