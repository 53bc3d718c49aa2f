// The design layer on Qt: one transparent widget over the whole client area, above the memo and
// every other child, that hands the pointer and the keys to the client and paints its picture:
// the selection's outline and handles, a caption being typed. The status strip along its bottom
// is a widget of its own, a part of the window that readers find among the form's children. The
// icon panel is cut out of both, so the host menu opens as always.
#include "platform/qt/QtDesignOverlay.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include "platform/qt/QtAccessible.h"
#include "platform/qt/QtBackend.h"

namespace qvlc::platform::qt {

namespace {

constexpr int kStatusHeight = 20;

QRect ToQRect(const DesignRect& r) { return {r.left, r.top, r.width, r.height}; }

// The status strip: a status bar named by its text for readers (a name change is announced);
// the pointer goes through it to the layer below.
class DesignStatusStrip : public QWidget, public DescribedWidget {
public:
    explicit DesignStatusStrip(QWidget* form) : QWidget(form) {
        setObjectName(QStringLiteral("designStatus"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    AccessibleNode Describe() const override { return DescribeDesignStatus(text_); }
    void SetText(const std::string& text) {
        if (text == text_) return;
        const AccessibleNode before = Describe();
        text_ = text;
        update();
        AccessiblePartChanged(this, before);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 255, 225));
        painter.setPen(QColor(60, 60, 60));
        painter.drawLine(rect().topLeft(), rect().topRight());
        painter.setPen(Qt::black);
        painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, ToQString(text_));
    }

private:
    std::string text_;
};

class DesignOverlay : public QWidget {
public:
    DesignOverlay(QWidget* form, TForm& model, DesignLayerClient* client)
        : QWidget(form), model_(model), client_(client), strip_(new DesignStatusStrip(form)) {
        setObjectName(QStringLiteral("designLayer"));
        setAccessibleName(QStringLiteral("Design layer"));
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(false);
        form->installEventFilter(this);
        Fit();
    }
    ~DesignOverlay() override { delete strip_.data(); }
    void SetClient(DesignLayerClient* client) { client_ = client; }

    // Covers the client area, above every child, less the icon panel; the strip lies above it
    // along the bottom.
    void Fit() {
        QWidget* form = parentWidget();
        setGeometry(form->rect());
        QRegion region(rect());
        for (const TControl* child : model_.Controls())
            if (dynamic_cast<const TPanel*>(child))
                if (const QWidget* panel = WidgetFor(*child)) region -= panel->geometry();
        setMask(region);
        raise();
        update();
        const DesignPicture picture = client_ ? client_->Picture() : DesignPicture{};
        if (strip_) {
            const QRect strip(0, height() - kStatusHeight, width(), kStatusHeight);
            const QRegion shown = region.intersected(strip).translated(-strip.topLeft());
            strip_->setGeometry(strip);
            // An empty mask would be none: a strip the panel covers whole is hidden instead.
            if (!shown.isEmpty()) strip_->setMask(shown);
            const bool appears = strip_->isHidden() && !shown.isEmpty();
            strip_->setVisible(!shown.isEmpty());
            strip_->raise();
            strip_->SetText(picture.status);
            if (appears) AccessiblePartShown(strip_);
        }
        const QString status = QString::fromStdString(picture.status);
        if (status != status_) {
            status_ = status;
            setAccessibleDescription(status);
            QAccessibleEvent event(this, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
        // The frame marks the selected object; a reader hears its state change.
        if (picture.selected != selected_) {
            selected_ = picture.selected;
            AccessibleControlChanged(model_);
        }
    }
    const std::string& Selected() const { return selected_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parentWidget() && (e->type() == QEvent::Resize || e->type() == QEvent::ChildAdded))
            Fit();
        return QWidget::eventFilter(watched, e);
    }
    // Tab belongs to the layer: it cycles the selection.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
                SendKey({DesignKey::Tab, back, {}});
                return true;
            }
        }
        return QWidget::event(e);
    }
    void mousePressEvent(QMouseEvent* e) override { Send(DesignPointer::Press, e); }
    void mouseMoveEvent(QMouseEvent* e) override { Send(DesignPointer::Move, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Send(DesignPointer::Release, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Send(DesignPointer::DoubleClick, e); }
    void keyPressEvent(QKeyEvent* e) override {
        const bool shift = e->modifiers() & Qt::ShiftModifier;
        const bool control = e->modifiers() & Qt::ControlModifier;
        if (control && e->key() == Qt::Key_Z) return SendKey({shift ? DesignKey::Redo : DesignKey::Undo, shift, {}});
        if (control && e->key() == Qt::Key_S) return SendKey({DesignKey::Save, shift, {}});
        switch (e->key()) {
            case Qt::Key_Left: return SendKey({DesignKey::Left, shift, {}});
            case Qt::Key_Right: return SendKey({DesignKey::Right, shift, {}});
            case Qt::Key_Up: return SendKey({DesignKey::Up, shift, {}});
            case Qt::Key_Down: return SendKey({DesignKey::Down, shift, {}});
            case Qt::Key_F2: return SendKey({DesignKey::F2, shift, {}});
            case Qt::Key_Insert: return SendKey({DesignKey::Insert, shift, {}});
            case Qt::Key_Return:
            case Qt::Key_Enter: return SendKey({DesignKey::Enter, shift, {}});
            case Qt::Key_Escape: return SendKey({DesignKey::Escape, shift, {}});
            case Qt::Key_Backspace: return SendKey({DesignKey::Backspace, shift, {}});
            default: break;
        }
        if (!control && !e->text().isEmpty() && e->text().at(0).isPrint())
            return SendKey({DesignKey::Text, shift, e->text().toStdString()});
        QWidget::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        if (!client_) return;
        const DesignPicture picture = client_->Picture();
        QPainter painter(this);
        const QColor mark(0, 120, 215);
        if (picture.outline) {
            painter.setPen(QPen(mark, 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(ToQRect(*picture.outline).adjusted(0, 0, -1, -1));
            painter.setPen(QPen(mark, 1));
            painter.setBrush(Qt::white);
            for (const auto& [number, handle] : picture.handles) painter.drawRect(ToQRect(handle).adjusted(0, 0, -1, -1));
        }
        if (picture.editing && picture.outline) {
            const QRect box = ToQRect(*picture.outline).adjusted(0, 0, -1, -1);
            painter.setPen(QPen(mark, 1));
            painter.setBrush(Qt::white);
            painter.drawRect(box);
            painter.setPen(Qt::black);
            painter.drawText(box.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             ToQString(*picture.editing) + QChar('|'));
        }
    }

private:
    void Send(DesignPointer action, QMouseEvent* e) {
        if (e->button() != Qt::LeftButton && !(e->buttons() & Qt::LeftButton)) return;
        setFocus(Qt::MouseFocusReason);
        const QPoint at = e->position().toPoint();
        SendPointer(DesignPointerEvent{action, at.x(), at.y()});
    }
    // The client may rebuild the window, and this layer with it: it is called from the event
    // loop after this handler has returned, in the order of the events, and repaints the layer
    // of the window it then shows.
    void SendKey(const DesignKeyEvent& event) {
        if (DesignLayerClient* client = client_)
            QMetaObject::invokeMethod(qApp, [client, event] { client->Key(event); }, Qt::QueuedConnection);
    }
    void SendPointer(const DesignPointerEvent& event) {
        if (DesignLayerClient* client = client_)
            QMetaObject::invokeMethod(qApp, [client, event] { client->Pointer(event); }, Qt::QueuedConnection);
    }

    TForm& model_;
    DesignLayerClient* client_;
    QPointer<DesignStatusStrip> strip_;
    QString status_;
    std::string selected_;
};

}  // namespace

std::string DesignSelectionOf(const QWidget* form) {
    const auto* overlay =
        form ? form->findChild<const DesignOverlay*>(QStringLiteral("designLayer"), Qt::FindDirectChildrenOnly) : nullptr;
    return overlay ? overlay->Selected() : std::string();
}

void ShowDesignOverlay(TForm& form, DesignLayerClient* client) {
    QWidget* widget = WidgetFor(form);
    if (!widget) return;
    auto* overlay = widget->findChild<DesignOverlay*>(QStringLiteral("designLayer"), Qt::FindDirectChildrenOnly);
    if (!client) {
        delete overlay;
        return;
    }
    if (!overlay) {
        overlay = new DesignOverlay(widget, form, client);
        overlay->show();
        overlay->setFocus(Qt::OtherFocusReason);
    }
    overlay->SetClient(client);
    overlay->Fit();
}

}  // namespace qvlc::platform::qt
