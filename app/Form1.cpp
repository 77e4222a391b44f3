#include "app/Form1.h"

#include "BuildSettings.h"
#include "session/PrinterSession.h"
#include "ui/Pictures.h"

#include <QtWidgets>

#include <filesystem>
#include <system_error>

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

    // Icon and logo, both carried in the program.
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(svgPixmap(QStringLiteral(":/images/favicon.svg"), QSize(side, side)));
    setWindowIcon(icon);
    pictureBox1->setPixmap(svgPixmap(QStringLiteral(":/images/Logo.svg"), pictureBox1->size()));

    // The build's source revision, quoted by technicians in service calls.
    VersionLabel->setText(QStringLiteral("Build-Version:") + QLatin1String(BuildSettings::sourceRevision));
    if (VersionLabel->sizeHint().width() > VersionLabel->width())
        VersionLabel->resize(VersionLabel->sizeHint().width(), VersionLabel->height());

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
    App_CreateSettingsDirectory();
    DevIDPollTimer->stop();
    App_LanguageChange();
    session.loadSettings();
    App_LoadPreConfiguredPrinters();
    session.firstContact();
    DevIDPollTimer->start();
}

void Form1::App_CreateSettingsDirectory() {
    const QString& settingsPath = session.context.settingsPath;
    const QString folder = settingsPath.endsWith(QLatin1Char('/')) ? settingsPath.chopped(1) : settingsPath;
    const std::filesystem::path path(folder.toStdString());
    std::error_code error;
    std::filesystem::create_directory(path, error);
    if (!error || std::filesystem::is_directory(path))
        return;  // an existing folder is the normal case
    App_ShowMessage(QStringLiteral("%1: %2").arg(QDir::current().absoluteFilePath(folder),
                                                  QString::fromLocal8Bit(error.message().c_str())),
                    Text("ExceptionError"), MessageIcon::Error);
}

void Form1::App_LoadPreConfiguredPrinters() {
    PreConfiguredPrinterList.clear();
    QFile file(session.context.settingsPath + QStringLiteral("printer.lst"));
    if (file.exists()) {
        if (file.open(QIODevice::ReadOnly))
            PreConfiguredPrinterList = parsePrinterList(file.readAll());
        else
            App_ShowMessage(QStringLiteral("%1: %2").arg(QFileInfo(file).absoluteFilePath(), file.errorString()),
                            Text("ExceptionError"), MessageIcon::Error);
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
void Form1::DevIDPollTimer_Tick() {
    DevIDPollTimer->stop();
    session.connection.App_DevIDPollEventHandler();
    // A LAN operation that paused the poll starts it again itself.
    if (!session.discovery.pollPaused())
        DevIDPollTimer->start();
}

void Form1::MSBlinkTimer_Tick() { App_MSBlinking(); }

void Form1::WndProc_DeviceChange() {
    session.usb.USB_DeviceChangeDetected();
}

MessageAnswer Form1::App_ShowMessage(const QString& text, const QString& caption, MessageIcon icon,
                                     MessageButtons buttons) {
    return session.context.App_ShowMessage(text, caption, icon, buttons);
}

QString Form1::Text(const char* key) const {
    return texts.Text(key);
}
