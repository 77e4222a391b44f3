#pragma once

// The printer session assembled: one object of every part, wired to each other. The window and
// the command-line tool each hold one; tests build it on fakes (tests/support/SessionHarness.h).
// Each operation lives in the folder of its subsystem, on the part named after its topic:
//   link/      usb, tcp (transports), connection (chosen port, presence, device ID, poll), channel
//   net/       lan (SNMP, ping), discovery, manual (manual connection, address change)
//   state/     status (identity, machine state, printheads, cartridges, OEM flags)
//   functions/ flows, identification, margins, media, service (routines and the alignment)

#include "functions/FlowCommands.h"
#include "functions/IdentificationPage.h"
#include "functions/Margins.h"
#include "functions/MediaSettings.h"
#include "functions/ServiceRoutines.h"
#include "link/CommandChannel.h"
#include "link/Connection.h"
#include "link/Outcome.h"
#include "link/TcpTransport.h"
#include "link/UsbTransport.h"
#include "net/Discovery.h"
#include "net/LanAccess.h"
#include "net/ManualConnection.h"
#include "platform/SessionContext.h"
#include "state/PrinterStatus.h"

class PrinterSession {
public:
    PrinterSession(const DevicePlatform& platform, Operator& op, Texts& texts,
                   const QString& settingsPath = QStringLiteral("wRT84Ref/"));
    PrinterSession(const PrinterSession&) = delete;
    PrinterSession& operator=(const PrinterSession&) = delete;
    ~PrinterSession();

    SessionContext context;
    // What each operation did (link/Outcome.h), for the service report and the fleet.
    OutcomeLog outcomes;
    // In the order of construction; a part may refer to one declared after it, and calls
    // nothing of it before the session is complete.
    PrinterStatus status;
    UsbTransport usb;
    LanAccess lan;
    TcpTransport tcp;
    Connection connection;
    CommandChannel channel;
    Discovery discovery;
    ManualConnection manual;
    FlowCommands flows;
    IdentificationPage identification;
    Margins margins;
    MediaSettings media;
    ServiceRoutines service;

    // The start of a run, the printer's half of the window's load step: the port setting and the
    // application list from the settings folder ...
    void loadSettings();
    // ... then the first contact with the printer of the chosen port.
    void firstContact();
    void start() {
        loadSettings();
        firstContact();
    }
};
