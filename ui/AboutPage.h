#pragma once

#include "ui/WindowPage.h"

class QGroupBox;
class QLabel;

// The program's name, version and source revision, the libraries it uses and its licence.
class AboutPage final : public WindowPage {
    Q_OBJECT

public:
    explicit AboutPage(const WindowLink& link);

    QString CompanyName = QStringLiteral("Tarvelin GmbH ");

    QGroupBox* groupBox5 = nullptr;
    QLabel* AboutCaptionLabel = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* CopyrightLabel = nullptr;
    QLabel* LibrariesLabel = nullptr; // the libraries the program uses, with their licences
    QLabel* LicenceLabel = nullptr;   // the program's own licence

protected:
    void build() override;
    void applyCaptions() override;
};
