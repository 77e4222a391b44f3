/*
 * Declares a page of labels whose pointers stay null until build assigns them, with one public
 * method that opens the web link for any caller.
 */
#pragma once

#include "ui/WindowPage.h"

class QGroupBox;
class QLabel;

// The maker's logo, address, telephone and web site.
class ContactPage final : public WindowPage {
    Q_OBJECT

public:
    explicit ContactPage(const WindowLink& link);

    void App_OpenWebLink();
    void WebLinkLabel_LinkClicked();

    QGroupBox* groupBox16 = nullptr;
    QLabel* pictureBox1 = nullptr;
    QLabel* VMAddressLabel = nullptr;
    QLabel* VMContactLabel = nullptr;
    QLabel* WebLinkLabel = nullptr;

protected:
    void build() override;
};
