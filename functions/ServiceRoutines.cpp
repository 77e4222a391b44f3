#include "app/Form1.h"

#include "functions/FlowRequest.h"
#include "functions/ServiceProgress.h"
#include "functions/ServiceRules.h"
#include "resources/printjob/EmbeddedPrintJob.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The request that puts the printer on 5.0 mm left and 5.0 mm top for a routine.
constexpr char ServiceMarginsRequest[] =
    "fm.push_value 1;fm.push_value 50;fm.push_value 50;fm.push_value 3;fm.flow 451;fm.pop;";
constexpr qint32 ServiceMarginTenths = 50;

// A printer that gives no device-ID reading for this long is taken as gone.
constexpr quint32 PrinterLostAfterMs = 30000;
// Longest piece of one wait, so that a Cancel is seen within about a second.
constexpr quint32 WaitSliceMs = 1000;
// Shortest time one wait takes: a printer that changes state at every reading would otherwise
// make a waiting loop spin without pause.
constexpr quint32 MinimumWaitMs = 100;

// Fields hold millimetres with one decimal; the printer takes whole tenths.
qint32 tenthsOf(double millimetres) {
    return qint32(qRound(millimetres * 10.0));
}
QString millimetreText(qint32 tenths, const QLocale& locale) {
    return locale.toString(tenths / 10.0, 'f', 1);
}

constexpr int Idle = 0;
constexpr int PrintingJob = 2;
constexpr int PrintingReports = 4;

} // namespace

// ------------------------------------------------------------------------------- the frame

void Form1::App_ExecuteServiceCommands(int int_ServiceType) {
    // One routine at a time: its waits let clicks through, and a second routine inside the first
    // would switch and restore the margins under it.
    if (serviceRun_ || !service::isKnownType(int_ServiceType))
        return;

    platform.cursor.setWait();
    // The run begins before the first step that lets events through (the margin read), so that a
    // second click is refused from the start.
    serviceRun_ = std::make_unique<ServiceRun>();
    serviceRun_->name = Text(service::captionKey(int_ServiceType));
    serviceRun_->startTick = platform.clock.tickCount();
    serviceLockControls();
    bool ready = Printer_DetectSupportedPrinter();
    if (ready) {
        Printer_GetOEMDevStatus(true);
        ready = App_GetMarginsFromPrinter();
    }
    if (!ready) {
        serviceEndRun(false, false, 0, 0);
        platform.cursor.restore();
        return;
    }
    // The values read, not the fields: a field clamps a margin beyond its range, and writing the
    // clamped value back would change what the printer held.
    const qint32 savedLeft = marginsReadIntoFields_ ? marginsReadLeft_ : tenthsOf(LeftMarginUpDown->value());
    const qint32 savedTop = marginsReadIntoFields_ ? marginsReadTop_ : tenthsOf(TopMarginUpDown->value());

    bool switched = false;
    if (savedLeft != ServiceMarginTenths || savedTop != ServiceMarginTenths) {
        if (serviceWait(PrintingJob, Idle, 5000) >= 0)
            switched = Printer_SendCommand(QByteArray(ServiceMarginsRequest));
    }

    AlignmentExit exit = AlignmentExit::Plain;
    if (!serviceStopped()) {
        switch (int_ServiceType) {
        case service::Alignment1:
        case service::Alignment2:
            exit = App_PrintheadAlignment(int_ServiceType);
            break;
        case service::AutoCleaning:
            App_PenService(true, 0);
            break;
        case service::StrongCleaning:
            App_PenService(false, 4);
            break;
        case service::PageCount:
            servicePageCount();
            break;
        default:
            serviceReportPrint(int_ServiceType);
            break;
        }
    }

    bool restored = false;
    if (switched) {
        // After a Cancel or a lost printer the margins go back only if the printer takes the
        // request now; the routine does not wait for it any longer.
        if (!serviceStopped())
            serviceWaitForIdle();
        restored = runFlow(flow::SetMargins, savedLeft, savedTop, flow::BothMargins);
        if (!serviceStopped() && exit == AlignmentExit::Marked) {
            TopMarginValLabel->setText(QStringLiteral("y.y*"));
            LeftMarginValLabel->setText(QStringLiteral("x.x*"));
        }
    }
    serviceEndRun(switched, restored, savedLeft, savedTop);
    platform.cursor.restore();
}

void Form1::serviceEndRun(bool switched, bool restored, qint32 savedLeft, qint32 savedTop) {
    const ServiceStop stop = serviceRun_->stop;
    const QString name = serviceRun_->name;
    delete serviceRun_->progress;
    serviceUnlockControls();
    serviceRun_.reset();
    if (stop == ServiceStop::None)
        return;

    QString message =
        Text(stop == ServiceStop::Cancelled ? "String_ServiceCancelled" : "String_ServicePrinterLost")
            .arg(name);
    if (switched) {
        const QLocale locale(SelectedLanguage == 1 ? QLocale::German : QLocale::English);
        message += QStringLiteral("\r\n\r\n") +
                   Text(restored ? "String_ServiceMarginsRestored" : "String_ServiceMarginsNotRestored")
                       .arg(millimetreText(savedLeft, locale), millimetreText(savedTop, locale));
    }
    App_ShowMessage(message, MessageBoxCaption,
                    stop == ServiceStop::Cancelled ? MessageIcon::Information : MessageIcon::Error);
}

// The service buttons and everything that writes margins or settings. The two reads go too: a
// successful read enables its page's write button, which would reopen the door mid-routine.
void Form1::serviceLockControls() {
    for (QWidget* control : std::initializer_list<QWidget*>{
             APAButton, VizizuButton, PHServiceButton, NozzlePatternButton, NWConfigButton, StrongCleanButton,
             PageCountButton, SpitOnPaperButton, VezorStallButton, MarginReadButton, MarginWriteButton,
             LeftMarginButton, TopMarginButton, GetSettingsButton, SetSettingsButton, setIPandSubBtn}) {
        if (!control)
            continue;
        serviceRun_->lockedControls.append({control, control->isEnabled()});
        control->setEnabled(false);
    }
}

void Form1::serviceUnlockControls() {
    for (const auto& [control, wasEnabled] : serviceRun_->lockedControls) {
        if (wasEnabled)
            control->setEnabled(true);
    }
}

// ------------------------------------------------------------------ waits with a way out

bool Form1::serviceStopped() {
    if (!serviceRun_)
        return false;
    // A Cancel clicked while another part of the window let events through counts at once.
    if (serviceRun_->stop == ServiceStop::None && serviceRun_->progress &&
        serviceRun_->progress->cancelRequested())
        serviceRun_->stop = ServiceStop::Cancelled;
    return serviceRun_->stop != ServiceStop::None;
}

void Form1::serviceNoteReading() {
    if (!serviceRun_)
        return;
    ServiceRun& run = *serviceRun_;
    const quint32 now = platform.clock.tickCount();
    if (!PrinterDevIDStr.isEmpty()) {
        run.printerSilent = false;
    } else if (!run.printerSilent) {
        run.printerSilent = true;
        run.silentSince = now;
    } else if (now - run.silentSince >= PrinterLostAfterMs && run.stop == ServiceStop::None) {
        run.stop = ServiceStop::Lost;
    }
}

void Form1::serviceShowProgress() {
    if (!serviceRun_ || serviceRun_->progress)
        return;
    serviceRun_->progress =
        new ServiceProgress(this, MessageBoxCaption, serviceRun_->name, langRes[SelectedLanguage]);
    serviceUpdateProgress();
}

void Form1::serviceUpdateProgress() {
    if (!serviceRun_ || !serviceRun_->progress)
        return;
    const QString state = serviceRun_->printerSilent ? Text("String_ServiceNoAnswer") : PrinterMSString;
    serviceRun_->progress->showProgress(
        state, service::elapsedText(platform.clock.tickCount() - serviceRun_->startTick));
}

bool Form1::serviceLetMessagesThrough() {
    platform.events.processEvents();
    serviceNoteReading();
    return !serviceStopped();
}

bool Form1::servicePause(quint32 milliseconds) {
    // In steps, so that the window stays responsive and a Cancel is seen during the pause.
    for (quint32 waited = 0; waited < milliseconds; waited += MinimumWaitMs) {
        platform.clock.sleep(qMin(MinimumWaitMs, milliseconds - waited));
        if (!serviceLetMessagesThrough())
            return false;
    }
    serviceUpdateProgress();
    return true;
}

int Form1::serviceWait(int from, int to, quint32 limitMs) {
    if (serviceStopped())
        return -1;
    const quint32 start = platform.clock.tickCount();
    // The first reading decides as in one long wait: a state other than `from` ends it at once.
    int state = Printer_GetPrinterMS(true);
    serviceNoteReading();
    serviceUpdateProgress();
    if (serviceStopped() || !servicePause(MinimumWaitMs))
        return -1;
    if (state == to || state != from)
        return state;
    for (;;) {
        const quint32 sliceStart = platform.clock.tickCount();
        const quint32 elapsed = sliceStart - start;
        if (elapsed > limitMs)
            return state;
        const quint32 slice = qMin(WaitSliceMs, limitMs - elapsed);
        state = Printer_WaitForStateChange(from, to, slice);
        serviceNoteReading();
        serviceUpdateProgress();
        if (serviceStopped())
            return -1;
        const quint32 sliceTook = platform.clock.tickCount() - sliceStart;
        if (sliceTook < MinimumWaitMs && !servicePause(MinimumWaitMs - sliceTook))
            return -1;
        if (state == to)
            return state;
    }
}

bool Form1::serviceWaitForIdle() {
    serviceShowProgress();
    if (serviceWait(PrintingJob, Idle, 1000) < 0)
        return false;
    const int state = Printer_MachineState;
    for (;;) {
        const int reached = serviceWait(state, Idle, 1000);
        if (reached < 0)
            return false;
        if (reached == Idle)
            return true;
        if (!serviceLetMessagesThrough())
            return false;
    }
}

bool Form1::serviceRefreshMediaFlags() {
    Printer_GetOEMDevStatus(true);
    serviceNoteReading();
    serviceUpdateProgress();
    return !serviceStopped();
}

MessageAnswer Form1::serviceMessage(const QString& text, MessageIcon icon, MessageButtons buttons) {
    if (serviceStopped())
        return MessageAnswer::Cancel;
    // A prompt is the operator's turn: the progress window steps aside until the next wait.
    if (serviceRun_ && serviceRun_->progress)
        serviceRun_->progress->hide();
    return App_ShowMessage(text, MessageBoxCaption, icon, buttons);
}

std::optional<qint32> Form1::serviceQueryNumber(const QByteArray& query) {
    if (serviceStopped())
        return std::nullopt;
    QString reply;
    Printer_GetResponse(reply, 128, query);
    return service::replyNumber(reply);
}

// ------------------------------------------------------------------------- the functions

void Form1::servicePageCount() {
    qint32 pages = 0;
    if (!runFlowForResult(flow::GetPageCount, pages))
        return;
    serviceMessage(Text("String_PageCount") + QLatin1Char(' ') + QString::number(pages),
                   MessageIcon::Information, MessageButtons::Ok);
}

void Form1::serviceReportPrint(int int_ServiceType) {
    if (!serviceRefreshMediaFlags())
        return;
    if (!MediaInFrontTray && !MediaPreLoaded &&
        serviceMessage(Text("String_InsertMedia"), MessageIcon::Information, MessageButtons::OkCancel) !=
            MessageAnswer::Ok)
        return;
    if (serviceStopped())
        return;
    if (int_ServiceType == service::NozzlePattern)
        Printer_SendCommand(QByteArrayLiteral("uifp.multi_button_push 18;"));
    else if (int_ServiceType == service::NetworkConfig)
        Printer_SendCommand(QByteArrayLiteral("uifp.multi_button_push 240;"));
    else
        App_WritePCLFromResource(printjob::ColourBarsResourceId);

    serviceShowProgress();
    if (serviceWait(Idle, PrintingReports, 5000) < 0)
        return;
    int state = serviceWait(PrintingReports, Idle, 5000);
    while (state == PrintingReports) {
        if (!serviceLetMessagesThrough())
            return;
        state = serviceWait(PrintingReports, Idle, 5000);
    }
}

void Form1::App_PenService(bool Auto_Intensity, int Intensity_Level) {
    if (!Printer_DetectSupportedPrinter())
        return;
    std::array<int, 4> intensities{};
    if (Auto_Intensity) {
        for (int element = 0; element < 4; ++element) {
            if (serviceStopped())
                return;
            QString reply;
            Printer_GetResponse(reply, 128, "ds2.get_sim_array 71578," + QByteArray::number(element) + ';');
            intensities[element] = service::intensityFromReply(reply);
        }
    } else if (Intensity_Level == 4) {
        intensities.fill(service::StrongIntensity);
    } else {
        return; // no other level is defined; better no cleaning than a guessed one
    }
    if (serviceStopped())
        return;
    const service::IntensityWords words = service::intensityWords(intensities);
    if (!runFlow(flow::ServiceIntensity, words.a, words.b, 0))
        return;
    serviceMessage(Text("string_ServiceWait"), MessageIcon::Information, MessageButtons::Ok);
    serviceShowProgress();
    if (serviceWait(Idle, PrintingJob, 5000) == PrintingJob)
        serviceWait(PrintingJob, Idle, 600000);
}

bool Form1::App_WritePCLFromResource(int ResourceID) {
    platform.events.processEvents();
    update();
    if (ResourceID != printjob::ColourBarsResourceId)
        return false;
    const QByteArray job = printjob::embeddedJob(ResourceID);
    if (job.isEmpty())
        return false;
    if (USBRadioButton && USBRadioButton->isChecked())
        return USB_WritePCLFileBytes(job, job.size());
    if (EthRadioButton && EthRadioButton->isChecked())
        return Socket_SendPCLFile(job, job.size());
    return false;
}

void Form1::App_SkewPinchMove(int MoveDir) {
    runFlow(flow::MoveSkewMotor, MoveDir, 0, 0);
}

// ------------------------------------------------------------------------------- buttons

void Form1::APAButton_Click() {
    App_ExecuteServiceCommands(service::Alignment1);
}
void Form1::VizizuButton_Click() {
    App_ExecuteServiceCommands(service::Alignment2);
}
void Form1::PHServiceButton_Click() {
    App_ExecuteServiceCommands(service::AutoCleaning);
}
void Form1::NozzlePatternButton_Click() {
    App_ExecuteServiceCommands(service::NozzlePattern);
}
void Form1::NWConfigButton_Click() {
    App_ExecuteServiceCommands(service::NetworkConfig);
}
void Form1::StrongCleanButton_Click() {
    App_ExecuteServiceCommands(service::StrongCleaning);
}
void Form1::PageCountButton_Click() {
    App_ExecuteServiceCommands(service::PageCount);
}
void Form1::SpitOnPaperButton_Click() {
    App_ExecuteServiceCommands(service::SpitOnPaper);
}
void Form1::VezorStallButton_Click() {
    if (!serviceRun_)
        App_SkewPinchMove(4);
}

void Form1::wireServiceButtons() {
    const std::pair<QPushButton*, void (Form1::*)()> handlers[] = {
        {APAButton, &Form1::APAButton_Click},
        {VizizuButton, &Form1::VizizuButton_Click},
        {PHServiceButton, &Form1::PHServiceButton_Click},
        {NozzlePatternButton, &Form1::NozzlePatternButton_Click},
        {NWConfigButton, &Form1::NWConfigButton_Click},
        {StrongCleanButton, &Form1::StrongCleanButton_Click},
        {PageCountButton, &Form1::PageCountButton_Click},
        {SpitOnPaperButton, &Form1::SpitOnPaperButton_Click},
        {VezorStallButton, &Form1::VezorStallButton_Click},
    };
    for (const auto& [button, handler] : handlers) {
        if (button)
            connect(button, &QPushButton::clicked, this, handler, Qt::UniqueConnection);
    }
}
