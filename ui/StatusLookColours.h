#pragma once

#include "state/StatusLook.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

// The status bar's text colour for each look the session reports.
inline QColor statusLookColour(StatusLook look) {
    switch (look) {
    case StatusLook::NotFound:
        return QColor(255, 215, 0); // gold
    case StatusLook::Busy:
        return QColor(204, 204, 2); // yellow
    case StatusLook::Plain:
        break;
    }
    return QColor(Qt::white);
}

inline void showStatusLook(QLabel* label, StatusLook look) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, statusLookColour(look));
    label->setPalette(palette);
}
