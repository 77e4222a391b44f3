/*
 * Creates the window's controls in code and stores them in the shared pointers. Small helpers
 * create one kind of widget each, with its name, place and fixed properties; buildControls() calls
 * them page by page, parents before children, because places are relative to the parent. Widgets
 * that go into tabs or grids are made without a parent and get one when they are added. Two steps
 * depend on order: pictures meant as a background come before what lies on them, and the radio
 * buttons' Tab stops are arranged once the buttons exist.
 */
#include "app/Form1.h"
#include "functions/Margins.h"
#include "ui/MainTabControl.h"
#include "ui/Pictures.h"
#include "ui/WindowPalette.h"

#include <QtWidgets>

#include <algorithm>

// Places are in pixels relative to the parent, as technicians know the window from the
// manuals' screenshots; captions here are the ones held before the language is applied.

namespace {

// Returns the widget in its own type, so that creation, placing and assignment fit in one
// expression. The type can also be given explicitly, as in place<QTabWidget>(), to get a derived
// widget back as its base class.
template <class W> W* place(W* widget, const char* name, int x, int y, int width, int height) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, width, height);
    return widget;
}

// Labels that go into a grid pass a null parent and zeros for the place; the layout then decides
// both.
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int width, int height) {
    auto* widget = place(new QLabel(parent), name, x, y, width, height);
    widget->setTextFormat(Qt::PlainText); // printers and files fill many of these
    widget->setText(text);
    return widget;
}

// The picture is scaled to the size of the label, so width and height here also set the drawing
// size.
QLabel* picture(QWidget* parent, const char* name, const char* image, int x, int y, int width, int height) {
    auto* widget = place(new QLabel(parent), name, x, y, width, height);
    widget->setAlignment(Qt::AlignCenter);
    // Most pictures sit on pages not shown at start: each is drawn when its page first shows.
    setSvgPictureWhenShown(widget, QStringLiteral(":/images/") + QLatin1String(image), QSize(width, height));
    return widget;
}

// A frame without a border: it groups controls, gives them a common origin and can be hidden as a
// whole. For radio buttons it also bounds the exclusive group.
QFrame* panel(QWidget* parent, const char* name, int x, int y, int width, int height) {
    auto* widget = place(new QFrame(parent), name, x, y, width, height);
    widget->setFrameShape(QFrame::NoFrame);
    return widget;
}

// The title may be empty, which leaves just the box around its controls.
QGroupBox* group(QWidget* parent, const char* name, const QString& title, int x, int y, int width,
                 int height) {
    auto* widget = place(new QGroupBox(title, parent), name, x, y, width, height);
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int x, int y, int width,
                    int height) {
    return place(new QPushButton(text, parent), name, x, y, width, height);
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& text, int x, int y, int width,
                    int height) {
    return place(new QRadioButton(text, parent), name, x, y, width, height);
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text, int x, int y, int width,
                 int height) {
    return place(new QCheckBox(text, parent), name, x, y, width, height);
}

// Starts empty unless the caller adds entries. An editable list also accepts text that is not
// among its entries.
QComboBox* dropDown(QWidget* parent, const char* name, int x, int y, int width, int height,
                    bool editable = false) {
    auto* widget = place(new QComboBox(parent), name, x, y, width, height);
    if (editable) {
        widget->setEditable(true);
        // Without this, pressing Enter in the field would append the typed text to the list, which
        // is QComboBox's default.
        widget->setInsertPolicy(QComboBox::NoInsert); // typed text is no entry of the list
    }
    return widget;
}

// A field for values in steps of a tenth. Callers give the limits and the box keeps the value
// inside them, whether typed or set in code.
QDoubleSpinBox* numberBox(QWidget* parent, const char* name, double minimum, double maximum, int x, int y,
                          int width, int height) {
    auto* widget = place(new QDoubleSpinBox(parent), name, x, y, width, height);
    widget->setLocale(QLocale::c()); // one decimal with a point, as the printer's values are read
    // Set before the value. Qt's own range of 0 to 99.99 would clamp a margin such as -3.5 to 0.
    widget->setRange(minimum, maximum);
    widget->setSingleStep(0.1);
    widget->setDecimals(1);
    widget->setValue(0.0);
    return widget;
}

// A log-like field that the program writes and the operator can only read and copy.
QPlainTextEdit* infoText(QWidget* parent, const char* name, int x, int y, int width, int height) {
    auto* widget = place(new QPlainTextEdit(parent), name, x, y, width, height);
    widget->setReadOnly(true);
    // Always shown, so that the text keeps its line width when it grows longer than the field.
    widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    widget->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return widget;
}

// A flat button with a picture and no text.
QToolButton* pictureButton(QWidget* parent, const char* name, const char* image, int x, int y, int width,
                           int height) {
    auto* widget = place(new QToolButton(parent), name, x, y, width, height);
    // Leaves 3 pixels free on each side: a button of 87 by 65 gets an icon of 81 by 59. Width and
    // height must therefore be greater than 6.
    const QSize iconSize(width - 6, height - 6);
    widget->setIcon(svgIcon(QStringLiteral(":/images/") + QLatin1String(image)));
    widget->setIconSize(iconSize);
    widget->setAutoRaise(true);
    widget->setCursor(Qt::PointingHandCursor);
    return widget;
}

// Both calls are needed: the palette sets the colour, but a plain widget paints no background of
// its own unless it is told to fill it, and the window's dark frame would show through.
void lightBackground(QWidget* widget) {
    widget->setPalette(lightPalette());
    widget->setAutoFillBackground(true);
}

// A bordered table: a frame of grid lines with a white cell per label.
QGridLayout* borderedGrid(QWidget* parent, const char* name, int x, int y, int width, int height) {
    // The grid lines are not drawn. They are the frame's grey background, seen through the gaps
    // that the layout leaves between the white cells.
    auto* frame = place(new QFrame(parent), name, x, y, width, height);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, QColor(120, 120, 120));
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    auto* grid = new QGridLayout(frame);
    // One pixel at the edge and one between cells, so outer and inner lines are equally thick.
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(1);
    return grid;
}

// Takes a label that already exists and returns it, so it can wrap label() in one expression. The
// white fill is what separates the cell from the grey frame behind it.
QLabel* cell(QLabel* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    widget->setIndent(8);
    widget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lets the operator copy a serial number or an address out of the table.
    widget->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return widget;
}

// Tab reaches a radio group at its checked button and the arrow keys choose within the group.
// Qt drops the Tab stop of a group's buttons as they are checked and unchecked in code, which
// left whole groups out of the Tab chain: the checked one gets it back after every change.
void tabStopOnCheckedRadio(QWidget* group) {
    // Direct children only: the exclusive group is made of buttons with the same parent, and a
    // button deeper down belongs to another group.
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    const bool anyChecked = std::any_of(buttons.begin(), buttons.end(), [](auto* b) { return b->isChecked(); });
    // StrongFocus accepts Tab and click, ClickFocus just the click. With one of two buttons
    // checked, Tab stops at that one; with none checked both stay reachable, as otherwise the
    // keyboard could not enter the group.
    for (QRadioButton* button : buttons)
        button->setFocusPolicy(button->isChecked() || !anyChecked ? Qt::StrongFocus : Qt::ClickFocus);
}

// Covers the radio buttons that exist when it is called, so it must follow the creation of the
// last one.
void keepRadioGroupsInTabChain(QWidget* window) {
    for (QRadioButton* button : window->findChildren<QRadioButton*>()) {
        // The button is also the receiver, so the connection ends with it and the captured pointer
        // cannot outlive its object. A switch toggles two buttons and runs the function twice,
        // which does no harm because it works from the present state.
        QObject::connect(button, &QAbstractButton::toggled, button,
                         [button] { tabStopOnCheckedRadio(button->parentWidget()); });
        // Sets the starting state, since no toggled signal comes for buttons that were checked
        // before the connection was made.
        tabStopOnCheckedRadio(button->parentWidget());
    }
}

// Made without a parent: the result must go to addTab(), which takes it over. A page that is never
// added would belong to nobody.
QWidget* page(const char* name) {
    auto* widget = new QWidget;
    widget->setObjectName(QLatin1String(name));
    lightBackground(widget);
    return widget;
}

} // namespace

// Fills the pointers that the rest of the window uses, so it has to run once and before the
// signals are connected. Many controls start hidden, disabled or with a placeholder text, since no
// port or printer has been reported yet.
void Form1::buildControls() {
    // Window: fixed client area, dark background; the fonts of the designer's 96 dpi layout.
    QFont windowFont;
    // Families in order of preference: Qt takes the first one installed, which keeps text widths
    // similar across systems. The fixed places leave little room for a wider font.
    windowFont.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                            QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    // 8.25 points are 11 pixels at 96 dpi (8.25 * 96 / 72). The copies of this font below change
    // its size or weight and keep the families.
    windowFont.setPointSizeF(8.25);
    setFont(windowFont);
    // Message boxes, the login and the progress window take the application's palette: ours, so
    // that they look the same whatever the desktop's theme.
    QApplication::setPalette(lightPalette());
    // The window itself is dark, and its children inherit that; the tab control and the pages
    // therefore get the light palette back explicitly.
    setPalette(framePalette());
    setAutoFillBackground(true);

    // The language buttons sit in a panel of their own: Qt counts every radio button below an
    // auto-exclusive button's parent as its group, and with the window as the parent a focused
    // language button took the Tab stop from every radio group of the pages.
    QFrame* languagePanel = panel(this, "LanguagePanel", 0, 0, 190, 36);
    // Places inside the panel count from the panel's corner, which here is also the window's
    // corner.
    DERadioButton = radio(languagePanel, "DERadioButton", QStringLiteral("DE"), 11, 2, 74, 30);
    DERadioButton->setIcon(svgIcon(QStringLiteral(":/images/flag-de.svg")));
    DERadioButton->setIconSize(QSize(24, 15));
    // The language at the start. No handler runs for it, because nothing is connected to the
    // button yet.
    DERadioButton->setChecked(true);
    ENRadioButton = radio(languagePanel, "ENRadioButton", QStringLiteral("EN"), 97, 2, 74, 30);
    ENRadioButton->setIcon(svgIcon(QStringLiteral(":/images/flag-en.svg")));
    ENRadioButton->setIconSize(QSize(24, 15));

    // The tab widget gets the window twice: as an object it refers to and as its parent.
    auto* tabs = new MainTabWidget(*this, this);
    // The explicit type turns the MainTabWidget into the QTabWidget pointer that the struct holds.
    MainTabControl = place<QTabWidget>(tabs, "MainTabControl", 12, 38, 795, 509);
    MainTabControl->setPalette(lightPalette());
    // Applied to the tab bar alone, so the pages keep the smaller window font. 9 points are 12
    // pixels at 96 dpi.
    QFont tabFont = windowFont;
    tabFont.setPointSizeF(9);
    MainTabControl->tabBar()->setFont(tabFont);

    // The pages get their controls further down, after they have joined the tab widget. The order
    // of addTab() fixes the order of the tabs, not the order of creation.
    PrinterSelectTabPage = page("PrinterSelectTabPage");
    MarginTabPage = page("MarginTabPage");
    StatusTabPage = page("StatusTabPage");
    PrinterIDTabPage = page("PrinterIDTabPage");
    ServiceTabPage = page("ServiceTabPage");
    AboutTabPage = page("AboutTabPage");
    ContactTabPage = page("ContactTabPage");
    AdvancedTabPage = page("AdvancedTabPage");
    MainTabControl->addTab(PrinterSelectTabPage, QStringLiteral("Printer selection"));
    MainTabControl->addTab(MarginTabPage, QStringLiteral("Standard settings"));
    MainTabControl->addTab(StatusTabPage, QStringLiteral("Status"));
    MainTabControl->addTab(PrinterIDTabPage, QStringLiteral("Printer ID"));
    MainTabControl->addTab(ServiceTabPage, QStringLiteral("Service"));
    MainTabControl->addTab(AboutTabPage, QStringLiteral("About"));
    MainTabControl->addTab(ContactTabPage, QStringLiteral("Contact"));
    MainTabControl->addTab(AdvancedTabPage, QStringLiteral("Advanced settings"));

    // ------------------------------------------------------------------ status bar
    StatusPanel = panel(this, "StatusPanel", 0, 553, 821, 50);
    // Regular weight: "Falscher Drucker!- " and a model name must fit the 151 px of the name.
    QFont statusFont = windowFont;
    statusFont.setPointSizeF(9);
    // These texts are placeholders. The name label ends at 157 (6 + 151) and the serial number
    // begins at 160, so a longer name would be cut off rather than run into it.
    PrinterNameLabel = label(StatusPanel, "PrinterNameLabel", QStringLiteral("printer"), 6, 11, 151, 27);
    SerialNumberLabel = label(StatusPanel, "SerialNumberLabel", QStringLiteral("serial"), 160, 10, 162, 28);
    PrinterMSLabel = label(StatusPanel, "PrinterMSLabel", QStringLiteral("ms"), 321, 13, 228, 23);
    for (QLabel* statusLabel : {PrinterNameLabel, SerialNumberLabel, PrinterMSLabel})
        statusLabel->setFont(statusFont);
    // The four port pictures have places of their own side by side, so the visible one tells the
    // state by its position as well as by its image.
    TCPDisconnectedPic = picture(StatusPanel, "TCPDisconnectedPic", "tcp-disconnected.svg", 601, 14, 40, 36);
    TCPConnectedPic = picture(StatusPanel, "TCPConnectedPic", "tcp-connected.svg", 647, 14, 40, 36);
    USBDisconnectedPic = picture(StatusPanel, "USBDisconnectedPic", "usb-disconnected.svg", 693, 19, 54, 28);
    USBConnectedPic = picture(StatusPanel, "USBConnectedPic", "usb-connected.svg", 753, 19, 54, 28);
    // No port has been reported yet; App_ShowPortConnectionLogo() later shows the one that fits.
    for (QLabel* portPicture : {TCPDisconnectedPic, TCPConnectedPic, USBDisconnectedPic, USBConnectedPic})
        portPicture->hide();

    // ------------------------------------------------------------------ printer selection
    QWidget* p = PrinterSelectTabPage;
    // A panel of its own for the two port buttons: they exclude each other because they share this
    // parent, and no other radio button joins them.
    panel10 = panel(p, "panel10", 3, 132, 73, 203);
    USBRadioButton = radio(panel10, "USBRadioButton", QStringLiteral("USB"), 9, 17, 54, 20);
    // This only sets the look at the start; the toggled signal is not connected yet, so no port is
    // sent to the session.
    USBRadioButton->setChecked(true);
    EthRadioButton = radio(panel10, "EthRadioButton", QStringLiteral("LAN"), 9, 171, 52, 20);

    USBGroupBox = group(p, "USBGroupBox", QStringLiteral("USB"), 93, 22, 528, 178);
    // Disabled until the port is reported as USB. Disabling a group disables its children too, so
    // the list and the fields need no handling of their own.
    USBGroupBox->setEnabled(false);
    UsbSelectFromListLabel =
        label(USBGroupBox, "UsbSelectFromListLabel", QStringLiteral("Select from list"), 65, 27, 200, 16);
    UsbSelectFromListLabel->hide();
    // Empty until the session sends the list of printers.
    USBPrinterListComboBox = dropDown(USBGroupBox, "USBPrinterListComboBox", 68, 46, 277, 24);
    UsbEnumerateButton =
        button(USBGroupBox, "UsbEnumerateButton", QStringLiteral("Enumerate"), 377, 46, 121, 24);
    PrinterIPLabel = label(USBGroupBox, "PrinterIPLabel", QStringLiteral("IP:"), 65, 110, 56, 22);
    setIPTextBox = place(new QLineEdit(USBGroupBox), "setIPTextBox", 127, 110, 140, 22);
    PrinterSUBLabel = label(USBGroupBox, "PrinterSUBLabel", QStringLiteral("Subnet:"), 65, 132, 56, 22);
    setSubTextBox = place(new QLineEdit(USBGroupBox), "setSubTextBox", 127, 132, 140, 22);
    // A buddy ties the caption to its field: a mnemonic in the caption would move the focus there,
    // and screen readers can name the field by it.
    PrinterIPLabel->setBuddy(setIPTextBox);
    PrinterSUBLabel->setBuddy(setSubTextBox);
    // Sized for the longest caption of both languages ("Netzwerkkonfiguration speichern").
    setIPandSubBtn = button(USBGroupBox, "setIPandSubBtn", QStringLiteral("Change IP"), 300, 119, 198, 28);

    EthGroupBox = group(p, "EthGroupBox", QStringLiteral("LAN"), 93, 253, 528, 228);
    // The counterpart of the USB group: at most one of the two is enabled, following the reported
    // port.
    EthGroupBox->setEnabled(false);
    // The inner groups sit a little higher than on the old 96 dpi form, so that the System IP
    // label fits inside the LAN group instead of below its lower edge.
    groupBox4 = group(EthGroupBox, "groupBox4", QString(), 41, 18, 442, 108);
    EthScanButton = button(groupBox4, "EthScanButton", QStringLiteral("Scan"), 15, 19, 170, 30);
    // Separates this pair from other radio buttons, so that choosing the kind of scan cannot
    // uncheck the port.
    panel14 = panel(groupBox4, "panel14", 256, 21, 170, 27);
    BroadcastRadioButton = radio(panel14, "BroadcastRadioButton", QStringLiteral("Broadcast"), 3, 4, 80, 17);
    // Gives the scan a defined kind even if the operator never touches the pair.
    BroadcastRadioButton->setChecked(true);
    MulticastRadioButton = radio(panel14, "MulticastRadioButton", QStringLiteral("Multicast"), 90, 4, 78, 17);
    EthSelectFromListLabel =
        label(groupBox4, "EthSelectFromListLabel", QStringLiteral("Select from list"), 12, 52, 200, 16);
    EthSelectFromListLabel->hide();
    // Nearly as wide as its group, because it shows whole printer entries.
    EthSelectComboBox = dropDown(groupBox4, "EthSelectComboBox", 15, 71, 411, 24);
    groupBox6 = group(EthGroupBox, "groupBox6", QString(), 41, 130, 442, 76);
    ManualIPConnectButton =
        button(groupBox6, "ManualIPConnectButton", QStringLiteral("Manual IP"), 15, 11, 170, 30);
    manualIpTextBox = place(new QLineEdit(groupBox6), "manualIpTextBox", 191, 15, 141, 22);
    // The last argument makes it editable, so an entry can be typed as well as chosen.
    PreConfiguredPrintersDropDown =
        dropDown(groupBox6, "PreConfiguredPrintersDropDown", 15, 46, 411, 24, true);
    // Typing an address must not pick an entry by completing it: only a choice from the list does.
    PreConfiguredPrintersDropDown->setCompleter(nullptr);
    // Just fits: the inner group above ends at 206 (130 + 76), and this label reaches from 207 to
    // 225 inside a group 228 pixels high.
    SystemIPLabel = label(EthGroupBox, "SystemIPLabel", QStringLiteral("System IP:"), 45, 207, 438, 18);
    // Drawn greyed out as plain information. The enabled state of the LAN group does not change
    // this, since a widget disabled explicitly stays disabled.
    SystemIPLabel->setEnabled(false);

    // ------------------------------------------------------------------ standard settings (margins)
    QWidget* m = MarginTabPage;
    MarginGroupBox = group(m, "MarginGroupBox", QStringLiteral("Margin"), 6, 3, 628, 495);
    panel1 = panel(MarginGroupBox, "panel1", 8, 20, 614, 469);
    // The two step buttons lie outside the inner tab widget, so they stay in place while its pages
    // change. Both are hidden at the start.
    BackButton = button(panel1, "BackButton", QStringLiteral("< Back"), 13, 415, 80, 42);
    BackButton->hide();
    NextButton = button(panel1, "NextButton", QStringLiteral("Next >"), 514, 415, 80, 42);
    NextButton->hide();
    // The steps are tabs with empty captions, added in the order in which they are worked through:
    // read, set, list.
    MarginTabControl = place<QTabWidget>(new WizardTabWidget(panel1), "MarginTabControl", 9, 14, 589, 393);
    ReadTabPage = page("ReadTabPage");
    SetTabPage = page("SetTabPage");
    ListTabPage = page("ListTabPage");
    MarginTabControl->addTab(ReadTabPage, QString());
    MarginTabControl->addTab(SetTabPage, QString());
    MarginTabControl->addTab(ListTabPage, QString());

    // Step 1: read
    QWidget* r = ReadTabPage;
    panel13 = panel(r, "panel13", 6, 23, 288, 180);
    PrinterRadioButton = radio(panel13, "PrinterRadioButton", QStringLiteral("Printer"), 9, 9, 160, 20);
    // Matches the hidden AppMarginPanel below: the list of applications matters only when the
    // saved application is the source.
    PrinterRadioButton->setChecked(true);
    AppRadioButton = radio(panel13, "AppRadioButton", QStringLiteral("Saved application"), 9, 48, 200, 20);
    AppMarginPanel = panel(panel13, "AppMarginPanel", 20, 81, 265, 70);
    AppMarginPanel->hide();
    AppListLabel = label(AppMarginPanel, "AppListLabel", QStringLiteral("Application List"), 17, 5, 200, 16);
    AppListComboBox = dropDown(AppMarginPanel, "AppListComboBox", 18, 25, 244, 24);
    // Filled at once, because the built-in names need neither a printer nor a file here.
    AppListComboBox->addItems(Margins::builtInApplications());
    panel12 = panel(r, "panel12", 300, 23, 278, 352);
    // Created first because later siblings are stacked above earlier ones: the two value labels
    // and panel9 must lie on this picture. No pointer is kept, as nothing changes it later;
    // panel12 owns it.
    picture(panel12, "panel12Picture", "page-guides.svg", 0, 0, 278, 352);
    // The values "y.y" and "x.x" hold the place of the margins until some are read.
    TopMarginValLabel = label(panel12, "TopMarginValLabel", QStringLiteral("y.y"), 87, 4, 146, 18);
    TopMarginValLabel->setAlignment(Qt::AlignCenter);
    LeftMarginValLabel = label(panel12, "LeftMarginValLabel", QStringLiteral("x.x"), 3, 48, 47, 203);
    LeftMarginValLabel->setAlignment(Qt::AlignCenter);
    // Leaves free the strip above it for the top value and the one on its left for the left value,
    // whose label ends at 50 while this panel begins at 52.
    panel9 = panel(panel12, "panel9", 52, 25, 181, 230);
    picture(panel9, "panel9Picture", "page-print.svg", 0, 0, 181, 230);
    label2 = label(panel12, "label2", QStringLiteral("(mm)"), 135, 258, 38, 16);
    AppListLabel->setBuddy(AppListComboBox);
    MarginReadButton = button(r, "MarginReadButton", QStringLiteral("READ"), 18, 266, 131, 43);

    // Step 2: adjust and write
    QWidget* s = SetTabPage;
    // The page picture in the middle of the step, with the left margin's field on its left and the
    // top margin's on its right.
    panel8 = panel(s, "panel8", 158, 55, 202, 302);
    MarginPageLabel = picture(panel8, "MarginPageLabel", "page-margins.svg", 0, 0, 202, 302);
    // Each field's caption names its margin, right-aligned under the left field and left-aligned
    // under the top one, clear of the page picture between them.
    LeftMarginUpDown = numberBox(s, "LeftMarginUpDown", -204.7, 204.7, 87, 186, 60, 22);
    // Shares its right edge with the field above: 4 + 143 and 87 + 60 are both 147. A longer
    // caption thus grows to the left, away from the page picture.
    label5 = label(s, "label5", QStringLiteral("(mm)"), 4, 212, 143, 16);
    label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label5->setBuddy(LeftMarginUpDown);
    TopMarginUpDown = numberBox(s, "TopMarginUpDown", -204.7, 204.7, 375, 186, 60, 22);
    // Starts at the left edge of its field, within a pixel, and has room to grow to the right.
    label4 = label(s, "label4", QStringLiteral("(mm)"), 374, 212, 190, 16);
    label4->setBuddy(TopMarginUpDown);
    // Up and down stand above and below the top margin's field, right and left above and below the
    // left margin's. They are hidden here because no direction applies while both values are zero.
    UpPicBox = picture(s, "UpPicBox", "arrow-up.svg", 375, 81, 25, 50);
    DownPicBox = picture(s, "DownPicBox", "arrow-down.svg", 375, 281, 25, 50);
    LeftPicBox = picture(s, "LeftPicBox", "arrow-left.svg", 91, 306, 50, 25);
    RightPicBox = picture(s, "RightPicBox", "arrow-right.svg", 91, 81, 50, 25);
    for (QLabel* arrow : {UpPicBox, DownPicBox, LeftPicBox, RightPicBox})
        arrow->hide();
    TopMarginButton = button(s, "TopMarginButton", QStringLiteral("Top"), 423, 15, 80, 33);
    TopMarginButton->hide();
    LeftMarginButton = button(s, "LeftMarginButton", QStringLiteral("Left"), 423, 54, 85, 31);
    LeftMarginButton->hide();
    MarginWriteButton = button(s, "MarginWriteButton", QStringLiteral("WRITE"), 425, 314, 131, 43);

    // Step 3: save in the application list
    QWidget* l = ListTabPage;
    panel11 = panel(l, "panel11", 14, 56, 236, 71);
    AppListSaveLabel = label(panel11, "AppListSaveLabel", QStringLiteral("Application List"), 3, 7, 200, 16);
    AppListSaveComboBox = dropDown(panel11, "AppListSaveComboBox", 3, 27, 222, 24);
    AppListSaveLabel->setBuddy(AppListSaveComboBox);
    // Placed on the step's page beside panel11, not inside it, so its position counts from the
    // page.
    AppListSaveButton = button(l, "AppListSaveButton", QStringLiteral("SAVE"), 265, 74, 102, 37);
    ApplistEditCheckBox = check(l, "ApplistEditCheckBox", QStringLiteral("Edit List"), 14, 166, 160, 20);
    ApplistComboEditPanel = panel(l, "ApplistComboEditPanel", 14, 200, 292, 110);
    // The editing controls share this panel, so one call shows or hides the list and both buttons.
    ApplistComboEditPanel->hide();
    // Editable, so that a name not yet in the list can be typed; typing alone does not add it.
    AppListEditComboBox = dropDown(ApplistComboEditPanel, "AppListEditComboBox", 3, 19, 281, 24, true);
    AppListAddButton =
        button(ApplistComboEditPanel, "AppListAddButton", QStringLiteral("Add"), 3, 67, 136, 33);
    AppListDeleteButton =
        button(ApplistComboEditPanel, "AppListDeleteButton", QStringLiteral("Delete"), 161, 67, 128, 33);
    // Wraps and starts at the top, so a text of several lines fills the field downwards instead of
    // being centred in it.
    MarginListCreateLabel = label(l, "MarginListCreateLabel", QString(), 322, 218, 240, 139);
    MarginListCreateLabel->setWordWrap(true);
    MarginListCreateLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MarginListCreateLabel->hide();

    // ------------------------------------------------------------------ status
    QWidget* st = StatusTabPage;
    SupplyStatusGroupBox =
        group(st, "SupplyStatusGroupBox", QStringLiteral("Supply Status"), 13, 8, 313, 476);
    // Describes one row of the supply list. The last five members are addresses of the window's
    // own pointers: the loop below creates the widgets and writes them through these addresses.
    struct SupplyRow {
        const char* partName;
        const char* partText;
        QPoint partPlace;
        const char* panelName;
        int panelY;
        const char* pictureName;
        const char* image;
        const char* healthName;
        const char* levelName; // nullptr for the printheads
        QLabel** part;
        QFrame** rowPanel;
        QLabel** rowPicture;
        QLabel** health;
        QLabel** level;
    };
    // The panels follow each other every 75 or 76 pixels and are 55 high, which leaves room for
    // the part label 16 pixels above each one. The last ends at 466 (411 + 55), inside the group's
    // 476.
    const SupplyRow rows[] = {
        {"KY_PH_PartNumLabel",
         "KY",
         {17, 16},
         "panel2",
         32,
         "KYPenPic",
         "printhead-ky.svg",
         "KYPenHealthLabel",
         nullptr,
         &KY_PH_PartNumLabel,
         &panel2,
         &KYPenPic,
         &KYPenHealthLabel,
         nullptr},
        {"MC_PH_PartNumLabel",
         "MC",
         {17, 91},
         "panel4",
         107,
         "MCPenPic",
         "printhead-mc.svg",
         "MCPenHealthLabel",
         nullptr,
         &MC_PH_PartNumLabel,
         &panel4,
         &MCPenPic,
         &MCPenHealthLabel,
         nullptr},
        {"K_Ink_PartNumLabel",
         "K",
         {17, 167},
         "panel6",
         183,
         "KInkPic",
         "ink-k.svg",
         "KInkHealthLabel",
         "KInkLevelLabel",
         &K_Ink_PartNumLabel,
         &panel6,
         &KInkPic,
         &KInkHealthLabel,
         &KInkLevelLabel},
        {"Y_Ink_PartNumLabel",
         "Y",
         {18, 243},
         "panel3",
         259,
         "YInkPic",
         "ink-y.svg",
         "YInkHealthLabel",
         "YInkLevelLabel",
         &Y_Ink_PartNumLabel,
         &panel3,
         &YInkPic,
         &YInkHealthLabel,
         &YInkLevelLabel},
        {"M_Ink_PartNumLabel",
         "M",
         {16, 319},
         "panel7",
         335,
         "MInkPic",
         "ink-m.svg",
         "MInkHealthLabel",
         "MInkLevelLabel",
         &M_Ink_PartNumLabel,
         &panel7,
         &MInkPic,
         &MInkHealthLabel,
         &MInkLevelLabel},
        {"C_Ink_PartNumLabel",
         "C",
         {16, 395},
         "panel5",
         411,
         "CInkPic",
         "ink-c.svg",
         "CInkHealthLabel",
         "CInkLevelLabel",
         &C_Ink_PartNumLabel,
         &panel5,
         &CInkPic,
         &CInkHealthLabel,
         &CInkLevelLabel},
    };
    QFont healthFont = windowFont;
    healthFont.setBold(true);
    for (const SupplyRow& row : rows) {
        *row.part = label(SupplyStatusGroupBox, row.partName, QLatin1String(row.partText), row.partPlace.x(),
                          row.partPlace.y(), 280, 15);
        *row.rowPanel = panel(SupplyStatusGroupBox, row.panelName, 6, row.panelY, 301, 55);
        (*row.rowPanel)->setFrameShape(QFrame::StyledPanel);
        *row.rowPicture = picture(*row.rowPanel, row.pictureName, row.image, 3, 2, 50, 50);
        // An ink row has two lines: health from 5 to 27 and the level from 29. A printhead has
        // one, and at 16 its middle lies at 27, half the height of the 55 pixel panel.
        const int healthY = row.levelName ? 5 : 16;
        // Empty until a printer is read: a word here would claim a state nobody read.
        *row.health = label(*row.rowPanel, row.healthName, QString(), 59, healthY, 225, 22);
        (*row.health)->setFont(healthFont);
        // Guards the write as well as the label: row.level is null in the same rows as
        // row.levelName, so both must be set or left out together.
        if (row.levelName)
            *row.level = label(*row.rowPanel, row.levelName, QStringLiteral("%"), 59, 29, 225, 19);
    }
    ErrorStatusGroupBox = group(st, "ErrorStatusGroupBox", QStringLiteral("Error Status"), 354, 8, 270, 476);
    // Two message areas one above the other, both empty until there is something to report.
    PrinterErrorInfoLabel = label(ErrorStatusGroupBox, "PrinterErrorInfoLabel", QString(), 6, 32, 258, 213);
    PrinterStatusInfoLabel =
        label(ErrorStatusGroupBox, "PrinterStatusInfoLabel", QString(), 6, 269, 258, 195);
    // Messages differ in length, so both areas wrap and begin at the top left; the margin keeps
    // the text off the border.
    for (QLabel* info : {PrinterErrorInfoLabel, PrinterStatusInfoLabel}) {
        info->setWordWrap(true);
        info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        info->setFrameShape(QFrame::StyledPanel);
        info->setMargin(4);
    }

    // ------------------------------------------------------------------ printer ID
    // The group ends on the page's lower edge rather than running past it.
    PrinterIDGroupBox =
        group(PrinterIDTabPage, "PrinterIDGroupBox", QStringLiteral("Printer identifiction"), 6, 7, 628, 488);
    // The grid fills rows from the top, with captions in column 0 and values in column 1.
    QGridLayout* identityGrid = borderedGrid(PrinterIDGroupBox, "PrinterIDGrid", 31, 91, 568, 144);
    // No parent and no size: addWidget() makes the grid's frame the parent, and the layout sets
    // the place. Until then the label belongs to nobody.
    MfgCaptionLabel = cell(label(nullptr, "MfgCaptionLabel", QStringLiteral("Manufacturer"), 0, 0, 0, 0));
    ModelCaptionLabel = cell(label(nullptr, "ModelCaptionLabel", QStringLiteral("Model"), 0, 0, 0, 0));
    SerialCaptionLabel =
        cell(label(nullptr, "SerialCaptionLabel", QStringLiteral("Serial number"), 0, 0, 0, 0));
    // The question mark says that the value has not been read yet.
    MfgLabel = cell(label(nullptr, "MfgLabel", QStringLiteral("?"), 0, 0, 0, 0));
    ModelNameLabel = cell(label(nullptr, "ModelNameLabel", QStringLiteral("?"), 0, 0, 0, 0));
    SerialLabel = cell(label(nullptr, "SerialLabel", QStringLiteral("?"), 0, 0, 0, 0));
    identityGrid->addWidget(MfgCaptionLabel, 0, 0);
    identityGrid->addWidget(MfgLabel, 0, 1);
    identityGrid->addWidget(ModelCaptionLabel, 1, 0);
    identityGrid->addWidget(ModelNameLabel, 1, 1);
    identityGrid->addWidget(SerialCaptionLabel, 2, 0);
    identityGrid->addWidget(SerialLabel, 2, 1);
    // The columns share the width 2 to 3. Of 568 pixels, 565 remain after two margins and one gap,
    // so the captions get 226 and the values 339 as long as their contents fit.
    identityGrid->setColumnStretch(0, 2);
    identityGrid->setColumnStretch(1, 3);
    // Uses the same stretch as the table above, so the column lines of both tables are in line.
    QGridLayout* revisionGrid = borderedGrid(PrinterIDGroupBox, "PrinterRevisionGrid", 31, 279, 568, 100);
    FmwCaptionLabel = cell(label(nullptr, "FmwCaptionLabel", QStringLiteral("Firmware version"), 0, 0, 0, 0));
    PrinterMACCaptionLabel =
        cell(label(nullptr, "PrinterMACCaptionLabel", QStringLiteral("MAC"), 0, 0, 0, 0));
    FmwLabel = cell(label(nullptr, "FmwLabel", QStringLiteral("?"), 0, 0, 0, 0));
    MacAddrLabel = cell(label(nullptr, "MacAddrLabel", QStringLiteral("?"), 0, 0, 0, 0));
    revisionGrid->addWidget(FmwCaptionLabel, 0, 0);
    revisionGrid->addWidget(FmwLabel, 0, 1);
    revisionGrid->addWidget(PrinterMACCaptionLabel, 1, 0);
    revisionGrid->addWidget(MacAddrLabel, 1, 1);
    revisionGrid->setColumnStretch(0, 2);
    revisionGrid->setColumnStretch(1, 3);
    // Stands at the lower right of the group: it ends at 610 of 628 across and at 485 of 488 down.
    PrinterIDRefreshButton =
        pictureButton(PrinterIDGroupBox, "PrinterIDRefreshButton", "refresh.svg", 523, 420, 87, 65);

    // ------------------------------------------------------------------ service
    ServiceGroupBox =
        group(ServiceTabPage, "ServiceGroupBox", QStringLiteral("Service Menu"), 3, 3, 628, 495);
    QGridLayout* serviceGrid = borderedGrid(ServiceGroupBox, "ServiceButtonGrid", 25, 59, 244, 380);
    // Wider gaps than in the label tables, replacing the single pixel set by borderedGrid(); the
    // grey becomes a visible band around the buttons.
    serviceGrid->setContentsMargins(4, 4, 4, 4);
    serviceGrid->setSpacing(4);
    // Pairs an object name with the address of the member that receives the button.
    struct ServiceEntry {
        const char* name;
        QPushButton** control;
    };
    // The order of this table is the order on the page, from top to bottom. A new service button
    // needs a line here and a member in the controls.
    const ServiceEntry serviceButtons[] = {
        {"APAButton", &APAButton},
        {"VizizuButton", &VizizuButton},
        {"PHServiceButton", &PHServiceButton},
        {"StrongCleanButton", &StrongCleanButton},
        {"VezorStallButton", &VezorStallButton},
        {"PageCountButton", &PageCountButton},
        {"NozzlePatternButton", &NozzlePatternButton},
        {"NWConfigButton", &NWConfigButton},
        {"SpitOnPaperButton", &SpitOnPaperButton},
    };
    int serviceRow = 0;
    for (const ServiceEntry& entry : serviceButtons) {
        // Created without a caption, and without a parent until addWidget() gives it the frame.
        auto* serviceButton = new QPushButton;
        serviceButton->setObjectName(QLatin1String(entry.name));
        // The frame's 244 pixels less the margins of 4 on both sides.
        serviceButton->setFixedWidth(236);
        // The buttons share the height between them: 380 less 8 for the margins and 32 for eight
        // gaps leaves 340, or about 38 pixels for each of the nine.
        serviceButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // The row number moves on with every button, so the table needs no row numbers of its own.
        serviceGrid->addWidget(serviceButton, serviceRow++, 0);
        *entry.control = serviceButton;
    }
    ServiceInfoTextBox = infoText(ServiceGroupBox, "ServiceInfoTextBox", 294, 21, 328, 453);

    // ------------------------------------------------------------------ about
    groupBox5 = group(AboutTabPage, "groupBox5", QString(), 6, 3, 631, 456);
    // The labels of this page start without text; their sizes are fixed here, so what is filled in
    // must fit them.
    AboutCaptionLabel = label(groupBox5, "AboutCaptionLabel", QString(), 112, 64, 400, 30);
    QFont captionFont = windowFont;
    // 21 pixels at 96 dpi, within the label's 30.
    captionFont.setPointSizeF(15.75);
    captionFont.setBold(true);
    AboutCaptionLabel->setFont(captionFont);
    AboutCaptionLabel->setAlignment(Qt::AlignCenter);
    VersionLabel = label(groupBox5, "VersionLabel", QString(), 62, 95, 500, 20);
    VersionLabel->setAlignment(Qt::AlignCenter);
    VersionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse); // quoted in service calls
    LibrariesLabel = label(groupBox5, "LibrariesLabel", QString(), 62, 160, 500, 72);
    LicenceLabel = label(groupBox5, "LicenceLabel", QString(), 62, 240, 500, 40);
    // Longer texts than the version line, so they wrap; they start at the top, which keeps the gap
    // above them constant whatever their length.
    for (QLabel* notice : {LibrariesLabel, LicenceLabel}) {
        notice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        notice->setWordWrap(true);
        notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // Child of the page, not of the group, and placed below the group's lower edge at 459 (3 +
    // 456).
    CopyrightLabel = label(AboutTabPage, "CopyrightLabel", QString(), 3, 465, 628, 30);
    CopyrightLabel->setAlignment(Qt::AlignCenter);

    // ------------------------------------------------------------------ contact
    groupBox16 = group(ContactTabPage, "groupBox16", QString(), 3, 3, 628, 495);
    pictureBox1 = picture(groupBox16, "pictureBox1", "Logo.svg", 216, 32, 205, 56);
    // Only the position is fixed: with a size of 0 by 0 the label shows nothing until it is given
    // one.
    VMAddressLabel = label(groupBox16, "VMAddressLabel", QString(), 212, 155, 0, 0);
    VMContactLabel = label(groupBox16, "VMContactLabel", QString(), 213, 296, 0, 0);
    // Not made with label(), because that sets plain text and a link would then appear as its
    // markup.
    WebLinkLabel = place(new QLabel(groupBox16), "WebLinkLabel", 213, 406, 0, 0);
    WebLinkLabel->setTextFormat(Qt::RichText);
    WebLinkLabel->setOpenExternalLinks(false); // opened through the Browser seam
    // The link can be clicked or reached with the keyboard. With external links off, Qt opens
    // nothing itself and just emits linkActivated.
    WebLinkLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QFont contactFont = windowFont;
    contactFont.setPointSizeF(9.75);
    for (QLabel* contact : {VMAddressLabel, VMContactLabel, WebLinkLabel})
        contact->setFont(contactFont);

    // ------------------------------------------------------------------ advanced settings
    QWidget* a = AdvancedTabPage;
    FeaturesGroupBox = group(a, "FeaturesGroupBox", QStringLiteral("Features"), 6, 8, 631, 445);
    // Each setting has a box of its own without a title; its check box serves as the caption.
    groupBox1 = group(FeaturesGroupBox, "groupBox1", QString(), 6, 21, 279, 89);
    PPSCheckBox = check(groupBox1, "PPSCheckBox", QStringLiteral("Manual PPS"), 6, 20, 252, 27);
    PPSComboBox = dropDown(groupBox1, "PPSComboBox", 6, 53, 202, 24);
    // The order gives the indexes: LOW is 0, MEDIUM 1 and HIGH 2. Code that works with the index
    // depends on it.
    PPSComboBox->addItems({QStringLiteral("LOW"), QStringLiteral("MEDIUM"), QStringLiteral("HIGH")});
    // In step with the unticked check box above it.
    PPSComboBox->setEnabled(false);
    groupBox2 = group(FeaturesGroupBox, "groupBox2", QString(), 6, 116, 279, 100);
    SkewToleranceCheckBox =
        check(groupBox2, "SkewToleranceCheckBox", QStringLiteral("Skew tolerance"), 6, 21, 252, 27);
    // From 0.0 to 5.0: unlike the margins, a tolerance cannot be negative. Values outside are
    // brought to the nearest limit.
    SkewToleranceUpDown = numberBox(groupBox2, "SkewToleranceUpDown", 0.0, 5.0, 6, 64, 75, 22);
    SkewToleranceUpDown->setEnabled(false);
    label1 = label(groupBox2, "label1", QStringLiteral("(mm)"), 87, 66, 38, 16);
    label1->setBuddy(SkewToleranceUpDown);
    groupBox3 = group(FeaturesGroupBox, "groupBox3", QString(), 6, 222, 279, 48);
    PreloadCheckBox = check(groupBox3, "PreloadCheckBox", QStringLiteral("Auto preload"), 6, 15, 252, 27);
    groupBox7 = group(FeaturesGroupBox, "groupBox7", QString(), 6, 276, 279, 48);
    slowEdgeDetectionCheckbox =
        check(groupBox7, "slowEdgeDetectionCheckbox", QStringLiteral("slowEdgeDetection"), 6, 18, 267, 20);
    AdvFeaturesInfoTextBox = infoText(FeaturesGroupBox, "AdvFeaturesInfoTextBox", 297, 19, 323, 419);
    GetSettingsButton = button(a, "GetSettingsButton", QStringLiteral("READ SETTINGS"), 18, 459, 202, 36);
    SetSettingsButton = button(a, "SetSettingsButton", QStringLiteral("WRITE SETTINGS"), 383, 459, 202, 36);
    // Starts disabled while GetSettingsButton is enabled, so at the start settings can be read but
    // not written.
    SetSettingsButton->setEnabled(false);
    Advanced_logoutButton = pictureButton(a, "Advanced_logoutButton", "logout.svg", 595, 459, 36, 36);

    // Must stay behind the last radio button created above, since it searches the window's
    // children as they are now.
    keepRadioGroupsInTabChain(this);

    // ------------------------------------------------------------------ timers (started by the load step)
    DevIDPollTimer = new QTimer(this);
    DevIDPollTimer->setObjectName(QStringLiteral("DevIDPollTimer"));
    // One second between polls. The interval stays with the timer, so the plain start() after a
    // pause continues at the same pace.
    DevIDPollTimer->setInterval(1000);
    MSBlinkTimer = new QTimer(this);
    MSBlinkTimer->setObjectName(QStringLiteral("MSBlinkTimer"));
    // Half a second per step, so a blink of on and off takes one second.
    MSBlinkTimer->setInterval(500);
}
