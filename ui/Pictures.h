#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// One of our SVG pictures (":/images/...") rendered at `size`, aspect kept and centred;
// transparent around it. An empty pixmap when the resource is missing.
QPixmap svgPixmap(const QString& resource, QSize size);
