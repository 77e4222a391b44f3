/*
 * Builds the page in two steps. build() places the labels at fixed positions and leaves all but
 * the program name empty; applyCaptions() then fills them with the localized texts, the build's
 * version and revision, and the versions of Qt and libsodium. applyCaptions() writes through the
 * pointers that build() sets, so build() has to run first.
 */
#include "ui/AboutPage.h"

#include "ui/PageControls.h"

#include "BuildSettings.h"

#include <QGroupBox>
#include <QLabel>

#include <sodium.h>

AboutPage::AboutPage(const WindowLink& link) : WindowPage(link, "AboutTabPage") {}

void AboutPage::build() {
    groupBox5 = group(this, "groupBox5", QString(), 6, 3, 631, 456);
    AboutCaptionLabel =
        label(groupBox5, "AboutCaptionLabel", QStringLiteral("Tarvelin wRT84"), 112, 64, 400, 30);
    // Starts from the page's own font, so the family stays and just size and weight change.
    QFont captionFont = font();
    captionFont.setPointSizeF(15.75);
    captionFont.setBold(true);
    AboutCaptionLabel->setFont(captionFont);
    AboutCaptionLabel->setAlignment(Qt::AlignCenter);
    VersionLabel = label(groupBox5, "VersionLabel", QString(), 62, 95, 500, 20);
    VersionLabel->setAlignment(Qt::AlignCenter);
    VersionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse); // quoted in service calls
    LibrariesLabel = label(groupBox5, "LibrariesLabel", QString(), 62, 160, 500, 72);
    LicenceLabel = label(groupBox5, "LicenceLabel", QString(), 62, 240, 500, 40);
    for (QLabel* notice : {LibrariesLabel, LicenceLabel}) {
        notice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        notice->setWordWrap(true);
        notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // Child of the page, not of the group box: the box ends at 3 + 456 = 459, and this line sits
    // below it at 465.
    CopyrightLabel = label(this, "CopyrightLabel", QString(), 3, 465, 628, 30);
    CopyrightLabel->setAlignment(Qt::AlignCenter);
}

void AboutPage::applyCaptions() {
    // The rights line: the company, then the localized notice.
    CopyrightLabel->setText(CompanyName + Text("String_VeldmarkCaptionLabel"));
    // The version technicians quote in service calls, with the revision it was built from.
    VersionLabel->setText(
        Text("String_AboutVersion")
            .arg(QLatin1String(BuildSettings::programVersion), QLatin1String(BuildSettings::sourceRevision)));
    // The versions are put in after displayText(), so it works on the localized text alone. Both
    // calls report the library loaded at run time, not the one compiled against.
    LibrariesLabel->setText(displayText(Text("String_AboutLibraries"))
                                .arg(QLatin1String(qVersion()), QLatin1String(sodium_version_string())));
    LicenceLabel->setText(displayText(Text("String_AboutLicence")));
}
