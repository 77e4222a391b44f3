/*
 * Shows six supply rows and two message boxes and keeps them in step with what the session
 * reports. Both reports reach their handlers through onReport, which builds the page first, so the
 * handlers write to the labels without checking them for null. The build fills the member pointers
 * from one table of rows, and the captions are put in the chosen language right after it. A
 * reading then overwrites the labels, while a lost printer blanks health, levels and messages but
 * leaves the part numbers.
 */
#include "ui/StatusPage.h"

#include "session/PrinterSession.h"
#include "ui/Accessibility.h"
#include "ui/PageControls.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>

StatusPage::StatusPage(const WindowLink& link) : WindowPage(link, "StatusTabPage") {
    onReport(&session.status, &PrinterStatus::statusPageChanged,
             [this](const StatusPageTexts& page) { showStatusPage(page); });
    // At the poll that says the printer is gone: no level or "OK" of it stands as if current.
    onReport(&session.connection, &Connection::printerNotFound,
             [this](const QString&) { showPrinterGone(); });
}

// Must set every label pointer, since showStatusPage, showPrinterGone and applyCaptions use them
// unchecked. The group titles given here last until applyCaptions replaces them.
void StatusPage::build() {
    SupplyStatusGroupBox =
        group(this, "SupplyStatusGroupBox", QStringLiteral("Supply Status"), 13, 8, 313, 476);
    // One row of the supply group: the names and places of its widgets, and the addresses of the
    // page's members that receive them. The loop below writes through these addresses, so each row
    // must name members of its own.
    struct SupplyRow {
        const char* partName;
        const char* partText;
        // Place inside the group. The panel starts 16 lower, which leaves room for the 15 high
        // part label: 16 and 32 for KY, 395 and 411 for C.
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
        // Null exactly when levelName is: the loop tests levelName alone and then writes through
        // this pointer.
        QLabel** level;
    };
    // Rows start 75 or 76 apart and a panel is 55 high, so the first panel ends at 87, just above
    // the next label at 91. The last one ends at 411 + 55 = 466, inside the group's 476.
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
    // Copied from the page's font so that the health word differs from it in weight alone.
    QFont healthFont = font();
    healthFont.setBold(true);
    // The panel is made before the picture, health and level labels because it is their parent;
    // their places count from the panel's corner, not the group's.
    for (const SupplyRow& row : rows) {
        *row.part = label(SupplyStatusGroupBox, row.partName, QLatin1String(row.partText), row.partPlace.x(),
                          row.partPlace.y(), 280, 15);
        *row.rowPanel = panel(SupplyStatusGroupBox, row.panelName, 6, row.panelY, 301, 55);
        (*row.rowPanel)->setFrameShape(QFrame::StyledPanel);
        *row.rowPicture = picture(*row.rowPanel, row.pictureName, row.image, 3, 2, 50, 50);
        // Without a level line the 22 high health word sits near the middle of the panel, from 16
        // to 38. With one it moves up to 5 and ends at 27, clear of the level at 29.
        const int healthY = row.levelName ? 5 : 16;
        // Empty until a printer is read: a word here would claim a state nobody read.
        *row.health = label(*row.rowPanel, row.healthName, QString(), 59, healthY, 225, 22);
        (*row.health)->setFont(healthFont);
        // The bare percent sign stands until a reading with supplies replaces it or a lost printer
        // clears it.
        if (row.levelName)
            *row.level = label(*row.rowPanel, row.levelName, QStringLiteral("%"), 59, 29, 225, 19);
    }
    ErrorStatusGroupBox =
        group(this, "ErrorStatusGroupBox", QStringLiteral("Error Status"), 354, 8, 270, 476);
    PrinterErrorInfoLabel = label(ErrorStatusGroupBox, "PrinterErrorInfoLabel", QString(), 6, 32, 258, 213);
    PrinterStatusInfoLabel =
        label(ErrorStatusGroupBox, "PrinterStatusInfoLabel", QString(), 6, 269, 258, 195);
    // The texts can be longer than one line, so they wrap and start at the top left; a QLabel
    // would otherwise centre them vertically.
    for (QLabel* info : {PrinterErrorInfoLabel, PrinterStatusInfoLabel}) {
        info->setWordWrap(true);
        info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        info->setFrameShape(QFrame::StyledPanel);
        info->setMargin(4);
    }
}

// Reached through applyTexts, which turns back until the page is built. Part numbers, health and
// levels are not touched, since their texts come with the readings.
void StatusPage::applyCaptions() {
    SupplyStatusGroupBox->setTitle(Text("String_SupplyStatusGroupBox"));
    ErrorStatusGroupBox->setTitle(Text("String_ErrorStatusGroupBox"));
    // The cartridges' pictures say which cartridge each row is about.
    const std::pair<QLabel*, QString> pictures[] = {
        {KYPenPic, Text("String_PrintheadPictureName").arg(QStringLiteral("KY"))},
        {MCPenPic, Text("String_PrintheadPictureName").arg(QStringLiteral("MC"))},
        {KInkPic, Text("String_InkPictureName").arg(QStringLiteral("K"))},
        {YInkPic, Text("String_InkPictureName").arg(QStringLiteral("Y"))},
        {MInkPic, Text("String_InkPictureName").arg(QStringLiteral("M"))},
        {CInkPic, Text("String_InkPictureName").arg(QStringLiteral("C"))},
    };
    // A picture has no text of its own for a screen reader to speak, so the translated name, with
    // the cartridge's letters filled in, stands in for it.
    for (const auto& [picture, name] : pictures)
        picture->setAccessibleName(name);
}

void StatusPage::showPrinterGone() {
    for (QLabel* label : {KYPenHealthLabel, MCPenHealthLabel, KInkHealthLabel, CInkHealthLabel,
                          MInkHealthLabel, YInkHealthLabel, KInkLevelLabel, CInkLevelLabel, MInkLevelLabel,
                          YInkLevelLabel, PrinterErrorInfoLabel, PrinterStatusInfoLabel})
        label->clear();
}

// The part numbers are written at every call, even when empty, and replace the letters set by
// build(). Supplies and messages may be absent from a reading; their labels then keep the last
// text instead of going blank.
void StatusPage::showStatusPage(const StatusPageTexts& page) {
    KY_PH_PartNumLabel->setText(page.partNumbers.ky);
    MC_PH_PartNumLabel->setText(page.partNumbers.mc);
    K_Ink_PartNumLabel->setText(page.partNumbers.k);
    Y_Ink_PartNumLabel->setText(page.partNumbers.y);
    M_Ink_PartNumLabel->setText(page.partNumbers.m);
    C_Ink_PartNumLabel->setText(page.partNumbers.c);
    // Health and levels come as one block, so a row never pairs a new health word with a level
    // from an earlier reading.
    if (const auto& supplies = page.supplies) {
        KYPenHealthLabel->setText(supplies->kyHealth);
        MCPenHealthLabel->setText(supplies->mcHealth);
        KInkHealthLabel->setText(supplies->kHealth);
        CInkHealthLabel->setText(supplies->cHealth);
        MInkHealthLabel->setText(supplies->mHealth);
        YInkHealthLabel->setText(supplies->yHealth);
        KInkLevelLabel->setText(supplies->kLevel);
        CInkLevelLabel->setText(supplies->cLevel);
        MInkLevelLabel->setText(supplies->mLevel);
        YInkLevelLabel->setText(supplies->yLevel);
    }
    if (const auto& messages = page.messages) {
        // A new error is said aloud; the same error read again by the poll is not.
        announceText(PrinterErrorInfoLabel, messages->errors);
        PrinterStatusInfoLabel->setText(messages->media);
    }
}
