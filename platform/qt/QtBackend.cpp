#include "platform/qt/QtBackend.h"

#include <QApplication>
#include <QBitmap>
#include <QBuffer>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <future>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

namespace platform::qt {

namespace {

// ---- fontconfig ----

// Fontconfig's set-up (its configuration files and font caches) is the largest single cost before
// the first window, so it runs on a worker while Qt connects to the display and the script loads.
// FcInit is safe to call from several threads (the first finished configuration wins), so waiting
// for the worker before our first font use only keeps the work from being done twice.
std::future<int> fontConfigLoad;  // the worker's FcInit, until the first font use

void StartFontConfigLoad() {
    using FcInitFunction = int (*)();
    if (fontConfigLoad.valid()) return;
    // Fontconfig is there when Qt's font database uses it; otherwise there is nothing to start.
    const auto init = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init) return;
    try {
        fontConfigLoad = std::async(std::launch::async, init);
    } catch (const std::system_error&) {
        // No thread to spare: Qt's font database initialises fontconfig itself.
    }
}

void AwaitFontConfig() {
    if (fontConfigLoad.valid()) fontConfigLoad.wait();
}

// ---- texts, colours, fonts ----

QString ToQString(const std::string& text) {
    // Texts are 8-bit; valid UTF-8 is shown as such, anything else byte by byte.
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (s.contains(QChar::ReplacementCharacter)) s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return s;
}

// Carriage returns in captions, hints and message boxes are line breaks.
QString ToDisplayText(const std::string& text) {
    QString s = ToQString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}

// Tool tips take rich text; ours are plain, with their line breaks kept.
QString ToToolTip(const std::string& hint) {
    if (hint.empty()) return {};
    QString html = ToDisplayText(hint).toHtmlEscaped();
    html.replace(QChar('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p style='white-space:pre'>") + html + QStringLiteral("</p>");
}

QColor ToQColor(TColor color) {
    const uint32_t rgb = ColorToRGB(color);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Font sizes are points at 96 pixels per inch, whatever the screen reports.
QFont ToQFont(const TFont& font) {
    QFont f(ToQString(font.name));
    const int points = font.size > 0 ? font.size : 8;
    f.setPixelSize(std::max(1, (points * 96 + 36) / 72));
    return f;
}

// One character of a caption as drawn: "&" marks the next character, "&&" is one "&".
struct ShownLine {
    QString text;
    int underlined = -1;  // index of the accelerator character, -1 for none
};

std::vector<ShownLine> CaptionLines(const std::string& caption) {
    const QString text = ToDisplayText(caption);
    std::vector<ShownLine> lines(1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == QChar('\n')) {
            lines.emplace_back();
            continue;
        }
        if (c == QChar('&')) {
            if (i + 1 >= text.size()) continue;
            c = text[++i];
            if (c == QChar('\n')) {
                lines.emplace_back();
                continue;
            }
            if (c != QChar('&')) lines.back().underlined = static_cast<int>(lines.back().text.size());
        }
        lines.back().text += c;
    }
    return lines;
}

// Length of the line break at a position of a text: 2 for CR LF, 1 for a lone CR or LF, 0 for none.
size_t BreakLength(const std::string& text, size_t i) {
    if (text[i] == '\n') return 1;
    if (text[i] != '\r') return 0;
    return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

// Whether ToQString reads the text as UTF-8 (else byte by byte).
bool ReadsAsUtf8(const std::string& text) {
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8() &&
           text.find("\xEF\xBF\xBD") == std::string::npos;
}

// Measures a caption as CaptionLines splits it, without building its lines or a copy of it.
// Line breaks and "&" are single bytes in both readings, so the bytes are walked; a long line
// is measured in pieces cut between characters, and no further once it is wider than any
// widget can be.
void MeasureCaption(const QFontMetrics& metrics, const std::string& caption, int& width, int& height) {
    constexpr size_t kPiece = 65536;
    const bool utf8 = ReadsAsUtf8(caption);
    long long widest = 0, lines = 1, lineWidth = 0;
    std::string piece;
    const auto measurePiece = [&] {
        if (!piece.empty() && lineWidth <= QWIDGETSIZE_MAX) {
            const auto size = static_cast<qsizetype>(piece.size());
            lineWidth += metrics.horizontalAdvance(utf8 ? QString::fromUtf8(piece.data(), size)
                                                        : QString::fromLatin1(piece.data(), size));
        }
        piece.clear();
    };
    const auto endLine = [&] {
        measurePiece();
        widest = std::max(widest, lineWidth);
        lineWidth = 0;
        ++lines;
    };
    const auto startsCharacter = [&](size_t i) { return !utf8 || (static_cast<unsigned char>(caption[i]) & 0xC0) != 0x80; };
    for (size_t i = 0; i < caption.size();) {
        size_t brk = BreakLength(caption, i);
        if (brk == 0 && caption[i] == '&') {
            if (i + 1 >= caption.size()) break;
            brk = BreakLength(caption, ++i);
        }
        if (brk > 0) {
            endLine();
            i += brk;
            continue;
        }
        if (lineWidth <= QWIDGETSIZE_MAX) {
            if (piece.size() >= kPiece && startsCharacter(i)) measurePiece();
            piece += caption[i];
        }
        ++i;
    }
    measurePiece();
    widest = std::max(widest, lineWidth);
    width = static_cast<int>(std::min<long long>(widest, QWIDGETSIZE_MAX));
    height = static_cast<int>(std::min<long long>(lines * metrics.height(), QWIDGETSIZE_MAX));
}

// Errors raised inside event handlers are shown, and the program goes on.
template <class F> void SafeCall(F&& handler) {
    try {
        handler();
    } catch (const Exception& e) {
        Application().HandleException(e);
    } catch (const std::exception& e) {
        ShowMessage(e.what());
    }
}

// ---- the icon ----

// The first image of a wanted size, else the widest (the first of the widest).
template <class Images, class SizeOf> size_t ChooseIconImage(const Images& images, QSize wanted, SizeOf sizeOf) {
    size_t best = images.size();
    for (size_t i = 0; i < images.size(); ++i) {
        const QSize size = sizeOf(images[i]);
        if (size.isEmpty()) continue;
        if (size == wanted) return i;
        if (best == images.size() || size.width() > sizeOf(images[best]).width()) best = i;
    }
    return best;
}

// Icons of 32-bit bitmaps are decoded here; others go through Qt's image reader, which loads
// the image format plugins first.
QImage ReadIconWithQt(const std::string& data, QSize wanted) {
    QByteArray bytes(data.data(), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    std::vector<QImage> images;
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        images.push_back(reader.read());
        if (images.back().size() == wanted) break;
    }
    const size_t best = ChooseIconImage(images, wanted, [](const QImage& image) { return image.size(); });
    return best < images.size() ? images[best] : QImage();
}

QPixmap IconPixmap(const std::string& data, QSize wanted) {
    static std::string cachedData;
    static QPixmap cached;
    if (data.empty()) return {};
    if (data == cachedData && !cached.isNull()) return cached;
    cachedData = data;
    cached = QPixmap::fromImage(IconImage(data, wanted));
    return cached;
}

// ---- peers ----

class QtPeer : public ControlPeer {
public:
    virtual QWidget* Widget() const = 0;
};

QWidget* PeerWidget(const TControl& control) {
    const auto* peer = dynamic_cast<const QtPeer*>(control.Peer());
    return peer ? peer->Widget() : nullptr;
}

// Forwards pointer events of a widget to its control's handlers.
template <class Base> class ModelWidget : public Base {
public:
    ModelWidget(TControl& control, QWidget* parent) : Base(parent), control_(control) {}

protected:
    void enterEvent(QEnterEvent* e) override {
        Base::enterEvent(e);
        if (control_.OnMouseEnter) SafeCall(control_.OnMouseEnter);
    }
    void leaveEvent(QEvent* e) override {
        Base::leaveEvent(e);
        if (control_.OnMouseLeave) SafeCall(control_.OnMouseLeave);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        Base::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton && this->rect().contains(e->position().toPoint()) && control_.OnClick)
            SafeCall(control_.OnClick);
    }
    TControl& control_;
};

class LabelWidget : public ModelWidget<QWidget> {
public:
    LabelWidget(TLabel& label, QWidget* parent) : ModelWidget(label, parent), label_(label) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (!label_.Transparent()) painter.fillRect(rect(), ToQColor(label_.Color()));
        const QFont font = ToQFont(label_.Font());
        QFont underlined = font;
        underlined.setUnderline(true);
        const QFontMetrics metrics(font);
        painter.setPen(ToQColor(label_.Font().color));
        int y = metrics.ascent();
        for (ShownLine& line : CaptionLines(label_.Caption())) {
            if (y - metrics.ascent() > height()) break;
            // Only what fits in the label is laid out, however long the line.
            line.text.truncate(FittingLength(metrics, line.text, width()));
            DrawLine(painter, line, y, font, underlined, metrics);
            y += metrics.height();
        }
    }

private:
    // How many characters of a line reach no further than a width (and one piece more).
    static qsizetype FittingLength(const QFontMetrics& metrics, const QString& text, int limit) {
        constexpr qsizetype kPiece = 4096;
        long long x = 0;
        qsizetype at = 0;
        while (at < text.size() && x <= limit) {
            qsizetype length = std::min(kPiece, text.size() - at);
            if (at + length < text.size() && text[at + length - 1].isHighSurrogate()) ++length;
            x += metrics.horizontalAdvance(text.mid(at, length));
            at += length;
        }
        return at;
    }

    static void DrawLine(QPainter& painter, const ShownLine& line, int y, const QFont& font, const QFont& underlined,
                         const QFontMetrics& metrics) {
        painter.setFont(font);
        if (line.underlined < 0) {
            painter.drawText(QPoint(0, y), line.text);
            return;
        }
        const QString before = line.text.left(line.underlined);
        const QString mark = line.text.mid(line.underlined, 1);
        painter.drawText(QPoint(0, y), before);
        int x = metrics.horizontalAdvance(before);
        painter.setFont(underlined);
        painter.drawText(QPoint(x, y), mark);
        x += metrics.horizontalAdvance(mark);
        painter.setFont(font);
        painter.drawText(QPoint(x, y), line.text.mid(line.underlined + 1));
    }
    TLabel& label_;
};

class PanelWidget : public ModelWidget<QWidget> {
public:
    PanelWidget(TPanel& panel, QWidget* parent) : ModelWidget(panel, parent), panel_(panel) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(panel_.Color()));
        QRect r = rect().adjusted(0, 0, -1, -1);
        if (panel_.BorderStyle() == TBorderStyle::bsSingle) {
            painter.setPen(panel_.Ctl3D() ? QColor(128, 128, 128) : Qt::black);
            painter.drawRect(r);
            r.adjust(1, 1, -1, -1);
        }
        if (panel_.BevelOuter() == TBevelCut::bvRaised || panel_.BevelOuter() == TBevelCut::bvLowered) {
            const bool raised = panel_.BevelOuter() == TBevelCut::bvRaised;
            painter.setPen(raised ? Qt::white : QColor(128, 128, 128));
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(raised ? QColor(128, 128, 128) : Qt::white);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
    }

private:
    TPanel& panel_;
};

class ImageWidget : public ModelWidget<QWidget> {
public:
    ImageWidget(TImage& image, QWidget* parent) : ModelWidget(image, parent), image_(image) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const QPixmap pixmap = IconPixmap(image_.Picture().Data(), QSize(32, 32));
        if (pixmap.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (image_.Stretch()) painter.drawPixmap(rect(), pixmap);
        else painter.drawPixmap(0, 0, pixmap);
    }

private:
    TImage& image_;
};

using MemoWidget = ModelWidget<QPlainTextEdit>;

class FormWidget;
TForm* runningForm = nullptr;  // the form whose closing ends the message loop

class FormWidget : public ModelWidget<QWidget> {
public:
    explicit FormWidget(TForm& form) : ModelWidget(form, nullptr), form_(form) {}
    void UpdateColorKey();

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        SafeCall([this] { form_.Resized(width() + form_.FrameWidth(), height() + form_.FrameHeight()); });
        ScheduleColorKey();
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        ReportPosition();
    }
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        ReportPosition();
        ScheduleColorKey();
    }
    void closeEvent(QCloseEvent* e) override {
        SafeCall([this] { form_.Close(); });
        QWidget::closeEvent(e);
        if (runningForm == &form_) QCoreApplication::exit(0);
    }

private:
    // The frame can arrive after the move (a window manager decorates later), so look again once.
    void ReportPosition() {
        form_.Moved(frameGeometry().x(), frameGeometry().y());
        QTimer::singleShot(0, this, [this] { form_.Moved(frameGeometry().x(), frameGeometry().y()); });
    }
    void ScheduleColorKey() {
        if (form_.TransparentColor()) QTimer::singleShot(0, this, [this] { UpdateColorKey(); });
    }
    TForm& form_;
};

// Colour keying: the pixels of the key colour are cut out of the window's shape.
// NOTE: a shaped window is the closest we get on an X server without a compositor.
void FormWidget::UpdateColorKey() {
    if (!form_.TransparentColor()) {
        clearMask();
        return;
    }
    if (!isVisible()) return;
    const QImage image = grab().toImage();
    const QRgb key = ToQColor(form_.TransparentColorValue()).rgb();
    setMask(QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskOutColor)));
}

// Children of windowed controls: graphic ones (drawn on the parent) below, windowed ones above,
// each group in the model's back-to-front order.
void Restack(const TWinControl& parent, std::vector<const TControl*>& lastOrder) {
    std::vector<const TControl*> order;
    order.reserve(parent.Controls().size());
    for (const TControl* c : parent.Controls())
        if (!c->IsWindowed()) order.push_back(c);
    for (const TControl* c : parent.Controls())
        if (c->IsWindowed()) order.push_back(c);
    if (order == lastOrder) return;
    for (const TControl* c : order)
        if (QWidget* w = PeerWidget(*c)) w->raise();
    lastOrder = std::move(order);
}

void SyncGeometry(QWidget& widget, const TControl& control) {
    const int offset = control.Parent() ? control.Parent()->ClientOffset() : 0;
    const QRect r(control.Left() + offset, control.Top() + offset, control.Width(), control.Height());
    if (widget.geometry() != r) widget.setGeometry(r);
}

void SyncHint(QWidget& widget, const TControl& control) {
    const QString tip = control.ShowHint() ? ToToolTip(control.Hint()) : QString();
    if (widget.toolTip() != tip) widget.setToolTip(tip);
    widget.setToolTipDuration(Application().HintHidePause());
}

// The parts of a control that every peer mirrors.
void SyncCommon(QWidget& widget, const TControl& control) {
    SyncGeometry(widget, control);
    SyncHint(widget, control);
    if (widget.isVisibleTo(widget.parentWidget()) != control.Visible()) widget.setVisible(control.Visible());
}

template <class W, class C> class WidgetPeer : public QtPeer {
public:
    WidgetPeer(C& control, W* widget) : control_(control), widget_(widget) {}
    ~WidgetPeer() override { delete widget_.data(); }
    QWidget* Widget() const override { return widget_.data(); }

protected:
    C& control_;
    QPointer<W> widget_;
};

// A control drawn by its widget's paint event: labels and images.
template <class W, class C>
class PaintedPeer : public WidgetPeer<W, C> {
public:
    using WidgetPeer<W, C>::WidgetPeer;
    void Sync() override {
        if (!this->widget_) return;
        SyncCommon(*this->widget_, this->control_);
        this->widget_->update();
    }
};
using LabelPeer = PaintedPeer<LabelWidget, TLabel>;
using ImagePeer = PaintedPeer<ImageWidget, TImage>;

class PanelPeer : public WidgetPeer<PanelWidget, TPanel> {
public:
    using WidgetPeer::WidgetPeer;
    void Sync() override {
        if (!widget_) return;
        SyncCommon(*widget_, control_);
        Restack(control_, stacked_);
        // A border takes room, so the children move with it.
        for (const TControl* child : control_.Controls())
            if (QWidget* w = PeerWidget(*child)) SyncGeometry(*w, *child);
        widget_->update();
    }

private:
    std::vector<const TControl*> stacked_;
};

class MemoPeer;
// While a form is first shown, memos take their text once its window is mapped: filling a
// document line by line costs as much as the rest of the form, and nothing is painted before
// the event loop runs, so the first frame shows the same text.
bool holdMemoText = false;              // set while ShowForm realises and maps a form
std::vector<MemoPeer*> memosToFill;     // memos whose text waits for the map

class MemoPeer : public WidgetPeer<MemoWidget, TMemo> {
public:
    using WidgetPeer::WidgetPeer;
    ~MemoPeer() override { std::erase(memosToFill, this); }
    void Sync() override {
        if (!widget_) return;
        SyncCommon(*widget_, control_);
        widget_->setFont(ToQFont(control_.Font()));
        QPalette pal = widget_->palette();
        pal.setColor(QPalette::Base, ToQColor(control_.Color()));
        pal.setColor(QPalette::Text, ToQColor(control_.Font().color));
        widget_->setPalette(pal);
        widget_->setLineWrapMode(control_.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // Only a change of the model's lines replaces what the user typed.
        if (control_.Revision() == shownRevision_) return;
        if (!holdMemoText) {
            FillText();
        } else if (std::find(memosToFill.begin(), memosToFill.end(), this) == memosToFill.end()) {
            memosToFill.push_back(this);
        }
    }
    // Shows the model's lines, unless they are shown already.
    void FillText() {
        if (!widget_ || control_.Revision() == shownRevision_) return;
        shownRevision_ = control_.Revision();
        widget_->setPlainText(ToQString(MemoText()));
    }

private:
    std::string MemoText() const {
        const auto& lines = control_.Lines();
        size_t length = 0;
        for (const auto& line : lines) length += line.size() + 1;
        std::string text;
        text.reserve(length);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i) text += '\n';
            text += lines[i];
        }
        return text;
    }
    unsigned long long shownRevision_ = ~0ULL;  // never a memo's revision, so the first sync fills the widget
};

class FormPeer;
std::unordered_set<FormPeer*> formPeers;  // every form with a window, for shutdown

class FormPeer : public WidgetPeer<FormWidget, TForm> {
public:
    FormPeer(TForm& form, FormWidget* widget) : WidgetPeer(form, widget) { formPeers.insert(this); }
    ~FormPeer() override { formPeers.erase(this); }
    void Sync() override {
        if (!widget_) return;
        FormWidget& w = *widget_;
        w.setWindowTitle(ToQString(control_.Caption()).replace(QChar('\r'), QChar(' ')));
        QPalette pal = w.palette();
        pal.setColor(QPalette::Window, ToQColor(control_.Color()));
        w.setPalette(pal);
        w.setAutoFillBackground(true);
        w.setFont(ToQFont(control_.Font()));
        SyncHint(w, control_);
        SyncFrame(w);
        SyncPosition(w);
        w.setWindowOpacity(control_.AlphaBlend() ? control_.AlphaBlendValue() / 255.0 : 1.0);
        Restack(control_, stacked_);
        if (control_.TransparentColor() || colorKeyed_) w.UpdateColorKey();
        colorKeyed_ = control_.TransparentColor();
        if (control_.Closed() && w.isVisible()) w.close();
    }

private:
    void SyncFrame(FormWidget& w) {
        const TFormBorderStyle style = control_.BorderStyle();
        if (!frameSet_ || style != frameStyle_) {
            const bool visible = w.isVisible();
            w.setWindowFlags(FlagsFor(style));
            if (visible) w.show();
            frameStyle_ = style;
            frameSet_ = true;
        }
        const QSize client(control_.ClientWidth(), control_.ClientHeight());
        if (IsFixed(style)) {
            w.setFixedSize(client);
        } else {
            w.setMinimumSize(0, 0);
            w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            if (w.size() != client) w.resize(client);
        }
    }
    // The model's Left and Top are the outer position; Qt moves windows by their frame too.
    void SyncPosition(FormWidget& w) {
        const QPoint wanted(control_.Left(), control_.Top());
        if (wanted == placed_) return;
        placed_ = wanted;
        if (w.frameGeometry().topLeft() != wanted) w.move(wanted);
    }
    static bool IsFixed(TFormBorderStyle s) {
        return s == TFormBorderStyle::bsSingle || s == TFormBorderStyle::bsDialog ||
               s == TFormBorderStyle::bsToolWindow;
    }
    static Qt::WindowFlags FlagsFor(TFormBorderStyle s) {
        const Qt::WindowFlags titled = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        switch (s) {
            case TFormBorderStyle::bsNone: return Qt::Window | Qt::FramelessWindowHint;
            case TFormBorderStyle::bsSingle: return Qt::Window | titled | Qt::WindowMinMaxButtonsHint;
            case TFormBorderStyle::bsDialog: return Qt::Dialog | titled;
            case TFormBorderStyle::bsToolWindow:
            case TFormBorderStyle::bsSizeToolWin: return Qt::Tool | titled;
            default: return Qt::Window;
        }
    }
    std::vector<const TControl*> stacked_;
    TFormBorderStyle frameStyle_ = TFormBorderStyle::bsSizeable;
    bool frameSet_ = false;
    bool colorKeyed_ = false;
    QPoint placed_{INT_MIN, INT_MIN};
};

// Makes the widget and peer of one control below a parent widget; children follow.
void MakePeer(TControl& control, QWidget* parentWidget) {
    std::unique_ptr<QtPeer> peer;
    if (auto* label = dynamic_cast<TLabel*>(&control)) {
        peer = std::make_unique<LabelPeer>(*label, new LabelWidget(*label, parentWidget));
    } else if (auto* image = dynamic_cast<TImage*>(&control)) {
        peer = std::make_unique<ImagePeer>(*image, new ImageWidget(*image, parentWidget));
    } else if (auto* memo = dynamic_cast<TMemo*>(&control)) {
        peer = std::make_unique<MemoPeer>(*memo, new MemoWidget(*memo, parentWidget));
    } else if (auto* panel = dynamic_cast<TPanel*>(&control)) {
        peer = std::make_unique<PanelPeer>(*panel, new PanelWidget(*panel, parentWidget));
    } else {
        return;
    }
    QWidget* widget = peer->Widget();
    control.SetPeer(std::move(peer));
    if (auto* win = dynamic_cast<TWinControl*>(&control))
        for (TControl* child : win->Controls()) MakePeer(*child, widget);
    control.Peer()->Sync();
}

class QtBackend : public Backend {
public:
    void ShowMessage(const std::string& caption, const std::string& text) override {
        AwaitFontConfig();
        QMessageBox box(QMessageBox::NoIcon, ToQString(caption), ToDisplayText(text), QMessageBox::Ok);
        box.exec();
    }
    void ShowErrorBox(const std::string& title, const std::string& text) override {
        AwaitFontConfig();
        QMessageBox box(QMessageBox::Critical, ToQString(title), ToDisplayText(text), QMessageBox::Ok);
        box.exec();
    }
    void MeasureText(const TFont& font, const std::string& text, int& width, int& height) override {
        if (!(font == measuredFont_) || !metrics_) {
            AwaitFontConfig();
            metrics_ = std::make_unique<QFontMetrics>(ToQFont(font));
            measuredFont_ = font;
        }
        MeasureCaption(*metrics_, text, width, height);
    }
    void PopupMenu(TPopupMenu& menu, int x, int y) override {
        AwaitFontConfig();
        QMenu qmenu;
        AddItems(qmenu, menu.Items());
        qmenu.exec(QPoint(x, y));
    }
    int RunMessageLoop(TForm& form) override {
        runningForm = &form;
        form.Show();
        const int rc = QApplication::exec();
        runningForm = nullptr;
        return rc;
    }
    void RealizeControl(TControl& control) override {
        TWinControl* parent = control.Parent();
        QWidget* parentWidget = parent ? PeerWidget(*parent) : nullptr;
        if (!parentWidget) return;
        AwaitFontConfig();
        MakePeer(control, parentWidget);
        if (parent->Peer()) parent->Peer()->Sync();
    }
    void ShowForm(TForm& form) override {
        holdMemoText = true;
        try {
            RealizeForm(form);
            ApplyHintSettings();
            if (QWidget* w = PeerWidget(form)) w->show();
        } catch (...) {
            FillHeldMemos();
            throw;
        }
        FillHeldMemos();
    }
    void DesktopSize(int& width, int& height) override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect r = screen ? screen->virtualGeometry() : QRect();
        width = r.width();
        height = r.height();
    }
    bool PointerOver(const TControl& control) override {
        QWidget* w = PeerWidget(control);
        return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(QCursor::pos()));
    }

private:
    static void FillHeldMemos() {
        holdMemoText = false;
        const std::vector<MemoPeer*> memos = std::exchange(memosToFill, {});
        for (MemoPeer* memo : memos) memo->FillText();
    }
    static void ApplyHintSettings() {
        QPalette pal = QToolTip::palette();
        pal.setColor(QPalette::ToolTipBase, ToQColor(Application().HintColor()));
        pal.setColor(QPalette::ToolTipText, Qt::black);
        QToolTip::setPalette(pal);
    }
    static void AddItems(QMenu& qmenu, const std::vector<TMenuItem*>& items) {
        for (TMenuItem* item : items) {
            if (!item->Items().empty()) {
                AddItems(*qmenu.addMenu(ToQString(item->Caption())), item->Items());
                continue;
            }
            QAction* action = qmenu.addAction(ToQString(item->Caption()));
            QObject::connect(action, &QAction::triggered, [item] { SafeCall([item] { item->Click(); }); });
        }
    }
    TFont measuredFont_;
    std::unique_ptr<QFontMetrics> metrics_;  // of the font measured last
};

QApplication* application = nullptr;  // created once; ShutdownQtBackend ends it before exit
QtBackend* backend = nullptr;

}  // namespace

void InitQtBackend(int& argc, char** argv, bool offscreen) {
    if (!application) {
        StartFontConfigLoad();
        if (offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
        application = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        backend = new QtBackend;
    }
    SetBackend(backend);
}

void ShutdownQtBackend() {
    AwaitFontConfig();
    SetBackend(nullptr);
    // Windows go before the application; their peers stay with the model, empty.
    const std::vector<FormPeer*> peers(formPeers.begin(), formPeers.end());
    for (FormPeer* peer : peers) delete peer->Widget();
    delete backend;
    backend = nullptr;
    delete application;
    application = nullptr;
}

QWidget* WidgetFor(const TControl& control) { return PeerWidget(control); }

QImage IconImage(const std::string& data, QSize wanted) {
    std::vector<platform::IconImage> images;
    if (!DecodeIconImages(data, images)) return ReadIconWithQt(data, wanted);
    const size_t best = ChooseIconImage(images, wanted, [](const platform::IconImage& image) {
        return QSize(image.width, image.height);
    });
    const platform::IconImage& chosen = images[best];
    QImage image(chosen.width, chosen.height, QImage::Format_ARGB32);
    for (int y = 0; y < chosen.height; ++y)
        std::copy_n(chosen.pixels.begin() + static_cast<ptrdiff_t>(y) * chosen.width, chosen.width,
                    reinterpret_cast<QRgb*>(image.scanLine(y)));
    // Qt's reader gives 32-bit icon images premultiplied; the pixmap and its drawing stay the same.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void RealizeForm(TForm& form) {
    if (PeerWidget(form)) return;
    AwaitFontConfig();
    auto* widget = new FormWidget(form);
    form.SetPeer(std::make_unique<FormPeer>(form, widget));
    for (TControl* child : form.Controls()) MakePeer(*child, widget);
    form.Peer()->Sync();
}

}  // namespace platform::qt
