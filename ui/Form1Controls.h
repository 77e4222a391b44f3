/*
 * Gathers the pointers to the window's controls in one plain struct, so that the code which builds
 * them and the code which works them share the same names. It holds no logic: the pointers start
 * null, are filled once by the layout code, and are then used directly by the window's methods,
 * for instance to connect signals. Before that step none of them may be dereferenced.
 */
#pragma once

// The window's controls, named as the operations refer to them. Built by Form1::buildControls()
// (ui/Form1Layout.cpp); the window owns them through Qt's parent chain.

#include <QWidget>

// Forward declarations are enough for pointers and keep the widget headers out of this one; a
// source file that calls a control's methods includes its header itself.
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QLineEdit;
class QTimer;

// The pointers do not own what they point to, so nothing here deletes a control. A new control
// needs a member here and a matching assignment in buildControls(), or it stays null.
struct Form1Controls {
    // Window top and frame
    QRadioButton* DERadioButton = nullptr;
    // Exclusive with DERadioButton, which is the one checked at the start.
    QRadioButton* ENRadioButton = nullptr;
    // Holds the eight pages below; session reports switch pages by passing one of these pointers
    // to setCurrentWidget(), not by an index.
    QTabWidget* MainTabControl = nullptr;
    QWidget* PrinterSelectTabPage = nullptr;
    QWidget* MarginTabPage = nullptr;
    QWidget* StatusTabPage = nullptr;
    QWidget* PrinterIDTabPage = nullptr;
    QWidget* ServiceTabPage = nullptr;
    QWidget* AboutTabPage = nullptr;
    QWidget* ContactTabPage = nullptr;
    QWidget* AdvancedTabPage = nullptr;

    // Status bar
    QFrame* StatusPanel = nullptr;
    // Also carries the text for a printer that was not found, and is coloured by the connection's
    // status look.
    QLabel* PrinterNameLabel = nullptr;
    QLabel* SerialNumberLabel = nullptr;
    QLabel* PrinterMSLabel = nullptr;
    // Of these four pictures at most one is visible: port and connection state select it in
    // App_ShowPortConnectionLogo(). All are hidden until the first such report.
    QLabel* TCPDisconnectedPic = nullptr;
    QLabel* TCPConnectedPic = nullptr;
    QLabel* USBDisconnectedPic = nullptr;
    QLabel* USBConnectedPic = nullptr;

    // Printer selection
    QFrame* panel10 = nullptr;
    // Decides, together with EthRadioButton, what chosenPort() returns.
    QRadioButton* USBRadioButton = nullptr;
    QRadioButton* EthRadioButton = nullptr;
    QGroupBox* USBGroupBox = nullptr;
    // Hint beside the USB list; the session decides when it is visible.
    QLabel* UsbSelectFromListLabel = nullptr;
    QComboBox* USBPrinterListComboBox = nullptr;
    QPushButton* UsbEnumerateButton = nullptr;
    QLabel* PrinterIPLabel = nullptr;
    // Works both ways: it shows the address reported by the session and takes the one to be set.
    QLineEdit* setIPTextBox = nullptr;
    QLabel* PrinterSUBLabel = nullptr;
    QLineEdit* setSubTextBox = nullptr;
    QPushButton* setIPandSubBtn = nullptr;
    QGroupBox* EthGroupBox = nullptr;
    QGroupBox* groupBox4 = nullptr;
    QPushButton* EthScanButton = nullptr;
    QFrame* panel14 = nullptr;
    // Checked at the start; a scan uses multicast when it is not checked.
    QRadioButton* BroadcastRadioButton = nullptr;
    QRadioButton* MulticastRadioButton = nullptr;
    QLabel* EthSelectFromListLabel = nullptr;
    QComboBox* EthSelectComboBox = nullptr;
    QGroupBox* groupBox6 = nullptr;
    QPushButton* ManualIPConnectButton = nullptr;
    // The address for a manual connection is read from here, not from the drop-down below it.
    QLineEdit* manualIpTextBox = nullptr;
    QComboBox* PreConfiguredPrintersDropDown = nullptr;  // editable
    QLabel* SystemIPLabel = nullptr;

    // Standard settings (margins)
    QGroupBox* MarginGroupBox = nullptr;
    QFrame* panel1 = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* NextButton = nullptr;
    // The three steps read, set and list, each a page without a caption.
    QTabWidget* MarginTabControl = nullptr;
    QWidget* ReadTabPage = nullptr;
    QWidget* SetTabPage = nullptr;
    QWidget* ListTabPage = nullptr;
    QFrame* panel13 = nullptr;
    QRadioButton* PrinterRadioButton = nullptr;
    QRadioButton* AppRadioButton = nullptr;
    // Child of panel13, hidden at the start while the printer is the chosen source.
    QFrame* AppMarginPanel = nullptr;
    QLabel* AppListLabel = nullptr;
    QComboBox* AppListComboBox = nullptr;
    QFrame* panel12 = nullptr;
    QLabel* TopMarginValLabel = nullptr;
    QLabel* LeftMarginValLabel = nullptr;
    QFrame* panel9 = nullptr;
    QLabel* label2 = nullptr;
    QPushButton* MarginReadButton = nullptr;
    QDoubleSpinBox* LeftMarginUpDown = nullptr;
    QLabel* label5 = nullptr;
    QDoubleSpinBox* TopMarginUpDown = nullptr;
    QLabel* label4 = nullptr;
    QFrame* panel8 = nullptr;
    QLabel* MarginPageLabel = nullptr;
    // The four arrows are labels that carry a picture, as are the other members ending in PicBox
    // or Pic.
    QLabel* UpPicBox = nullptr;
    QLabel* DownPicBox = nullptr;
    QLabel* LeftPicBox = nullptr;
    QLabel* RightPicBox = nullptr;
    QPushButton* TopMarginButton = nullptr;
    QPushButton* LeftMarginButton = nullptr;
    QPushButton* MarginWriteButton = nullptr;
    QFrame* panel11 = nullptr;
    QLabel* AppListSaveLabel = nullptr;
    QComboBox* AppListSaveComboBox = nullptr;
    QPushButton* AppListSaveButton = nullptr;
    QCheckBox* ApplistEditCheckBox = nullptr;
    QFrame* ApplistComboEditPanel = nullptr;
    QComboBox* AppListEditComboBox = nullptr;  // editable
    QPushButton* AppListAddButton = nullptr;
    QPushButton* AppListDeleteButton = nullptr;
    QLabel* MarginListCreateLabel = nullptr;

    // Status
    QGroupBox* SupplyStatusGroupBox = nullptr;
    // Six supply rows follow, each with a part label, a panel, a picture and a health label. The
    // two printhead rows have no level label; the four ink rows do.
    QLabel* KY_PH_PartNumLabel = nullptr;
    QFrame* panel2 = nullptr;
    QLabel* KYPenPic = nullptr;
    QLabel* KYPenHealthLabel = nullptr;
    QLabel* MC_PH_PartNumLabel = nullptr;
    QFrame* panel4 = nullptr;
    QLabel* MCPenPic = nullptr;
    QLabel* MCPenHealthLabel = nullptr;
    QLabel* K_Ink_PartNumLabel = nullptr;
    QFrame* panel6 = nullptr;
    QLabel* KInkPic = nullptr;
    QLabel* KInkHealthLabel = nullptr;
    QLabel* KInkLevelLabel = nullptr;
    QLabel* Y_Ink_PartNumLabel = nullptr;
    QFrame* panel3 = nullptr;
    QLabel* YInkPic = nullptr;
    QLabel* YInkHealthLabel = nullptr;
    QLabel* YInkLevelLabel = nullptr;
    QLabel* M_Ink_PartNumLabel = nullptr;
    QFrame* panel7 = nullptr;
    QLabel* MInkPic = nullptr;
    QLabel* MInkHealthLabel = nullptr;
    QLabel* MInkLevelLabel = nullptr;
    QLabel* C_Ink_PartNumLabel = nullptr;
    QFrame* panel5 = nullptr;
    QLabel* CInkPic = nullptr;
    QLabel* CInkHealthLabel = nullptr;
    QLabel* CInkLevelLabel = nullptr;
    QGroupBox* ErrorStatusGroupBox = nullptr;
    QLabel* PrinterErrorInfoLabel = nullptr;
    QLabel* PrinterStatusInfoLabel = nullptr;

    // Printer ID
    QGroupBox* PrinterIDGroupBox = nullptr;
    QLabel* MfgCaptionLabel = nullptr;
    QLabel* ModelCaptionLabel = nullptr;
    QLabel* SerialCaptionLabel = nullptr;
    QLabel* MfgLabel = nullptr;
    QLabel* ModelNameLabel = nullptr;
    QLabel* SerialLabel = nullptr;
    QLabel* FmwCaptionLabel = nullptr;
    QLabel* PrinterMACCaptionLabel = nullptr;
    QLabel* FmwLabel = nullptr;
    // Shows "?" until the session reports an address.
    QLabel* MacAddrLabel = nullptr;
    QToolButton* PrinterIDRefreshButton = nullptr;

    // Service
    QGroupBox* ServiceGroupBox = nullptr;
    // The nine service buttons are created in a loop from a table that holds the addresses of
    // these members, so their order on the page comes from that table.
    QPushButton* APAButton = nullptr;
    QPushButton* VizizuButton = nullptr;
    QPushButton* PHServiceButton = nullptr;
    QPushButton* StrongCleanButton = nullptr;
    QPushButton* VezorStallButton = nullptr;
    QPushButton* PageCountButton = nullptr;
    QPushButton* NozzlePatternButton = nullptr;
    QPushButton* NWConfigButton = nullptr;
    QPushButton* SpitOnPaperButton = nullptr;
    QPlainTextEdit* ServiceInfoTextBox = nullptr;

    // About
    QGroupBox* groupBox5 = nullptr;
    QLabel* AboutCaptionLabel = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* CopyrightLabel = nullptr;
    QLabel* LibrariesLabel = nullptr; // the libraries the program uses, with their licences
    QLabel* LicenceLabel = nullptr;   // the program's own licence

    // Contact
    QGroupBox* groupBox16 = nullptr;
    QLabel* pictureBox1 = nullptr;
    QLabel* VMAddressLabel = nullptr;
    QLabel* VMContactLabel = nullptr;
    // The one label here that holds rich text, because it contains a link.
    QLabel* WebLinkLabel = nullptr;

    // Advanced settings
    QGroupBox* FeaturesGroupBox = nullptr;
    QGroupBox* groupBox1 = nullptr;
    QCheckBox* PPSCheckBox = nullptr;
    // Disabled at the start, like SkewToleranceUpDown, while the check box beside it is unticked.
    QComboBox* PPSComboBox = nullptr;
    QGroupBox* groupBox2 = nullptr;
    QCheckBox* SkewToleranceCheckBox = nullptr;
    QDoubleSpinBox* SkewToleranceUpDown = nullptr;
    QLabel* label1 = nullptr;
    QGroupBox* groupBox3 = nullptr;
    QCheckBox* PreloadCheckBox = nullptr;
    QGroupBox* groupBox7 = nullptr;
    QCheckBox* slowEdgeDetectionCheckbox = nullptr;
    QPlainTextEdit* AdvFeaturesInfoTextBox = nullptr;
    QPushButton* GetSettingsButton = nullptr;
    QPushButton* SetSettingsButton = nullptr;
    QToolButton* Advanced_logoutButton = nullptr;

    // Timers
    QTimer* DevIDPollTimer = nullptr;
    // Both timers are created with an interval but not running.
    QTimer* MSBlinkTimer = nullptr;
};
