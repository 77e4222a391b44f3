#pragma once

// What Discovery told the window, signal by signal, in order.

#include "net/Discovery.h"

#include <QList>
#include <QPair>
#include <QStringList>

struct DiscoverySignals {
    explicit DiscoverySignals(Discovery& discovery) {
        QObject::connect(&discovery, &Discovery::lanListChanged,
                         [this](const QStringList& entries, int selected) {
                             lists.append({entries, selected});
                         });
        QObject::connect(&discovery, &Discovery::selectHintChanged,
                         [this](bool visible) { hints << visible; });
        QObject::connect(&discovery, &Discovery::scanRunningChanged,
                         [this](bool running) { scans << running; });
        QObject::connect(&discovery, &Discovery::pollPauseChanged, [this](bool paused) { pauses << paused; });
        QObject::connect(&discovery, &Discovery::lanPrinterChosen,
                         [this](const QString& address) { chosen << address; });
    }

    QList<QPair<QStringList, int>> lists; // entries and selected index, each time the list changed
    QList<bool> hints;                    // the "select from the list" hint
    QList<bool> scans;                    // scan running
    QList<bool> pauses;                   // device-ID poll paused
    QStringList chosen;                   // LAN printers that became the active one
};
