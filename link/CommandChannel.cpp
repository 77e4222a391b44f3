#include "app/Form1.h"
#include "link/CommandFrame.h"

#include <QRadioButton>

namespace {
const QByteArray resultQuery("fm.get_variable 343;");
constexpr quint32 stateReadPauseMs = 100;
} // namespace

bool Form1::Printer_SendCommand(const QByteArray& CmdStr) {
    if (!App_RefreshPrinterPort())
        return false;
    if (!Printer_DetectSupportedPrinter())
        return false;
    Printer_GetPrinterMS(true);
    if (Printer_MachineState != 0)
        return false;
    if (USBRadioButton->isChecked())
        return USB_WriteCommandBytes(CmdStr);
    if (EthRadioButton->isChecked())
        return Socket_TCPSendData(CmdStr);
    return false;
}

void Form1::Printer_GetResponse(QString& RespString, int ExpectedSize, const QByteArray& RespCmdStr) {
    RespString.clear();
    // Room for the reply and its zero; a longer reply is cut here, never written beyond.
    QByteArray buffer(qMax(0, ExpectedSize) + 4, '\0');
    const bool usb = USBRadioButton->isChecked();
    // Over USB the query goes out through Printer_SendCommand, which makes these checks itself.
    if (!usb && (!App_RefreshPrinterPort() || !Printer_DetectSupportedPrinter()))
        return;
    int count = -1;
    if (usb) {
        if (!Printer_SendCommand(RespCmdStr))
            return;
        count = USB_ReadBytes(buffer, ExpectedSize);
    } else if (EthRadioButton->isChecked()) {
        count = Socket_TCPGetPrinterResponse(buffer, ExpectedSize, RespCmdStr);
    } else {
        return;
    }
    if (count <= 0)
        return;
    const qsizetype end = qMin<qsizetype>(count, buffer.size() - 1);
    buffer[end] = '\0';
    RespString = CommandFrame::replyText(buffer, end);
}

bool Form1::Printer_GetCmdResult(qint32& AddrReturnValue) {
    // Printer_GetResponse checks the port and the family, and answers nothing when either fails.
    QString reply;
    Printer_GetResponse(reply, 128, resultQuery);
    if (reply.isEmpty())
        return false;
    // A reply without a whole number counts as no result: the flow fails instead of using a guess.
    const std::optional<qint32> value = CommandFrame::parseResult(reply.toLatin1());
    if (!value)
        return false;
    AddrReturnValue = *value;
    return true;
}

int Form1::Printer_WaitForStateChange(int CurrentState, int ExpectedState, quint32 TimeoutMilliSec) {
    int state = Printer_GetPrinterMS(true);
    if (state == ExpectedState || state != CurrentState)
        return state;
    const quint32 start = platform.clock.tickCount();
    for (;;) {
        state = Printer_GetPrinterMS(true);
        platform.events.processEvents();
        platform.clock.sleep(stateReadPauseMs);
        if (quint32(platform.clock.tickCount() - start) > TimeoutMilliSec)
            return state;
        if (state == ExpectedState)
            return state;
    }
}
