/*
 * Renders SVG resources into pixmaps and puts that work off until a picture is needed. Labels and
 * icons both end in renderSvg(), which keeps its results in QPixmapCache; labels use the screen's
 * pixel ratio, while the icon engine renders at ratio 1 and sets the ratio afterwards. For a
 * label, a transparent placeholder goes in first and a PendingPicture child waits for the label's
 * show or paint event. FirstPaintWatch starts drawNextPicture() after the window's first paint,
 * and that works through the PendingPicture objects still waiting.
 */
#include "ui/Pictures.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QTimer>

#include <utility>

namespace {

// `pixels` in device pixels, with `ratio` device pixels to a logical one.
QPixmap renderSvg(const QString& resource, QSize pixels, qreal ratio) {
    if (pixels.isEmpty())
        return {};
    // The ratio is part of the key because the cached pixmap carries it: 174x130 pixels at ratio 2
    // and at ratio 1 are different entries.
    const QString key = QStringLiteral("wrt84-svg:%1:%2x%3@%4")
                            .arg(resource)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return {};
    pixmap = QPixmap(pixels);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    const QSizeF size = QSizeF(pixels) / ratio;
    // Worked out in logical units, since the painter applies the pixmap's ratio. A 200x100 picture
    // in an 80x60 box becomes 80x40 and starts at y = 10.
    const QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(size, Qt::KeepAspectRatio);
    const QRectF target(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2),
                        fitted);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

qreal screenRatio() {
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

class SvgIconEngine final : public QIconEngine {
public:
    SvgIconEngine(QString resource, QList<QSize> offered)
        : resource_(std::move(resource)), offered_(std::move(offered)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // QIcon asks in device pixels and sets the ratio on what it gets.
        const QPixmap normal = renderSvg(resource_, size, 1.0);
        if (normal.isNull() || (mode != QIcon::Disabled && mode != QIcon::Selected) || !QApplication::style())
            return normal;
        // The look the style gives a plain pixmap icon in these modes, as before.
        QStyleOption option(0);
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, normal, &option);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        // A 16x16 rectangle at ratio 1.5 asks for 24x24 pixels. Setting the ratio detaches this
        // copy, so the cached entry keeps its ratio of 1.
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return offered_; }
    bool isNull() override { return !QFile::exists(resource_); }
    QString key() const override { return QStringLiteral("wrt84-svg"); }
    QIconEngine* clone() const override { return new SvgIconEngine(resource_, offered_); }

private:
    QString resource_;
    QList<QSize> offered_;
};

// Watches one label until its picture is drawn, then goes.
class PendingPicture final : public QObject {
public:
    PendingPicture(QLabel* label, QString resource, QSize size)
        : QObject(label), label_(label), resource_(std::move(resource)), size_(size) {
        label->installEventFilter(this);
    }

    void draw() {
        // deleteLater() leaves this object alive until control returns to the event loop, so the
        // filter goes first to keep later show and paint events from drawing again.
        label_->removeEventFilter(this);
        label_->setPixmap(svgPixmap(resource_, size_));
        deleteLater();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        // Paint too: a widget grabbed without being shown is painted but never shown.
        if (event->type() == QEvent::Show || event->type() == QEvent::Paint)
            draw();
        return false;
    }

private:
    QLabel* label_;
    QString resource_;
    QSize size_;
};

void drawNextPicture(QPointer<QWidget> window) {
    // The window can be destroyed between two turns; the pointer is then null and the chain ends.
    if (!window)
        return;
    for (QObject* child : window->findChildren<QObject*>()) {
        // The class has no Q_OBJECT, so findChildren() cannot select it by type and the cast does.
        if (auto* pending = dynamic_cast<PendingPicture*>(child)) {
            pending->draw();
            // The next one in the next turn; the others' events in between.
            QTimer::singleShot(0, window, [window] { drawNextPicture(window); });
            return;
        }
    }
}

class FirstPaintWatch final : public QObject {
public:
    explicit FirstPaintWatch(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            window_->removeEventFilter(this);
            // A filter sees the paint event before the window handles it; the zero timer moves the
            // first picture to after that paint.
            QTimer::singleShot(0, window_,
                               [window = QPointer<QWidget>(window_)] { drawNextPicture(window); });
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

QPixmap svgPixmap(const QString& resource, QSize size) {
    const qreal ratio = screenRatio();
    return renderSvg(resource, size * ratio, ratio);
}

QIcon svgIcon(const QString& resource, const QList<QSize>& offered) {
    return QIcon(new SvgIconEngine(resource, offered));
}

void setSvgPictureWhenShown(QLabel* label, const QString& resource, QSize size) {
    // With an empty size or a missing resource the label keeps what it had and no watcher is made.
    if (size.isEmpty() || !QFile::exists(resource))
        return;
    const qreal ratio = screenRatio();
    QPixmap placeholder(size * ratio);
    placeholder.setDevicePixelRatio(ratio);
    placeholder.fill(Qt::transparent);
    label->setPixmap(placeholder);
    new PendingPicture(label, resource, size);
}

void drawPicturesAfterFirstPaint(QWidget* window) {
    new FirstPaintWatch(window);
}
