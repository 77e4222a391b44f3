#include "app/Form1.h"

#include "resources/SettingsFolder.h"
#include "session/PrinterSession.h"
#include "ui/Accessibility.h"
#include "ui/MainTabControl.h"
#include "ui/PageControls.h"
#include "ui/Pictures.h"
#include "ui/SessionSignals.h"
#include "ui/StatusLookColours.h"
#include "ui/WindowPalette.h"

#include <QtWidgets>

Form1::Form1(const Platform& platform_, PrinterSession& session_, QWidget* parent)
    : QWidget(parent), platform(platform_), session(session_), texts(session_.context.texts) {
    setObjectName(QStringLiteral("Form1"));
    setAccessibleRole(this, QAccessible::Window);
    // The shell and its timers (not started) with their handlers; the load step runs on first
    // show. The pages build their controls when first shown or needed, the first one now.
    buildShell();
    connect(DevIDPollTimer, &QTimer::timeout, this, [this] { DevIDPollTimer_Tick(); });
    connect(MSBlinkTimer, &QTimer::timeout, this, [this] { MSBlinkTimer_Tick(); });
    connect(DERadioButton, &QRadioButton::toggled, this, [this] { DERadioButton_CheckedChanged(); });
    connect(ENRadioButton, &QRadioButton::toggled, this, [this] { ENRadioButton_CheckedChanged(); });
    connect(MainTabControl, &QTabWidget::currentChanged, this, [this] { MainTabControl_Selecting(); });
    connect(AdvancedTabPage, &AdvancedSettingsPage::logoutClicked, this, [this] { App_LogOut(); });
    platform.usb.setDeviceChangeHandler([this] { WndProc_DeviceChange(); });

    // The icon, carried in the program, is drawn at the sizes the desktop asks for when it asks.
    QList<QSize> iconSizes;
    for (int side : {16, 24, 32, 48, 64, 128})
        iconSizes << QSize(side, side);
    setWindowIcon(svgIcon(QStringLiteral(":/images/favicon.svg"), iconSizes));
    // The pictures of pages not shown yet follow the first paint, one per turn of the loop.
    drawPicturesAfterFirstPaint(this);
    setWindowTitle(QStringLiteral("Tarvelin wRT84 Servokit"));
    setFixedSize(819, 603);

    PrinterSelectTabPage->ensureBuilt();
    // The session starts on the port the radio buttons show.
    session.connection.setPort(PrinterSelectTabPage->chosenPort());
    connectSession();
}

Form1::~Form1() {
    // The bus may outlive the window: no notification may reach a destroyed window.
    platform.usb.setDeviceChangeHandler({});
    DevIDPollTimer->stop();
    MSBlinkTimer->stop();
}

void Form1::buildShell() {
    // Window: fixed client area, dark background; the fonts of the designer's 96 dpi layout.
    QFont windowFont;
    windowFont.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                            QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    windowFont.setPointSizeF(8.25);
    setFont(windowFont);
    // Message boxes, the login and the progress window take the application's palette and font:
    // ours, so that they look the same as the window whatever the desktop's theme.
    QApplication::setPalette(lightPalette());
    for (const char* window : {"QDialog", "QMessageBox", "ProgressWindow"})
        QApplication::setFont(windowFont, window);
    setPalette(framePalette());
    setAutoFillBackground(true);

    // The language buttons sit in a panel of their own: Qt counts every radio button below an
    // auto-exclusive button's parent as its group, and with the window as the parent a focused
    // language button took the Tab stop from every radio group of the pages.
    QFrame* languagePanel = panel(this, "LanguagePanel", 0, 0, 190, 36);
    DERadioButton = radio(languagePanel, "DERadioButton", QStringLiteral("&DE"), 11, 2, 74, 30);
    DERadioButton->setIcon(svgIcon(QStringLiteral(":/images/flag-de.svg")));
    DERadioButton->setIconSize(QSize(24, 15));
    DERadioButton->setChecked(true);
    ENRadioButton = radio(languagePanel, "ENRadioButton", QStringLiteral("&EN"), 97, 2, 74, 30);
    ENRadioButton->setIcon(svgIcon(QStringLiteral(":/images/flag-en.svg")));
    ENRadioButton->setIconSize(QSize(24, 15));

    auto* tabs = new MainTabWidget(
        [this](QPainter& painter, int index, const QRect& bounds, bool selected) {
            MainTabControl_DrawItem(painter, index, bounds, selected);
        },
        this);
    MainTabControl = place<QTabWidget>(tabs, "MainTabControl", 12, 38, 795, 509);
    MainTabControl->setPalette(lightPalette());
    QFont tabFont = windowFont;
    tabFont.setPointSizeF(9);
    MainTabControl->tabBar()->setFont(tabFont);

    PrinterSelectTabPage = new PrinterSelectionPage(link_);
    MarginTabPage = new StandardSettingsPage(link_);
    StatusTabPage = new StatusPage(link_);
    PrinterIDTabPage = new PrinterIdPage(link_);
    ServiceTabPage = new ServicePage(link_);
    AboutTabPage = new AboutPage(link_);
    ContactTabPage = new ContactPage(link_);
    AdvancedTabPage = new AdvancedSettingsPage(link_);
    pages_ = {PrinterSelectTabPage, MarginTabPage, StatusTabPage,  PrinterIDTabPage,
              ServiceTabPage,       AboutTabPage,  ContactTabPage, AdvancedTabPage};
    const char* const firstCaptions[] = {"Printer selection", "Standard settings", "Status",
                                         "Printer ID",        "Service",           "About",
                                         "Contact",           "Advanced settings"};
    for (int index = 0; index < pages_.size(); ++index) {
        MainTabControl->addTab(pages_[index], QLatin1String(firstCaptions[index]));
        // A page built while a routine runs starts locked as the others are.
        WindowPage* page = pages_[index];
        connect(page, &WindowPage::built, this, [this, page] {
            if (serviceRunning_)
                lockControls(page->serviceLockedControls());
        });
    }

    // ------------------------------------------------------------------ status bar
    StatusPanel = panel(this, "StatusPanel", 0, 553, 821, 50);
    // Regular weight: "Falscher Drucker!- " and a model name must fit the 151 px of the name.
    QFont statusFont = windowFont;
    statusFont.setPointSizeF(9);
    PrinterNameLabel = label(StatusPanel, "PrinterNameLabel", QStringLiteral("printer"), 6, 11, 151, 27);
    SerialNumberLabel = label(StatusPanel, "SerialNumberLabel", QStringLiteral("serial"), 160, 10, 162, 28);
    PrinterMSLabel = label(StatusPanel, "PrinterMSLabel", QStringLiteral("ms"), 321, 13, 228, 23);
    for (QLabel* statusLabel : {PrinterNameLabel, SerialNumberLabel, PrinterMSLabel})
        statusLabel->setFont(statusFont);
    TCPDisconnectedPic = picture(StatusPanel, "TCPDisconnectedPic", "tcp-disconnected.svg", 601, 14, 40, 36);
    TCPConnectedPic = picture(StatusPanel, "TCPConnectedPic", "tcp-connected.svg", 647, 14, 40, 36);
    USBDisconnectedPic = picture(StatusPanel, "USBDisconnectedPic", "usb-disconnected.svg", 693, 19, 54, 28);
    USBConnectedPic = picture(StatusPanel, "USBConnectedPic", "usb-connected.svg", 753, 19, 54, 28);
    for (QLabel* portPicture : {TCPDisconnectedPic, TCPConnectedPic, USBDisconnectedPic, USBConnectedPic})
        portPicture->hide();

    // ------------------------------------------------------------------ timers (started by the load step)
    DevIDPollTimer = new QTimer(this);
    DevIDPollTimer->setObjectName(QStringLiteral("DevIDPollTimer"));
    DevIDPollTimer->setInterval(1000);
    MSBlinkTimer = new QTimer(this);
    MSBlinkTimer->setObjectName(QStringLiteral("MSBlinkTimer"));
    MSBlinkTimer->setInterval(500);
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
    PrinterSelectTabPage->App_LoadPreConfiguredPrinters();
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

// On the session's thread the timer stands still until the poll has run, so that at most one
// poll is queued or running; a poll that lets events through never starts a second inside it.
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

void Form1::MSBlinkTimer_Tick() {
    App_MSBlinking();
}

void Form1::WndProc_DeviceChange() {
    PrinterSession* s = &session;
    toSession([s] { s->usb.USB_DeviceChangeDetected(); });
}

void Form1::connectSession() {
    Connection* connection = &session.connection;
    follow(connection, &Connection::printerSelectionPageWanted, this,
           [this] { MainTabControl->setCurrentWidget(PrinterSelectTabPage); });
    follow(connection, &Connection::statusPageWanted, this,
           [this] { MainTabControl->setCurrentWidget(StatusTabPage); });
    follow(connection, &Connection::portLogoShown, this,
           [this](PortKind port, bool connected) { App_ShowPortConnectionLogo(port, connected); });
    follow(connection, &Connection::printerNameLook, this,
           [this](StatusLook look) { showStatusLook(PrinterNameLabel, look); });
    follow(connection, &Connection::printerNotFound, this, [this](const QString& text) {
        PrinterNameLabel->setText(text);
        PrinterMSLabel->clear();
        SerialNumberLabel->clear(); // no printer's serial stands beside "not found"
    });
    follow(connection, &Connection::mainMenuButtonsActivated, this,
           [this](bool activate) { App_ActivateMainMenuButtons(activate); });
    // The strip's look follows Connected; repainted on a change only.
    follow(connection, &Connection::connectedChanged, this, [this](bool connected) {
        printerConnected_ = connected;
        MainTabControl->tabBar()->update();
    });
    follow(&session.discovery, &Discovery::pollPauseChanged, this, [this](bool paused) {
        if (paused) {
            pollRanBeforePause_ = DevIDPollTimer->isActive();
            DevIDPollTimer->stop();
        } else if (pollRanBeforePause_) {
            DevIDPollTimer->start();
        }
    });

    PrinterStatus* status = &session.status;
    follow(status, &PrinterStatus::printerNameShown, this,
           [this](const QString& name, const QString& serial) { showPrinterName(name, serial); });
    follow(status, &PrinterStatus::printerPagesEnabled, this,
           [this](bool enabled) { showPrinterPagesEnabled(enabled); });
    follow(status, &PrinterStatus::machineStateShown, this,
           [this](const QString& text, StatusLook look) { showMachineState(text, look); });

    follow(&session.service, &ServiceRoutines::runningChanged, this, [this](bool running) {
        serviceRunning_ = running;
        lockServiceControls(running);
    });
}

// The service buttons and everything that writes margins or settings. The two reads go too: a
// successful read enables its page's write button, which would reopen the door mid-routine.
void Form1::lockServiceControls(bool locked) {
    if (!locked) {
        for (const auto& [control, wasEnabled] : std::as_const(serviceLockedControls_)) {
            if (wasEnabled)
                control->setEnabled(true);
        }
        serviceLockedControls_.clear();
        return;
    }
    for (WindowPage* page : std::as_const(pages_))
        lockControls(page->serviceLockedControls());
}

void Form1::lockControls(const QList<QWidget*>& controls) {
    for (QWidget* control : controls) {
        serviceLockedControls_.append({control, control->isEnabled()});
        control->setEnabled(false);
    }
}

void Form1::keyPressEvent(QKeyEvent* event) {
    // Enter presses the focused button as Space does; buttons outside dialogs leave it unused.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* button = qobject_cast<QAbstractButton*>(focusWidget());
        if (button && button->isEnabled() &&
            (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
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
    // The window's own copy of the texts: the session's is written on the session's thread.
    return session.context.op.showMessage(standardMessage(texts, text, caption, icon, buttons));
}

QString Form1::Text(const char* key) const {
    return texts.Text(key);
}

namespace {

template <class Page> Page* built(Page* page) {
    page->ensureBuilt();
    return page;
}

} // namespace

PrinterSelectionPage* Form1::printerSelectionPage() const {
    return built(PrinterSelectTabPage);
}
StandardSettingsPage* Form1::standardSettingsPage() const {
    return built(MarginTabPage);
}
StatusPage* Form1::statusPage() const {
    return built(StatusTabPage);
}
PrinterIdPage* Form1::printerIdPage() const {
    return built(PrinterIDTabPage);
}
ServicePage* Form1::servicePage() const {
    return built(ServiceTabPage);
}
AboutPage* Form1::aboutPage() const {
    return built(AboutTabPage);
}
ContactPage* Form1::contactPage() const {
    return built(ContactTabPage);
}
AdvancedSettingsPage* Form1::advancedPage() const {
    return built(AdvancedTabPage);
}

WindowPage* Form1::mainPage(int index) const {
    return index >= 0 && index < pages_.size() ? pages_[index] : nullptr;
}
