#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

// One of our SVG pictures (":/images/...") rendered at `size`, aspect kept and centred;
// transparent around it. An empty pixmap when the resource is missing. Each picture and size is
// rendered once and then kept.
QPixmap svgPixmap(const QString& resource, QSize size);

// An icon drawing the picture at whatever size it is asked for, when it is first asked for, so
// that building a window renders nothing. `offered` are the sizes it names to the window system
// (the window icon's); none for a control's icon.
QIcon svgIcon(const QString& resource, const QList<QSize>& offered = {});

// Puts the picture into `label` when the label is first shown or painted, or at the latest in
// the idle turns after its window's first paint (drawPicturesAfterFirstPaint); until then an
// empty picture of the same size holds the place, so the label already counts as a picture.
void setSvgPictureWhenShown(QLabel* label, const QString& resource, QSize size);
// After `window`'s first paint, the pictures still waiting below it are drawn one per turn of
// the event loop, so that no turn waits for more than one.
void drawPicturesAfterFirstPaint(QWidget* window);
