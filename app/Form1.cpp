#include "app/Form1.h"

#include "BuildSettings.h"
#include "link/SettingsFile.h"
#include "resources/SettingsFolder.h"
#include "session/PrinterSession.h"
#include "ui/Pictures.h"

#include <QtWidgets>

Form1::Form1(const Platform& platform_, PrinterSession& session_, QWidget* parent)
    : QWidget(parent), platform(platform_), session(session_), texts(session_.context.texts) {
    // Controls and timers (not started) with their handlers; the load step runs on first show.
    buildControls();
    connect(DevIDPollTimer, &QTimer::timeout, this, [this] { DevIDPollTimer_Tick(); });
    connect(MSBlinkTimer, &QTimer::timeout, this, [this] { MSBlinkTimer_Tick(); });
    connect(DERadioButton, &QRadioButton::toggled, this, [this] { DERadioButton_CheckedChanged(); });
    connect(ENRadioButton, &QRadioButton::toggled, this, [this] { ENRadioButton_CheckedChanged(); });
    connect(PreConfiguredPrintersDropDown, &QComboBox::currentIndexChanged, this,
            [this] { PreConfiguredPrintersDropDown_SelectedIndexChanged(); });
    platform.usb.setDeviceChangeHandler([this] { WndProc_DeviceChange(); });

    // The icon, carried in the program, is drawn at the sizes the desktop asks for when it asks.
    QList<QSize> iconSizes;
    for (int side : {16, 24, 32, 48, 64, 128})
        iconSizes << QSize(side, side);
    setWindowIcon(svgIcon(QStringLiteral(":/images/favicon.svg"), iconSizes));
    // The pictures of pages not shown yet follow the first paint, one per turn of the loop.
    drawPicturesAfterFirstPaint(this);

    PreConfiguredPrinterList.clear();

    VMAddressLabel->setText(QStringList{QString::fromUtf8(BuildSettings::makerName),
                                        QString::fromUtf8(BuildSettings::makerStreet),
                                        QString::fromUtf8(BuildSettings::makerTown),
                                        QString::fromUtf8(BuildSettings::makerCountry)}
                                .join(QLatin1Char('\n')));
    VMAddressLabel->adjustSize();
    VMContactLabel->setText(QStringList{QStringLiteral("Tel.:    ") + QString::fromUtf8(BuildSettings::makerPhone),
                                        QStringLiteral("Fax:     ") + QString::fromUtf8(BuildSettings::makerFax),
                                        QStringLiteral("E-Mail: ") + QString::fromUtf8(BuildSettings::makerEmail)}
                                .join(QLatin1Char('\n')));
    VMContactLabel->adjustSize();
    const QString webAddress = QString::fromUtf8(BuildSettings::makerWebAddress).toHtmlEscaped();
    WebLinkLabel->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(webAddress));
    WebLinkLabel->adjustSize();
    AboutCaptionLabel->setText(QStringLiteral("Tarvelin wRT84"));
    setWindowTitle(QStringLiteral("Tarvelin wRT84 Servokit"));
    ColorScheme = QStringLiteral("FFE18228");
    ColorScheme2 = QStringLiteral("FFFFFFFF");
    CompanyName = QStringLiteral("Tarvelin GmbH ");

    // The tab strip paints through MainTabControl_DrawItem (ui/MainTabControl.cpp); the margin
    // wizard's pages are switched by its Next and Back buttons only.
    MarginTabControl->tabBar()->hide();
    MarginTabControl->tabBar()->setEnabled(false);

    setFixedSize(819, 603);
    // The session starts on the port the radio buttons show.
    session.connection.port = chosenPort();
    // Each page wires its own controls to the session and the session's reports to itself.
    connectPrinterSelection();
    connectStatusView();
    connectNavigationAndSettings();
    wireServiceButtons();
    setupFunctionControls();
}

Form1::~Form1() {
    // The bus may outlive the window: no notification may reach a destroyed window.
    platform.usb.setDeviceChangeHandler({});
    DevIDPollTimer->stop();
    MSBlinkTimer->stop();
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!loaded_)
        Form1_Load();
}

void Form1::Form1_Load() {
    if (loaded_)
        return;
    loaded_ = true;

    // The four port pictures share one place; the connection shows one of them.
    for (QLabel* portPicture : {USBConnectedPic, USBDisconnectedPic, TCPConnectedPic, TCPDisconnectedPic})
        portPicture->move(702, 9);
    PrinterMSLabel->clear();
    PrinterNameLabel->clear();
    SerialNumberLabel->clear();
    DevIDPollTimer->stop();
    App_RestoreLanguage();
    App_LanguageChange();
    // After the language, so that its box speaks the window's.
    App_CreateSettingsDirectory();
    PrinterSession* s = &session;
    toSession([s] { s->loadSettings(); }, SessionThread::AtStop::Run);
    App_LoadPreConfiguredPrinters();
    // The first reading of the printer follows the shown window; the poll after it.
    toSession([this, s] {
        s->firstContact();
        toWindow([this] { DevIDPollTimer->start(); });
    });
}

void Form1::App_CreateSettingsDirectory() {
    // One message naming the folder; the program goes on without keeping its settings.
    if (const auto problem = prepareSettingsFolder(session.context.settingsPath))
        App_ShowMessage(problem->text(Text("String_SettingsFolderUnwritable")), Text("ExceptionError"),
                        MessageIcon::Error);
}

void Form1::App_LoadPreConfiguredPrinters() {
    PreConfiguredPrinterList.clear();
    const QString path = session.context.settingsPath + QStringLiteral("printer.lst");
    if (QFile::exists(path)) {
        QByteArray content;
        QString error;
        bool capped = false;
        if (readListFile(path, content, error, ListFileReadLimit, capped)) {
            // A huge file must not cost the start-up its memory and time: its head is used.
            if (capped)
                App_ShowMessage(Text("String_ListFileCapped").arg(QFileInfo(path).absoluteFilePath())
                                    .arg(ListFileReadLimit / 1024),
                                Text("ExceptionError"), MessageIcon::Warning);
            PreConfiguredPrinterList = parsePrinterList(content);
        } else {
            App_ShowMessage(QStringLiteral("%1: %2").arg(QFileInfo(path).absoluteFilePath(), error),
                            Text("ExceptionError"), MessageIcon::Error);
        }
    }
    if (PreConfiguredPrinterList.isEmpty())
        PreConfiguredPrintersDropDown->hide();

    // Filling the list is no choice of the operator: the address field stays as it is.
    const QSignalBlocker blocker(PreConfiguredPrintersDropDown);
    for (const IpPrinter& printer : PreConfiguredPrinterList)
        PreConfiguredPrintersDropDown->addItem(printer.ToString());
    PreConfiguredPrintersDropDown->setCurrentIndex(-1);
    PreConfiguredPrintersDropDown->clearEditText();
}

void Form1::PreConfiguredPrintersDropDown_SelectedIndexChanged() {
    const int index = PreConfiguredPrintersDropDown->currentIndex();
    if (index >= 0 && index < PreConfiguredPrinterList.size())
        manualIpTextBox->setText(PreConfiguredPrinterList[index].ipAddr.ToString());
}

// The timer stands still while the poll runs: a poll that lets events through must not start
// a second one inside itself.
// On the session's thread the timer stands still until the poll has run, so that at most one
// poll is queued or running.
void Form1::DevIDPollTimer_Tick() {
    DevIDPollTimer->stop();
    PrinterSession* s = &session;
    toSession([this, s] {
        s->connection.App_DevIDPollEventHandler();
        // A LAN operation that paused the poll starts it again itself.
        if (!s->discovery.pollPaused())
            toWindow([this] { DevIDPollTimer->start(); });
    });
}

void Form1::MSBlinkTimer_Tick() { App_MSBlinking(); }

void Form1::WndProc_DeviceChange() {
    PrinterSession* s = &session;
    toSession([s] { s->usb.USB_DeviceChangeDetected(); });
}

void Form1::toSession(std::function<void()> request, SessionThread::AtStop atStop) {
    requests->post(std::move(request), atStop);
}

void Form1::toWindow(std::function<void()> answer) {
    QMetaObject::invokeMethod(this, std::move(answer), Qt::AutoConnection);
}

void Form1::closeEvent(QCloseEvent* event) {
    // The running operation ends as at Cancel and the session's thread with it, before the
    // window and its settings go.
    if (closing)
        closing();
    QWidget::closeEvent(event);
}

MessageAnswer Form1::App_ShowMessage(const QString& text, const QString& caption, MessageIcon icon,
                                     MessageButtons buttons) {
    return session.context.App_ShowMessage(text, caption, icon, buttons);
}

QString Form1::Text(const char* key) const {
    return texts.Text(key);
}
