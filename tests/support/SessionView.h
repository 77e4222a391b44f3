#pragma once

// What a front end shows of the session's link and state reports: the last of each signal, with
// the status page's parts kept when a report leaves them out, as the window's labels keep theirs.
// It also answers two reports the way the window does (a page brought forward is the one shown),
// so that a poll test sees the same runs as with the window.

#include "session/PrinterSession.h"

#include <QObject>
#include <QStringList>

#include <optional>

struct SessionView {
    explicit SessionView(PrinterSession& session) {
        QObject::connect(&session.status, &PrinterStatus::printerNameShown, &guard,
                         [this](const QString& n, const QString& s) {
                             nameLabel = n;
                             serialLabel = s;
                         });
        QObject::connect(&session.status, &PrinterStatus::printerPagesEnabled, &guard,
                         [this](bool enabled) { pagesEnabled = enabled; });
        QObject::connect(&session.status, &PrinterStatus::machineStateShown, &guard,
                         [this](const QString& text, StatusLook look) {
                             stateLabel = text;
                             stateLook = look;
                         });
        QObject::connect(&session.status, &PrinterStatus::statusPageChanged, &guard,
                         [this](const StatusPageTexts& texts) {
                             ++statusPages;
                             page.partNumbers = texts.partNumbers;
                             if (texts.supplies)
                                 page.supplies = texts.supplies;
                             if (texts.messages)
                                 page.messages = texts.messages;
                         });
        Connection* connection = &session.connection;
        QObject::connect(connection, &Connection::portLogoShown, &guard,
                         [this](PortKind port, bool connected) {
                             logoPort = port;
                             logoConnected = connected;
                         });
        QObject::connect(connection, &Connection::printerNameLook, &guard,
                         [this](StatusLook look) { nameLook = look; });
        QObject::connect(connection, &Connection::printerNotFound, &guard, [this](const QString& text) {
            nameLabel = text;
            stateLabel.clear();
        });
        QObject::connect(connection, &Connection::mainMenuButtonsActivated, &guard,
                         [this](bool on) { menuActive = on; });
        QObject::connect(connection, &Connection::connectedChanged, &guard,
                         [this](bool) { ++connectedChanges; });
        QObject::connect(connection, &Connection::statusPageWanted, &guard, [this, connection] {
            ++statusPageCalls;
            connection->StatusPageShown = true;
        });
        QObject::connect(connection, &Connection::printerSelectionPageWanted, &guard, [this, connection] {
            ++selectionPageCalls;
            connection->StatusPageShown = false;
        });
        QObject::connect(connection, &Connection::portChosen, &guard,
                         [this](PortKind port) { chosenPort = port; });
        UsbTransport* usb = &session.usb;
        QObject::connect(usb, &UsbTransport::usbListChanged, &guard,
                         [this](const QStringList& entries, int index, bool hint) {
                             usbList = entries;
                             usbIndex = index;
                             usbHint = hint;
                         });
        QObject::connect(usb, &UsbTransport::usbSelectLabelShown, &guard,
                         [this](bool shown) { usbHint = shown; });
        QObject::connect(usb, &UsbTransport::usbPrinterChanged, &guard, [this] { ++usbPrinterChanges; });
    }

    // Status bar
    QString nameLabel, serialLabel, stateLabel;
    StatusLook nameLook = StatusLook::Plain;
    std::optional<StatusLook> stateLook;
    std::optional<bool> pagesEnabled;
    // Port pictures, menu, pages
    std::optional<PortKind> logoPort;
    std::optional<bool> logoConnected;
    std::optional<bool> menuActive;
    int connectedChanges = 0;
    int statusPageCalls = 0;
    int selectionPageCalls = 0;
    std::optional<PortKind> chosenPort;
    // Status page
    StatusPageTexts page;
    int statusPages = 0;
    // USB printer list
    QStringList usbList;
    int usbIndex = -1;
    bool usbHint = false;
    int usbPrinterChanges = 0;

    QObject guard; // last: the connections end before the members they write
};
