/*
 * Fills a page with a logo, address and contact lines and a web link, with the texts taken from
 * BuildSettings. Activating the link leads through WebLinkLabel_LinkClicked to App_OpenWebLink,
 * which recolours the link and hands the address to the platform's browser. If that call returns
 * false, an error message is shown.
 */
#include "ui/ContactPage.h"

#include "session/PrinterSession.h"
#include "ui/PageControls.h"

#include "BuildSettings.h"

#include <QGroupBox>
#include <QLabel>

ContactPage::ContactPage(const WindowLink& link) : WindowPage(link, "ContactTabPage") {}

void ContactPage::build() {
    groupBox16 = group(this, "groupBox16", QString(), 3, 3, 628, 495);
    pictureBox1 = picture(groupBox16, "pictureBox1", "Logo.svg", 216, 32, 205, 56);
    VMAddressLabel = label(groupBox16, "VMAddressLabel", QString(), 212, 155, 0, 0);
    VMContactLabel = label(groupBox16, "VMContactLabel", QString(), 213, 296, 0, 0);
    WebLinkLabel = place(new QLabel(groupBox16), "WebLinkLabel", 213, 406, 0, 0);
    WebLinkLabel->setTextFormat(Qt::RichText);
    WebLinkLabel->setOpenExternalLinks(false); // opened through the Browser seam
    WebLinkLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QFont contactFont = font();
    contactFont.setPointSizeF(9.75);
    // The font must be set before the adjustSize calls below: the labels start at 0 x 0 and take
    // their size from font and text at that moment.
    for (QLabel* contact : {VMAddressLabel, VMContactLabel, WebLinkLabel})
        contact->setFont(contactFont);

    VMAddressLabel->setText(QStringList{
        QString::fromUtf8(BuildSettings::makerName), QString::fromUtf8(BuildSettings::makerStreet),
        QString::fromUtf8(BuildSettings::makerTown), QString::fromUtf8(BuildSettings::makerCountry)}
                                .join(QLatin1Char('\n')));
    VMAddressLabel->adjustSize();
    VMContactLabel->setText(
        QStringList{QStringLiteral("Tel.:    ") + QString::fromUtf8(BuildSettings::makerPhone),
                    QStringLiteral("Fax:     ") + QString::fromUtf8(BuildSettings::makerFax),
                    QStringLiteral("E-Mail: ") + QString::fromUtf8(BuildSettings::makerEmail)}
            .join(QLatin1Char('\n')));
    VMContactLabel->adjustSize();
    // Escaped because the address becomes markup, once as the attribute and once as the visible
    // text: a "&" in it turns into "&amp;". The browser call in App_OpenWebLink uses the unescaped
    // address.
    const QString webAddress = QString::fromUtf8(BuildSettings::makerWebAddress).toHtmlEscaped();
    WebLinkLabel->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(webAddress));
    WebLinkLabel->adjustSize();

    connect(WebLinkLabel, &QLabel::linkActivated, this, [this] { WebLinkLabel_LinkClicked(); });
}

void ContactPage::App_OpenWebLink() {
    // WebLinkLabel is null until build has run, and this public method can be called from outside
    // the page.
    ensureBuilt();
    WebLinkLabel->setProperty("visited", true);
    // A visited link takes the palette's visited colour, as in a browser.
    QPalette visited = WebLinkLabel->palette();
    visited.setColor(QPalette::Link, visited.color(QPalette::LinkVisited));
    WebLinkLabel->setPalette(visited);
    if (!platform.browser.openUrl(QString::fromUtf8(BuildSettings::makerWebAddress)))
        App_ShowMessage(Text("WebsiteFailMsg"), Text("String_MessageCaption"), MessageIcon::Error);
}

void ContactPage::WebLinkLabel_LinkClicked() {
    App_OpenWebLink();
}
