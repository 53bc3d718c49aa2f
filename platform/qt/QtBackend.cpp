#include "platform/qt/QtBackend.h"
#include "platform/qt/QtDesignOverlay.h"

#include <fontconfig/fontconfig.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QBitmap>
#include <QBuffer>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileSystemWatcher>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Caption.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Errors.h"
#include "platform/MemoHold.h"
#include "platform/WindowLayout.h"
#include "platform/NativeBackend.h"
#include "platform/Peers.h"
#include "platform/Unicode.h"
#include "platform/WindowlessSurface.h"
#include "platform/qt/QtAccessible.h"

namespace qvlc::platform::qt {

// ---- texts ----

QString ToQString(std::string_view bytes) {
    const std::u16string text = ScriptBytesToUtf16(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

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

// Qt titles a window whose title is empty with the application's name; an empty caption is
// written to the X server directly once the window exists (other window systems keep Qt's).
void KeepEmptyTitle(QWidget& window) {
    if (!window.windowTitle().isEmpty() || !window.testAttribute(Qt::WA_WState_Created)) return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto utf8 = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 11, "UTF8_STRING"), nullptr);
    const auto netName = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 12, "_NET_WM_NAME"), nullptr);
    if (utf8 && netName) xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netName->atom, utf8->atom, 8, 0, "");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    std::free(utf8);
    std::free(netName);
    xcb_flush(connection);
}

// Resizes a shown top-level window without moving it. Qt asks the X server for a place too, which
// a window manager reads as the frame's place and so moves the window by its frame.
void ResizeKeepingPlace(QWidget& window, QSize size) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window.testAttribute(Qt::WA_WState_Created)) {
        window.resize(size);
        return;
    }
    const uint32_t values[] = {static_cast<uint32_t>(size.width()), static_cast<uint32_t>(size.height())};
    xcb_configure_window(x11->connection(), static_cast<xcb_window_t>(window.winId()),
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(x11->connection());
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

// Whether the control's text is in the key colour of the colour-keyed form it stands on. Such
// text is drawn without smoothed edges: a pixel blended with the face is no longer the key colour,
// so the text would stay as an outline instead of showing what lies behind the window.
bool InKeyColor(const TControl& control) {
    const TControl* top = &control;
    while (top->Parent()) top = top->Parent();
    const auto* form = dynamic_cast<const TForm*>(top);
    return form && form->TransparentColor() &&
           ColorToRGB(form->TransparentColorValue()) == ColorToRGB(control.Font().color);
}

QFont ShownFont(const TControl& control) {
    QFont f = ToQFont(control.Font());
    if (InKeyColor(control)) f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// One line of a caption as drawn, with the index of its accelerator character (-1 for none).
struct ShownLine {
    QString text;
    int underlined = -1;
};

std::vector<ShownLine> CaptionLines(const std::string& caption) {
    const std::u16string text = ScriptBytesToUtf16(caption);
    std::vector<ShownLine> lines;
    for (const CaptionLine<char16_t>& line : platform::CaptionLines(std::u16string_view(text))) {
        lines.push_back({QString::fromUtf16(line.text.data(), static_cast<qsizetype>(line.text.size())),
                         line.accelerator == std::u16string::npos ? -1 : static_cast<int>(line.accelerator)});
    }
    return lines;
}

// Measures a caption as CaptionLines splits it, without building its lines or a copy of it.
// Line breaks and "&" are single bytes in every reading, so the bytes are read; a long line
// is measured in pieces, and no further once it is wider than any widget can be. A piece is cut
// only where no UTF-8 sequence can go on (before a byte that continues none, or after three
// continuation bytes), so each piece reads as it does inside the whole text.
void MeasureCaption(const QFontMetrics& metrics, const std::string& caption, int& width, int& height) {
    constexpr size_t kPiece = 65536;
    long long widest = 0, lines = 1, lineWidth = 0;
    std::string piece;
    const auto measurePiece = [&] {
        if (!piece.empty() && lineWidth <= QWIDGETSIZE_MAX) lineWidth += metrics.horizontalAdvance(ToQString(piece));
        piece.clear();
    };
    const auto endLine = [&] {
        measurePiece();
        widest = std::max(widest, lineWidth);
        lineWidth = 0;
        ++lines;
    };
    const auto mayCutBefore = [&](char next) {
        if (!IsContinuation(static_cast<unsigned char>(next))) return true;
        const size_t n = piece.size();
        return n >= 3 && std::all_of(piece.end() - 3, piece.end(), [](char c) { return IsContinuation(static_cast<unsigned char>(c)); });
    };
    ReadCaption(
        std::string_view(caption),
        [&](char c, bool) {
            if (lineWidth > QWIDGETSIZE_MAX) return;
            if (piece.size() >= kPiece && mayCutBefore(c)) measurePiece();
            piece += c;
        },
        [&](std::string_view) { endLine(); });
    measurePiece();
    widest = std::max(widest, lineWidth);
    width = static_cast<int>(std::min<long long>(widest, QWIDGETSIZE_MAX));
    height = static_cast<int>(std::min<long long>(lines * metrics.height(), QWIDGETSIZE_MAX));
}

// ---- the icon ----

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
    const size_t best = ChooseIconImage(images, wanted.width(), wanted.height(),
                                        [](const QImage& image) { return IconSize{image.width(), image.height()}; });
    return best < images.size() ? images[best] : QImage();
}

// ---- message boxes ----

// Room a window manager's frame may take around a box, which the box leaves free on screen.
constexpr int kFrameReserveWidth = 16;
constexpr int kFrameReserveHeight = 48;

// The text of a box, as it is (never rich text): a line wider than the wrap width is broken at
// its word boundaries, and inside a word only where the word alone is wider than the width. A
// label's own word wrap never breaks a word, so a long one would widen the box past its width.
class BoxText : public QLabel {
public:
    BoxText(const QString& text, int wrapWidth) : wrapWidth_(std::max(1, wrapWidth)) {
        setTextFormat(Qt::PlainText);
        setText(text);
        setObjectName(QStringLiteral("text"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override {
        const int width = std::min(NaturalWidth(), wrapWidth_);
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {std::min(NaturalWidth(), wrapWidth_), fontMetrics().height()}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        LayOut(width);
        return height_;
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        LayOut(width());
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        for (const auto& paragraph : paragraphs_) {
            const QRectF box = paragraph->boundingRect();
            if (box.bottom() < e->rect().top() || box.top() > e->rect().bottom()) continue;
            paragraph->draw(&painter, QPointF());
        }
    }
    void changeEvent(QEvent* e) override {
        QLabel::changeEvent(e);
        if (e->type() == QEvent::FontChange) laidOutWidth_ = -1;
    }

private:
    int NaturalWidth() const {
        if (naturalWidth_ < 0) {
            const QFontMetrics metrics = fontMetrics();
            naturalWidth_ = 0;
            for (const QString& line : text().split(QChar('\n')))
                naturalWidth_ = std::max(naturalWidth_, metrics.horizontalAdvance(line));
        }
        return naturalWidth_;
    }
    // Lays the paragraphs out in lines of a width, once per width.
    void LayOut(int width) const {
        width = std::max(1, width);
        if (width == laidOutWidth_) return;
        laidOutWidth_ = width;
        paragraphs_.clear();
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        const QFontMetrics metrics = fontMetrics();
        qreal y = 0;
        for (const QString& line : text().split(QChar('\n'))) {
            auto layout = std::make_unique<QTextLayout>(line, font());
            layout->setTextOption(option);
            layout->beginLayout();
            for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
                row.setLineWidth(width);
                row.setPosition(QPointF(0, y));
                y += metrics.height();
            }
            layout->endLayout();
            paragraphs_.push_back(std::move(layout));
        }
        height_ = static_cast<int>(std::ceil(y));
    }
    int wrapWidth_;
    mutable int naturalWidth_ = -1;  // the widest line unbroken
    mutable int laidOutWidth_ = -1;  // the width the paragraphs are laid out for
    mutable int height_ = 0;
    mutable std::vector<std::unique_ptr<QTextLayout>> paragraphs_;
};

// A modal box with a text shown as it is (never as rich text) and an OK button. Its lines wrap at
// about half the screen's width, and its text scrolls inside it when the box would not fit in
// the screen's available area.
void ShowBox(const std::string& caption, const std::string& text, bool errorIcon) {
    QDialog box;
    box.setWindowTitle(ToQString(caption));
    auto* layout = new QVBoxLayout(&box);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    if (errorIcon) {
        auto* iconLabel = new QLabel;
        const int extent = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        iconLabel->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &box).pixmap(extent));
        iconLabel->setAlignment(Qt::AlignTop);
        row->addWidget(iconLabel);
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* label = new BoxText(ToDisplayText(text), available.width() / 2);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(label);
    scroll->setWidgetResizable(true);
    row->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);

    // The text's own size, as far as the screen has room for the box around it.
    const QSize maxBox(std::max(1, available.width() - kFrameReserveWidth),
                       std::max(1, available.height() - kFrameReserveHeight));
    box.setMaximumSize(maxBox);
    const QSize chrome = box.sizeHint() - scroll->sizeHint();
    const QSize content = label->sizeHint();
    const int bar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize view(std::min(content.width(), maxBox.width() - chrome.width()),
               std::min(content.height(), maxBox.height() - chrome.height()));
    if (view.height() < content.height()) view.rwidth() = std::min(content.width() + bar, maxBox.width() - chrome.width());
    if (view.width() < content.width()) view.rheight() = std::min(content.height() + bar, maxBox.height() - chrome.height());
    scroll->setMinimumSize(view.expandedTo(QSize(1, 1)));
    box.adjustSize();
    box.winId();
    KeepEmptyTitle(box);
    box.exec();
}

// ---- widgets ----

// The application's icon as the image controls draw it.
using IconCache = platform::IconCache<QPixmap, QSize>;

QPixmap MakePixmap(const std::string& data, QSize wanted) { return QPixmap::fromImage(IconImage(data, wanted)); }

// What every widget of a control tells: the control it shows.
class ControlWidget {
public:
    virtual ~ControlWidget() = default;
    virtual TControl& Control() const = 0;
};

// Forwards pointer events of a widget to its control's handlers.
template <class Base> class ModelWidget : public Base, public ControlWidget {
public:
    ModelWidget(TControl& control, QWidget* parent) : Base(parent), control_(control) {}
    TControl& Control() const override { return control_; }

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

// How many characters of a line reach no further than a width (and one piece more).
qsizetype FittingLength(const QFontMetrics& metrics, const QString& text, int limit) {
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

void DrawCaptionLine(QPainter& painter, const ShownLine& line, int y, const QFont& font, const QFont& underlined,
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

// Draws a label's face and caption, the painter's origin at the label's top-left corner.
void PaintLabel(QPainter& painter, const TLabel& label, QSize size) {
    if (!label.Transparent()) painter.fillRect(QRect(QPoint(), size), ToQColor(label.Color()));
    const QFont font = ShownFont(label);
    QFont underlined = font;
    underlined.setUnderline(true);
    const QFontMetrics metrics(font);
    painter.setPen(ToQColor(label.Font().color));
    int y = metrics.ascent();
    for (ShownLine& line : CaptionLines(label.Caption())) {
        if (y - metrics.ascent() > size.height()) break;
        // Only what fits in the label is laid out, however long the line.
        line.text.truncate(FittingLength(metrics, line.text, size.width()));
        DrawCaptionLine(painter, line, y, font, underlined, metrics);
        y += metrics.height();
    }
}

class GraphicPeer;

QRect ToQRect(const SurfaceRect& r) { return {r.left, r.top, r.width, r.height}; }
SurfaceRect ToSurfaceRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// The widget of a windowed control that also shows its windowless children (see
// WindowlessSurface.h): it paints them on its own surface, below its child widgets, and passes
// on the pointer events and hints that are theirs.
class SurfaceWidget : public ModelWidget<QWidget>, public WindowlessSurface {
public:
    SurfaceWidget(TWinControl& control, QWidget* parent) : ModelWidget(control, parent), WindowlessSurface(control) {
        // Pointer moves without a pressed button tell which child the pointer entered or left.
        setMouseTracking(true);
    }

protected:
    // Paints the windowless children that meet the region to repaint, back to front.
    void PaintGraphicChildren(QPainter& painter, const QRegion& dirty) const;
    bool event(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void Repaint(const SurfaceRect& area) override { update(ToQRect(area)); }
};

class PanelWidget : public SurfaceWidget {
public:
    PanelWidget(TPanel& panel, QWidget* parent) : SurfaceWidget(panel, parent), panel_(panel) {}

protected:
    void paintEvent(QPaintEvent* e) override {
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
        PaintGraphicChildren(painter, e->region());
        // The keyboard's focus shows as a dotted frame inside the panel's edge, once the keyboard
        // is in use (a window that opens with the focus on the panel shows none yet).
        if (hasFocus() && focusMark_) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }
    void focusInEvent(QFocusEvent* e) override {
        const Qt::FocusReason reason = e->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            focusMark_ = true;
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            focusMark_ = false;
        SurfaceWidget::focusInEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!focusMark_) {
            focusMark_ = true;
            update();
        }
        const int key = e->key();
        const bool press = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Menu;
        if (!press || !panel_.OnPress || e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return SurfaceWidget::keyPressEvent(e);
        SafeCall(panel_.OnPress);
    }

private:
    TPanel& panel_;
    bool focusMark_ = false;  // the focus came from the keyboard, or a key was pressed since
};

class ImageWidget : public ModelWidget<QWidget> {
public:
    ImageWidget(TImage& image, QWidget* parent, IconCache& icons)
        : ModelWidget(image, parent), image_(image), icons_(icons) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const QPixmap& pixmap = icons_.Get(image_.Picture().Data(), QSize(32, 32), MakePixmap);
        if (pixmap.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (image_.Stretch()) painter.drawPixmap(rect(), pixmap);
        else painter.drawPixmap(0, 0, pixmap);
    }

private:
    TImage& image_;
    IconCache& icons_;
};

using MemoWidget = ModelWidget<QPlainTextEdit>;

// ---- the backend ----

class QtPeer;
class MemoPeer;

class QtBackend : public Backend, private PeerFactory {
public:
    explicit QtBackend(bool offscreen);
    ~QtBackend() override;

    void ShowMessage(const std::string& caption, const std::string& text) override {
        AwaitFontConfig();
        ShowBox(caption, text, /*errorIcon=*/false);
    }
    void ShowErrorBox(const std::string& title, const std::string& text) override {
        AwaitFontConfig();
        ShowBox(title, text, /*errorIcon=*/true);
    }
    SaveAnswer AskToSave(const std::string& caption, const std::string& text) override;
    void MeasureText(const TFont& font, const std::string& text, int& width, int& height) override;
    TMenuItem* PopupMenu(TPopupMenu& menu, int x, int y) override;
    int RunMessageLoop(TForm& form) override;
    void RealizeControl(TControl& control) override;
    void ShowForm(TForm& form) override;
    void DesktopSize(int& width, int& height) override;
    bool WorkArea(int& left, int& top, int& width, int& height) override;
    bool PointerOver(const TControl& control) override;
    bool FormActive(const TForm& form) override;
    void MainFormReplaced(TForm& form) override {
        if (runningForm_) runningForm_ = &form;
    }
    void WatchFiles(const std::vector<std::string>& paths, std::function<void()> changed) override;
    void CallFilesChanged();
    void ShowBanner(TForm& form, const std::string& text) override;
    void ShowDesignLayer(TForm& form, DesignLayerClient* client) override { ShowDesignOverlay(form, client); }
    void ShowFindings(TForm& form, const std::vector<std::string>& findings) override;
    void ActivateForm(TForm& form) override;

    void Post(std::function<void()> work) override {
        // A queued call to a functor runs on the thread of its context object: the application's.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    }

    // Makes the widgets of a form and its controls, without showing them.
    void RealizeForm(TForm& form);
    // Removes every peer from the model and deletes the windows, before the application goes.
    void DropPeers();
    // Waits for the fontconfig worker before the first use of fonts.
    void AwaitFontConfig() {
        if (fontConfig_.valid()) fontConfig_.wait();
    }

    TForm* RunningForm() const { return runningForm_; }
    IconCache& Icons() { return icons_; }
    void AddPeer(QtPeer* peer) { peers_.Add(peer); }
    void RemovePeer(QtPeer* peer) { peers_.Remove(peer); }
    // While a form is first shown, memos take their text once its window is mapped (MemoHold.h).
    MemoHold<MemoPeer>& MemoTexts() { return memoTexts_; }

private:
    std::unique_ptr<ControlPeer> PeerFor(TForm& form) override;
    std::unique_ptr<ControlPeer> PeerFor(TLabel& label) override;
    std::unique_ptr<ControlPeer> PeerFor(TMemo& memo) override;
    std::unique_ptr<ControlPeer> PeerFor(TPanel& panel) override;
    std::unique_ptr<ControlPeer> PeerFor(TImage& image) override;
    // Makes the widget and peer of one control below a parent widget; its children follow.
    void MakePeers(TControl& control, QWidget* parentWidget);
    void ApplyHintSettings();
    void ApplyWindowIcon();
    static std::future<FcBool> StartFontConfig();
    static std::string ProgramName();
    static std::unique_ptr<QApplication> MakeApplication(bool offscreen, int& argc, char** argv);

    // Fontconfig's set-up (its configuration files and font caches) is the largest single cost
    // before the first window. Qt calls it on first use of a font, on the main thread; started on
    // a worker here, it runs while Qt connects to the display and the script loads. FcInit may be
    // called from several threads (the first finished configuration wins), so waiting for the
    // worker before our first font use only keeps the work from being done twice.
    std::future<FcBool> fontConfig_;
    // Qt sees the program's name and nothing of its command line: the script's arguments are
    // not toolkit options.
    int argc_ = 1;
    std::string programName_ = ProgramName();
    char* argv_[2] = {programName_.data(), nullptr};
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<QObject> accelerators_;  // the labels' accelerator keys

    QWidget* parentWidget_ = nullptr;      // while peers are made: the widget the next one goes into
    TForm* runningForm_ = nullptr;         // the form whose closing ends the message loop
    MemoHold<MemoPeer> memoTexts_;         // held while ShowForm realises and maps a form
    PeerRegistry<QtPeer> peers_;           // every peer, so the windows go before the application
    IconCache icons_;
    std::string windowIconData_;           // the icon file the windows' icon was made from
    std::unique_ptr<QFileSystemWatcher> watcher_;  // the files of --watch and their folders
    QTimer watchSettle_;                           // gathers a burst of changes into one call
    QTimer watchPoll_;                             // asks again now and then, for a change no event told
    std::function<void()> filesChanged_;
    TFont measuredFont_;
    std::unique_ptr<QFontMetrics> metrics_;  // of the font measured last
};

// ---- peers ----

class QtPeer : public ControlPeer {
public:
    QtPeer(QtBackend& backend, TControl& control) : backend_(backend), model_(control) { backend_.AddPeer(this); }
    ~QtPeer() override { backend_.RemovePeer(this); }
    virtual QWidget* Widget() const = 0;
    TControl& Model() const { return model_; }
    // Where a child's position 0,0 lies in this control's widget.
    virtual QPoint ChildOrigin(const TControl&) const { return {}; }
    // A child moved, changed its size or was shown or hidden.
    virtual void ChildMoved() {}
    // The peer of a windowless control, nullptr for a control with a widget.
    virtual GraphicPeer* AsGraphic() { return nullptr; }

protected:
    QtBackend& backend_;

private:
    TControl& model_;
};

QtPeer* PeerOf(const TControl& control) { return dynamic_cast<QtPeer*>(control.Peer()); }

QWidget* PeerWidget(const TControl& control) {
    const QtPeer* peer = PeerOf(control);
    return peer ? peer->Widget() : nullptr;
}

GraphicPeer* GraphicPeerOf(const TControl& control) {
    QtPeer* peer = PeerOf(control);
    return peer ? peer->AsGraphic() : nullptr;
}

void QtBackend::ActivateForm(TForm& form) {
    QWidget* widget = PeerWidget(form);
    if (!widget) return;
    QWidget* window = widget->window();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

// Children of windowed controls: graphic ones (drawn on the parent) below, windowed ones above,
// each group in the model's back-to-front order.
void Restack(const TWinControl& parent, std::vector<const TControl*>& lastOrder) {
    const bool restacked = platform::Restack(parent, lastOrder, [](const TControl& c) {
        if (QWidget* w = PeerWidget(c)) w->raise();
    });
    if (!restacked) return;
    if (QWidget* surface = PeerWidget(parent)) surface->update();
}

// Where a control lies in its parent's widget.
QRect PlaceOf(const TControl& control) {
    QPoint origin;
    if (control.Parent())
        if (const QtPeer* parent = PeerOf(*control.Parent())) origin = parent->ChildOrigin(control);
    return {control.Left() + origin.x(), control.Top() + origin.y(), control.Width(), control.Height()};
}

// Places a control's widget in its parent's; true when it moved or changed its size.
bool SyncGeometry(QWidget& widget, const TControl& control) {
    const QRect r = PlaceOf(control);
    if (widget.geometry() == r) return false;
    widget.setGeometry(r);
    return true;
}

void SyncHint(QWidget& widget, const TControl& control) {
    const QString tip = control.ShowHint() ? ToToolTip(control.Hint()) : QString();
    if (widget.toolTip() != tip) widget.setToolTip(tip);
    widget.setToolTipDuration(Application().HintHidePause());
}

// The parts of a control that every peer mirrors; the parent hears when the widget moved.
void SyncCommon(QWidget& widget, const TControl& control) {
    bool moved = SyncGeometry(widget, control);
    SyncHint(widget, control);
    if (widget.isVisibleTo(widget.parentWidget()) != control.Visible()) {
        widget.setVisible(control.Visible());
        moved = true;
    }
    if (moved && control.Parent())
        if (QtPeer* parent = PeerOf(*control.Parent())) parent->ChildMoved();
}

template <class W, class C> class WidgetPeer : public QtPeer {
public:
    WidgetPeer(QtBackend& backend, C& control, W* widget) : QtPeer(backend, control), control_(control), widget_(widget) {}
    ~WidgetPeer() override { delete widget_.data(); }
    QWidget* Widget() const override { return widget_.data(); }

protected:
    C& control_;
    QPointer<W> widget_;
};

// A control drawn by its widget's paint event: the images.
class ImagePeer : public WidgetPeer<ImageWidget, TImage> {
public:
    using WidgetPeer::WidgetPeer;
    void Sync() override {
        if (!widget_) return;
        SyncCommon(*widget_, control_);
        widget_->update();
    }
};

// A windowless control: it has no widget; its windowed parent's widget paints it in its area
// and serves its hint and pointer events.
class GraphicPeer : public QtPeer, public WindowlessChild {
public:
    GraphicPeer(QtBackend& backend, TControl& control, SurfaceWidget* surface)
        : QtPeer(backend, control), WindowlessChild(control, surface) {}
    ~GraphicPeer() override { AccessibleControlChanged(Model()); }
    QWidget* Widget() const override { return nullptr; }
    GraphicPeer* AsGraphic() override { return this; }
    void Sync() override {
        if (!Surface()) return;
        const TControl& control = Model();
        AccessibleControlChanged(control);
        tip_ = control.ShowHint() ? ToToolTip(control.Hint()) : QString();
        if (!Follow(ToSurfaceRect(PlaceOf(control)))) return;
        if (control.Parent())
            if (QtPeer* parent = PeerOf(*control.Parent())) parent->ChildMoved();
    }
    // Follows the parent's scrolled content; the parent repaints itself as a whole.
    void Place() { WindowlessChild::Place(ToSurfaceRect(PlaceOf(Model()))); }
    // The area on the parent's widget; empty while the control is hidden.
    QRect ShownArea() const { return ToQRect(Area()); }
    // The hint shown while the pointer rests on the control; empty for none.
    const QString& ToolTip() const { return tip_; }
    bool PointerInside() const {
        const auto* surface = static_cast<const SurfaceWidget*>(Surface());
        return surface && surface->isVisible() && ShownArea().contains(surface->mapFromGlobal(QCursor::pos()));
    }
    // Draws the control with the painter's origin at its top-left corner.
    virtual void Paint(QPainter& painter) const = 0;

private:
    QString tip_;
};

const GraphicPeer& GraphicPeerOf(const WindowlessChild& child) { return static_cast<const GraphicPeer&>(child); }

class LabelPeer : public GraphicPeer {
public:
    LabelPeer(QtBackend& backend, TLabel& label, SurfaceWidget* surface) : GraphicPeer(backend, label, surface), label_(label) {}
    void Paint(QPainter& painter) const override { PaintLabel(painter, label_, ShownArea().size()); }

private:
    const TLabel& label_;
};

void SurfaceWidget::PaintGraphicChildren(QPainter& painter, const QRegion& dirty) const {
    ForEachChild([&](const WindowlessChild& child) {
        const GraphicPeer& peer = GraphicPeerOf(child);
        const QRect area = peer.ShownArea();
        if (!dirty.intersects(area)) return;
        painter.save();
        painter.setClipRect(area);
        painter.translate(area.topLeft());
        peer.Paint(painter);
        painter.restore();
    });
}

bool SurfaceWidget::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        // A child without a hint shows the surface's own, as a child widget without one would.
        if (const WindowlessChild* at = ChildAt(help->pos().x(), help->pos().y())) {
            const GraphicPeer& child = GraphicPeerOf(*at);
            if (!child.ToolTip().isEmpty()) {
                QToolTip::showText(help->globalPos(), child.ToolTip(), this, child.ShownArea(),
                                   Application().HintHidePause());
                return true;
            }
        }
    }
    return ModelWidget::event(e);
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* e) {
    ModelWidget::mouseMoveEvent(e);
    const QPoint at = e->position().toPoint();
    PointerMoved(at.x(), at.y());
}

void SurfaceWidget::leaveEvent(QEvent* e) {
    PointerLeft();
    ModelWidget::leaveEvent(e);
}

void SurfaceWidget::mousePressEvent(QMouseEvent* e) {
    ModelWidget::mousePressEvent(e);
    const QPoint at = e->position().toPoint();
    if (e->button() == Qt::LeftButton) ButtonDown(at.x(), at.y());
}

// The child a button went down on hears the click first, then the surface's own control.
void SurfaceWidget::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (e->button() == Qt::LeftButton) ButtonUp(at.x(), at.y());
    ModelWidget::mouseReleaseEvent(e);
}

class PanelPeer : public WidgetPeer<PanelWidget, TPanel> {
public:
    using WidgetPeer::WidgetPeer;
    void Sync() override {
        if (!widget_) return;
        SyncCommon(*widget_, control_);
        // Tab reaches the panel; a click does not take the focus from the memo.
        widget_->setFocusPolicy(control_.TabStop() ? Qt::TabFocus : Qt::NoFocus);
        AccessibleControlChanged(control_);
        Restack(control_, stacked_);
        // A border takes room, so the children move with it.
        for (const TControl* child : control_.Controls()) {
            if (QWidget* w = PeerWidget(*child)) SyncGeometry(*w, *child);
            else if (GraphicPeer* graphic = GraphicPeerOf(*child)) graphic->Place();
        }
        widget_->update();
    }
    QPoint ChildOrigin(const TControl&) const override { return {control_.ClientOffset(), control_.ClientOffset()}; }

private:
    std::vector<const TControl*> stacked_;
};

class MemoPeer : public WidgetPeer<MemoWidget, TMemo> {
public:
    // The memo shows no scroll bars, as the platform's memo by default: the keys and the wheel
    // scroll its text.
    MemoPeer(QtBackend& backend, TMemo& memo, MemoWidget* widget) : WidgetPeer(backend, memo, widget) {
        widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    ~MemoPeer() override { backend_.MemoTexts().Forget(this); }
    void Sync() override {
        if (!widget_) return;
        SyncCommon(*widget_, control_);
        SyncAccess();
        widget_->setFont(ShownFont(control_));
        QPalette pal = widget_->palette();
        pal.setColor(QPalette::Base, ToQColor(control_.Color()));
        pal.setColor(QPalette::Text, ToQColor(control_.Font().color));
        widget_->setPalette(pal);
        widget_->setLineWrapMode(control_.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // Only a change of the model's lines replaces what the user typed.
        if (control_.Revision() == shownRevision_) return;
        if (backend_.MemoTexts().Holds()) backend_.MemoTexts().Hold(this);
        else FillText();
    }
    // Shows the model's lines, unless they are shown already.
    void FillText() {
        if (!widget_ || control_.Revision() == shownRevision_) return;
        shownRevision_ = control_.Revision();
        // The memo has no scroll bars, so the text is laid out once, at the width it keeps.
        widget_->setPlainText(ToQString(MemoText()));
    }

private:
    // Tab moves the focus on, as the platform's memo does; a reader hears its name and its hint as
    // plain text (the tool tip is rich text).
    void SyncAccess() {
        widget_->setTabChangesFocus(true);
        widget_->setFocusPolicy(control_.TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
        const QString name = ToQString(AccessibleNameOf(control_));
        const QString description = ToQString(AccessibleDescriptionOf(control_));
        if (widget_->accessibleName() != name) widget_->setAccessibleName(name);
        if (widget_->accessibleDescription() != description) widget_->setAccessibleDescription(description);
        AccessibleControlChanged(control_);
    }
    std::string MemoText() const {
        // One LF between lines, and none after the last, whatever the memo's text ends with.
        const size_t count = control_.LineCount();
        std::string text;
        text.reserve(control_.Text().size());
        for (size_t i = 0; i < count; ++i) {
            if (i) text += '\n';
            text += control_.Line(i);
        }
        return text;
    }
    unsigned long long shownRevision_ = ~0ULL;  // never a memo's revision, so the first sync fills the widget
};

// ---- forms ----

class FormWidget : public SurfaceWidget {
public:
    FormWidget(TForm& form, QtBackend& backend)
        : SurfaceWidget(form, nullptr), form_(form), backend_(backend),
          hbar_(new QScrollBar(Qt::Horizontal, this)), vbar_(new QScrollBar(Qt::Vertical, this)) {
        for (QScrollBar* bar : {hbar_, vbar_}) {
            bar->hide();
            bar->setSingleStep(16);
            connect(bar, &QScrollBar::valueChanged, this, [this] { Scrolled(); });
        }
    }
    void UpdateColorKey();
    void ShowBanner(const QString& text);
    void ShowFindings(const std::vector<std::string>& findings);
    // A single-border window keeps a size against its border while it is not maximised (empty:
    // the border resizes the window). The window system is left free to maximise it, which a
    // fixed size would forbid.
    void KeepSize(QSize size) { keptSize_ = size; }
    bool Maximised() const { return windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen); }
    // How far the window's content is scrolled.
    QPoint ScrollOffset() const { return {hbar_->value(), vbar_->value()}; }
    // Auto scroll: a bar for each direction in which controls lie beyond the client area.
    void UpdateScrollBars();
    // Scroll bars are worked out once for many moved children.
    void ScheduleScrollUpdate() {
        if (scrollUpdatePending_) return;
        scrollUpdatePending_ = true;
        QTimer::singleShot(0, this, [this] {
            scrollUpdatePending_ = false;
            UpdateScrollBars();
        });
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter painter(this);
        PaintGraphicChildren(painter, e->region());
    }
    // Every repaint of the window or of a child reaches the screen through the window's update
    // request; the colour key's shape is taken again from what it drew.
    bool event(QEvent* e) override {
        const bool handled = SurfaceWidget::event(e);
        if (e->type() == QEvent::UpdateRequest) ScheduleColorKey();
        return handled;
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (UndoBorderResize()) return;
        SafeCall([this] { form_.Resized(width() + form_.FrameWidth(), height() + form_.FrameHeight()); });
        PlaceBanner();
        UpdateScrollBars();
        ScheduleColorKey();
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        ReportPosition();
    }
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        KeepEmptyTitle(*this);
        ReportPosition();
        ScheduleColorKey();
    }
    void closeEvent(QCloseEvent* e) override {
        bool allowed = true;
        if (!form_.Closed()) SafeCall([&] { allowed = form_.CloseQuery(); });
        if (!allowed) return e->ignore();
        SafeCall([this] { form_.Close(); });
        QWidget::closeEvent(e);
        if (backend_.RunningForm() == &form_) QCoreApplication::exit(0);
    }
    // Tab and Shift+Tab follow the window's tab order, whatever widget has the focus.
    // A findings strip stands before the controls.
    bool focusNextPrevChild(bool next) override {
        QWidget* focus = QApplication::focusWidget();
        const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
        if (findings_ && findings_->isVisible()) {
            const FocusStep step = NextFocusWithStrip(form_, ControlFor(focus), focus == findings_, next);
            if (step.strip) findings_->setFocus(reason);
            else if (QWidget* w = step.control ? PeerWidget(*step.control) : nullptr) w->setFocus(reason);
            return true;
        }
        TWinControl* target = NextFocus(form_, ControlFor(focus), next);
        if (QWidget* w = target ? PeerWidget(*target) : nullptr) w->setFocus(reason);
        return true;
    }
    void wheelEvent(QWheelEvent* e) override {
        const bool sideways = std::abs(e->angleDelta().x()) > std::abs(e->angleDelta().y());
        QScrollBar* bar = sideways || vbar_->isHidden() ? hbar_ : vbar_;
        if (bar->isHidden()) return QWidget::wheelEvent(e);
        QCoreApplication::sendEvent(bar, e);
    }

private:
    // The frame can arrive after the move (a window manager decorates later), so look again once.
    void ReportPosition() {
        form_.Moved(frameGeometry().x(), frameGeometry().y());
        QTimer::singleShot(0, this, [this] { form_.Moved(frameGeometry().x(), frameGeometry().y()); });
    }
    // Once for many repaints, after they have been drawn.
    // A resize by the border of a window that keeps its size is undone; true when it was one.
    bool UndoBorderResize() {
        if (keptSize_.isEmpty() || Maximised() || size() == keptSize_) return false;
        QTimer::singleShot(0, this, [this] {
            if (!keptSize_.isEmpty() && !Maximised() && size() != keptSize_) ResizeKeepingPlace(*this, keptSize_);
        });
        return true;
    }
    void ScheduleColorKey() {
        if (!form_.TransparentColor() || colorKeyPending_) return;
        colorKeyPending_ = true;
        QTimer::singleShot(0, this, [this] {
            colorKeyPending_ = false;
            UpdateColorKey();
        });
    }
    // The children follow the bars.
    void Scrolled() {
        for (const TControl* child : form_.Controls()) {
            if (QWidget* w = PeerWidget(*child)) SyncGeometry(*w, *child);
            else if (GraphicPeer* graphic = GraphicPeerOf(*child)) graphic->Place();
        }
        update();
    }
    void PlaceBanner() {
        if (findings_) {
            findings_->setGeometry(0, 0, width(), findings_->heightForWidth(width()));
            findings_->raise();
        }
        if (!banner_) return;
        banner_->setGeometry(0, 0, width(), banner_->heightForWidth(width()) > 0 ? banner_->heightForWidth(width())
                                                                               : banner_->sizeHint().height());
        banner_->raise();
    }
    TForm& form_;
    QtBackend& backend_;
    QScrollBar* hbar_;
    QScrollBar* vbar_;
    QPointer<QFrame> banner_;  // the message strip of a failed reload, while shown
    QPointer<QLabel> findings_;  // the findings strip of the shown load, while it has findings
    bool scrollUpdatePending_ = false;
    bool colorKeyPending_ = false;
    QSize keptSize_;  // the size a single-border window keeps while it is not maximised
};

// The banner: white text on a deep red strip, with a close button at its right end. A reader
// hears it as an alert named by its text when it appears.
constexpr QRgb kBannerColor = qRgb(176, 0, 32);

class BannerFrame : public QFrame, public DescribedWidget {
public:
    BannerFrame(std::string text, QWidget* parent) : QFrame(parent), text_(std::move(text)) {}
    AccessibleNode Describe() const override { return DescribeBanner(text_); }

private:
    std::string text_;
};

void FormWidget::ShowBanner(const QString& text) {
    delete banner_.data();
    if (text.isEmpty()) return;
    banner_ = new BannerFrame(text.toStdString(), this);
    banner_->setObjectName(QStringLiteral("banner"));
    banner_->setAutoFillBackground(true);
    QPalette pal = banner_->palette();
    pal.setColor(QPalette::Window, QColor(kBannerColor));
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    banner_->setPalette(pal);
    auto* row = new QHBoxLayout(banner_);
    row->setContentsMargins(8, 4, 4, 4);
    auto* label = new QLabel(text, banner_);
    label->setObjectName(QStringLiteral("text"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    auto* close = new QToolButton(banner_);
    close->setObjectName(QStringLiteral("close"));
    close->setText(QStringLiteral("\u2715"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Dismiss"));
    close->setAccessibleName(QStringLiteral("Dismiss"));
    row->addWidget(close, 0, Qt::AlignTop);
    QPointer<QFrame> banner = banner_;
    connect(close, &QToolButton::clicked, this, [banner] { banner->deleteLater(); });
    PlaceBanner();
    banner_->show();
    AccessiblePartShown(banner_);
}

// The findings strip: dark text on pale amber; a click, Enter or Space lists the findings or
// folds the list again. Tab reaches it before the form's controls; a reader hears a push button
// that opens and folds.
constexpr QRgb kFindingsColor = qRgb(255, 236, 170);

class FindingsStrip : public QLabel, public DescribedWidget {
public:
    FindingsStrip(std::vector<std::string> findings, std::function<void()> resized, QWidget* parent)
        : QLabel(parent), findings_(std::move(findings)), resized_(std::move(resized)) {
        setObjectName(QStringLiteral("findings"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(kFindingsColor));
        pal.setColor(QPalette::WindowText, QColor(64, 48, 0));
        setPalette(pal);
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setMargin(4);
        setIndent(4);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setText(ToQString(FindingsStripText(findings_, false)));
    }
    AccessibleNode Describe() const override { return DescribeFindingsStrip(findings_, listed_); }
    void Press() override { Toggle(); }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) Toggle();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) Toggle();
        else QLabel::keyPressEvent(e);
    }
    // The keyboard's place: a dotted frame inside the strip while it has the focus.
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
    void focusInEvent(QFocusEvent* e) override {
        QLabel::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLabel::focusOutEvent(e);
        update();
    }

private:
    void Toggle() {
        const AccessibleNode before = Describe();
        listed_ = !listed_;
        setText(ToQString(FindingsStripText(findings_, listed_)));
        resized_();
        AccessiblePartChanged(this, before);
    }
    std::vector<std::string> findings_;
    std::function<void()> resized_;  // places the strip again for its new height
    bool listed_ = false;
};

void FormWidget::ShowFindings(const std::vector<std::string>& findings) {
    delete findings_.data();
    if (findings.empty()) return;
    findings_ = new FindingsStrip(findings, [this] { PlaceBanner(); }, this);
    PlaceBanner();
    findings_->show();
    AccessiblePartShown(findings_);
}

void FormWidget::UpdateScrollBars() {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const ScrollLayout layout = AutoScrollLayout(form_, width(), height(), bar, bar);
    const bool across = layout.across, down = layout.down;
    const int right = layout.contentWidth, bottom = layout.contentHeight;
    const int shownWidth = layout.shownWidth, shownHeight = layout.shownHeight;
    hbar_->setRange(0, across ? right - shownWidth : 0);
    hbar_->setPageStep(std::max(1, shownWidth));
    hbar_->setGeometry(0, height() - bar, shownWidth, bar);
    hbar_->setVisible(across);
    vbar_->setRange(0, down ? bottom - shownHeight : 0);
    vbar_->setPageStep(std::max(1, shownHeight));
    vbar_->setGeometry(width() - bar, 0, bar, shownHeight);
    vbar_->setVisible(down);
    hbar_->raise();
    vbar_->raise();
    SafeCall([&] { form_.ScrollBarsShown(down ? bar : 0, across ? bar : 0); });
}

// Colour keying: the pixels of the key colour are cut out of the window's shape, everything else
// stays. A shaped window is what an X server without a compositor can show.
void FormWidget::UpdateColorKey() {
    if (!form_.TransparentColor()) {
        clearMask();
        return;
    }
    if (!isVisible()) return;
    const QImage image = grab().toImage();
    const QRgb key = ToQColor(form_.TransparentColorValue()).rgb();
    // The key colour's pixels are set in the mask image; a set bit reads as white, which a bitmap
    // used as a widget mask leaves out.
    const QRegion shape(QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskInColor)));
    if (shape == mask()) return;
    setMask(shape);
    // The parts the new shape shows are filled with the window's colour by the X server; they are
    // drawn again (and the next shape, taken from that drawing, is the same).
    update();
}

class FormPeer : public WidgetPeer<FormWidget, TForm> {
public:
    using WidgetPeer::WidgetPeer;
    void Sync() override {
        if (!widget_) return;
        FormWidget& w = *widget_;
        AccessibleControlChanged(control_);
        w.setWindowTitle(ToQString(control_.Caption()).replace(QChar('\r'), QChar(' ')));
        KeepEmptyTitle(w);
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
        w.UpdateScrollBars();
        if (control_.TransparentColor() || colorKeyed_) w.UpdateColorKey();
        colorKeyed_ = control_.TransparentColor();
        if (control_.Closed() && w.isVisible()) w.close();
    }
    // Aligned children fill the client area and those kept in view stay; the others scroll with
    // the window's content.
    QPoint ChildOrigin(const TControl& child) const override {
        if (!widget_ || child.Align() != TAlign::alNone || child.KeptInView()) return {};
        return -widget_->ScrollOffset();
    }
    void ChildMoved() override {
        if (widget_) widget_->ScheduleScrollUpdate();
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
        const QSize client(control_.InsideWidth(), control_.InsideHeight());
        if (IsFixed(style)) {
            w.KeepSize({});
            w.setFixedSize(client);
            return;
        }
        w.setMinimumSize(1, 1);
        w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // A maximised single-border window has the size the window system gave it.
        if (style == TFormBorderStyle::bsSingle && w.Maximised()) return;
        w.KeepSize(style == TFormBorderStyle::bsSingle ? client : QSize());
        if (w.size() != client) w.resize(client);
    }
    // The model's Left and Top are the outer position; Qt moves windows by their frame too. Each
    // position is requested, the window's default one included, so that a window manager keeps it.
    void SyncPosition(FormWidget& w) {
        const QPoint wanted(control_.Left(), control_.Top());
        if (wanted == placed_) return;
        placed_ = wanted;
        w.move(wanted);
    }
    // Frames whose border does not resize the window and that cannot be maximised either.
    static bool IsFixed(TFormBorderStyle s) {
        return s == TFormBorderStyle::bsDialog || s == TFormBorderStyle::bsToolWindow;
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

// ---- questions ----

// Save is the default button (Enter), Cancel the escape button.
SaveAnswer QtBackend::AskToSave(const std::string& caption, const std::string& text) {
    AwaitFontConfig();
    QMessageBox box(QMessageBox::Question, ToQString(caption), ToDisplayText(text),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Don't Save"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save: return SaveAnswer::Save;
        case QMessageBox::Discard: return SaveAnswer::DontSave;
        default: return SaveAnswer::Cancel;
    }
}

// ---- the backend's work ----

std::future<FcBool> QtBackend::StartFontConfig() {
    try {
        return std::async(std::launch::async, FcInit);
    } catch (const std::system_error&) {
        return {};  // no thread to spare: Qt's font database initialises fontconfig itself
    }
}

// The running executable's path, which Qt uses for the window class; the command line's first
// word is not needed for it.
std::string QtBackend::ProgramName() {
    const std::string path = Application().ExeName();
    return path.empty() ? std::string("qvlc") : path;
}

// The application's style, with the hint pause of the application object instead of Qt's own.
class HintPauseStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) return TApplication::kHintPause;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

std::unique_ptr<QApplication> QtBackend::MakeApplication(bool offscreen, int& argc, char** argv) {
    // The hidden backend's platform is for this process alone: the programs it starts (the
    // language server's preview windows) get the user's own again.
    const bool hadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const QByteArray userPlatform = qgetenv("QT_QPA_PLATFORM");
    if (offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto application = std::make_unique<QApplication>(argc, argv);
    if (offscreen && hadPlatform) qputenv("QT_QPA_PLATFORM", userPlatform);
    else if (offscreen) qunsetenv("QT_QPA_PLATFORM");
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new HintPauseStyle);
    return application;
}

QtBackend::QtBackend(bool offscreen)
    : fontConfig_(StartFontConfig()), application_(MakeApplication(offscreen, argc_, argv_)),
      accelerators_(MakeAcceleratorFilter()) {
    InstallAccessibility();
}

QtBackend::~QtBackend() {
    AwaitFontConfig();
    DropPeers();
}

void QtBackend::DropPeers() {
    // Windows first, so no child widget is left to a deleted parent's peer.
    peers_.DropPeers([](QtPeer& peer) {
        if (!peer.Model().Parent()) delete peer.Widget();
    });
}

std::unique_ptr<ControlPeer> QtBackend::PeerFor(TForm& form) {
    return std::make_unique<FormPeer>(*this, form, new FormWidget(form, *this));
}
std::unique_ptr<ControlPeer> QtBackend::PeerFor(TLabel& label) {
    // Windowed parents that can show windowless children have a surface widget.
    return std::make_unique<LabelPeer>(*this, label, dynamic_cast<SurfaceWidget*>(parentWidget_));
}
std::unique_ptr<ControlPeer> QtBackend::PeerFor(TMemo& memo) {
    return std::make_unique<MemoPeer>(*this, memo, new MemoWidget(memo, parentWidget_));
}
std::unique_ptr<ControlPeer> QtBackend::PeerFor(TPanel& panel) {
    return std::make_unique<PanelPeer>(*this, panel, new PanelWidget(panel, parentWidget_));
}
std::unique_ptr<ControlPeer> QtBackend::PeerFor(TImage& image) {
    return std::make_unique<ImagePeer>(*this, image, new ImageWidget(image, parentWidget_, icons_));
}

void QtBackend::MakePeers(TControl& control, QWidget* parentWidget) {
    parentWidget_ = parentWidget;
    std::unique_ptr<ControlPeer> peer = control.MakePeer(*this);
    if (!peer) return;
    control.SetPeer(std::move(peer));
    QWidget* widget = PeerWidget(control);
    if (control.IsWindowed())
        for (TControl* child : static_cast<TWinControl&>(control).Controls()) MakePeers(*child, widget);
    control.Peer()->Sync();
}

void QtBackend::MeasureText(const TFont& font, const std::string& text, int& width, int& height) {
    if (!(font == measuredFont_) || !metrics_) {
        AwaitFontConfig();
        metrics_ = std::make_unique<QFontMetrics>(ToQFont(font));
        measuredFont_ = font;
    }
    MeasureCaption(*metrics_, text, width, height);
}

TMenuItem* QtBackend::PopupMenu(TPopupMenu& menu, int x, int y) {
    AwaitFontConfig();
    QMenu qmenu;
    TMenuItem* chosen = nullptr;
    const auto addItems = [&chosen](auto& self, QMenu& into, const std::vector<TMenuItem*>& items) -> void {
        for (TMenuItem* item : items) {
            if (!item->Items().empty()) {
                self(self, *into.addMenu(ToQString(item->Caption())), item->Items());
                continue;
            }
            QAction* action = into.addAction(ToQString(item->Caption()));
            QObject::connect(action, &QAction::triggered, [&chosen, item] { chosen = item; });
        }
    };
    addItems(addItems, qmenu, menu.Items());
    // Opened from the keyboard, the menu starts on its first entry.
    if (menu.OpenedByKeyboard() && !qmenu.actions().isEmpty())
        QTimer::singleShot(0, &qmenu, [&qmenu] { qmenu.setActiveAction(qmenu.actions().first()); });
    qmenu.exec(QPoint(x, y));
    return chosen;
}

int QtBackend::RunMessageLoop(TForm& form) {
    runningForm_ = &form;
    form.Show();
    const int rc = QApplication::exec();
    runningForm_ = nullptr;
    return rc;
}

void QtBackend::RealizeControl(TControl& control) {
    TWinControl* parent = control.Parent();
    QWidget* parentWidget = parent ? PeerWidget(*parent) : nullptr;
    if (!parentWidget) return;
    AwaitFontConfig();
    MakePeers(control, parentWidget);
    if (parent->Peer()) parent->Peer()->Sync();
}

void QtBackend::RealizeForm(TForm& form) {
    if (PeerWidget(form)) return;
    AwaitFontConfig();
    MakePeers(form, nullptr);
}

// The application icon is the caption and task bar icon of every window: each size the icon
// file holds, so the window system picks the one it draws.
void QtBackend::ApplyWindowIcon() {
    const std::string& data = Application().Icon().Data();
    if (data == windowIconData_) return;
    windowIconData_ = data;
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64})
        if (const QImage image = IconImage(data, QSize(size, size)); !image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    QApplication::setWindowIcon(icon);
}

void QtBackend::ShowForm(TForm& form) {
    memoTexts_.WhileShowing([&] {
        ApplyWindowIcon();
        RealizeForm(form);
        ApplyHintSettings();
        if (QWidget* w = PeerWidget(form)) {
            // Mapped with a user time of 0, which window managers take as "do not focus".
            w->setAttribute(Qt::WA_ShowWithoutActivating, !form.ActivatesOnShow());
            w->show();
        }
        // The focus waits on the first control Tab reaches, for when the window is active, unless
        // a widget of the window has taken it already.
        QWidget* window = PeerWidget(form);
        if (TWinControl* first = window && !window->focusWidget() ? InitialFocus(form) : nullptr)
            if (QWidget* w = PeerWidget(*first)) w->setFocus(Qt::OtherFocusReason);
    });
}

void QtBackend::DesktopSize(int& width, int& height) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect r = screen ? screen->virtualGeometry() : QRect();
    width = r.width();
    height = r.height();
}

bool QtBackend::WorkArea(int& left, int& top, int& width, int& height) {
    // Qt's offscreen platform has a screen of its own making, which places nothing.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || QGuiApplication::platformName() == QStringLiteral("offscreen")) return false;
    const QRect r = screen->availableGeometry();
    left = r.x();
    top = r.y();
    width = r.width();
    height = r.height();
    return true;
}

bool QtBackend::PointerOver(const TControl& control) {
    if (const GraphicPeer* graphic = GraphicPeerOf(control)) return graphic->PointerInside();
    QWidget* w = PeerWidget(control);
    return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(QCursor::pos()));
}

bool QtBackend::FormActive(const TForm& form) {
    QWidget* w = PeerWidget(form);
    return w && w->isActiveWindow();
}

void QtBackend::WatchFiles(const std::vector<std::string>& paths, std::function<void()> changed) {
    filesChanged_ = std::move(changed);
    if (!watcher_) {
        watcher_ = std::make_unique<QFileSystemWatcher>();
        const auto settle = [this] { watchSettle_.start(); };
        QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, settle);
        QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, settle);
        watchSettle_.setSingleShot(true);
        watchSettle_.setInterval(50);
        QObject::connect(&watchSettle_, &QTimer::timeout, [this] { CallFilesChanged(); });
        // A watch on a file ends when the file is replaced, and the event of a change that comes
        // before the watch is renewed is lost; the files are asked about a few times a second too.
        watchPoll_.setInterval(250);
        QObject::connect(&watchPoll_, &QTimer::timeout, [this] { CallFilesChanged(); });
        watchPoll_.start();
    }
    // Editors save by writing a new file and renaming it over the old one, which ends a watch
    // on the file itself; the folder sees the rename, and a file that does not exist yet appear.
    const WatchPlaces places = WatchPlacesOf(paths);
    QStringList watched;
    for (const auto* list : {&places.files, &places.folders})
        for (const std::string& place : *list) watched << QString::fromStdString(place);
    const QStringList old = watcher_->files() + watcher_->directories();
    if (!old.isEmpty()) watcher_->removePaths(old);
    if (!watched.isEmpty()) watcher_->addPaths(watched);
}

void QtBackend::CallFilesChanged() {
    // A box or menu of the shown window is open, and its handler still runs on that window.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
    // The call may watch other files, and so replace the function it runs in.
    const std::function<void()> changed = filesChanged_;
    if (changed) changed();
}

void QtBackend::ShowBanner(TForm& form, const std::string& text) {
    if (auto* widget = dynamic_cast<FormWidget*>(PeerWidget(form))) widget->ShowBanner(ToQString(text));
}

void QtBackend::ShowFindings(TForm& form, const std::vector<std::string>& findings) {
    if (auto* widget = dynamic_cast<FormWidget*>(PeerWidget(form))) widget->ShowFindings(findings);
}

void QtBackend::ApplyHintSettings() {
    QPalette pal = QToolTip::palette();
    pal.setColor(QPalette::ToolTipBase, ToQColor(Application().HintColor()));
    pal.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(pal);
}

std::unique_ptr<QtBackend> backend;  // the one backend, from InitQtBackend to ShutdownQtBackend

}  // namespace

void InitQtBackend(bool offscreen) {
    if (!backend) backend = std::make_unique<QtBackend>(offscreen);
    SetBackend(backend.get());
}

void ShutdownQtBackend() {
    SetBackend(nullptr);
    backend.reset();
}

QWidget* WidgetFor(const TControl& control) { return PeerWidget(control); }

TControl* ControlFor(const QObject* object) {
    const auto* widget = dynamic_cast<const ControlWidget*>(object);
    return widget ? &widget->Control() : nullptr;
}

QPoint ScrollOffsetOf(const TForm& form) {
    const auto* widget = dynamic_cast<const FormWidget*>(PeerWidget(form));
    return widget ? widget->ScrollOffset() : QPoint();
}

QRect GraphicArea(const TControl& control) {
    const GraphicPeer* graphic = GraphicPeerOf(control);
    return graphic ? graphic->ShownArea() : QRect();
}

QString HintShown(const TControl& control) {
    if (const GraphicPeer* graphic = GraphicPeerOf(control)) return graphic->ToolTip();
    const QWidget* widget = PeerWidget(control);
    return widget ? widget->toolTip() : QString();
}

QImage IconImage(const std::string& data, QSize wanted) {
    std::vector<platform::IconImage> images;
    if (!DecodeIconImages(data, images)) return ReadIconWithQt(data, wanted);
    const size_t best = ChooseIconImage(images, wanted.width(), wanted.height(), [](const platform::IconImage& image) {
        return IconSize{image.width, image.height};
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
    if (backend) backend->RealizeForm(form);
}

QImage GrabClientArea(TForm& form) {
    form.Show();
    // Deferred work (scroll bars, held memo texts, colour keys) runs from the event queue.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QWidget* widget = PeerWidget(form);
    return widget ? widget->grab().toImage() : QImage();
}

}  // namespace qvlc::platform::qt

namespace qvlc::platform {

void StartNativeBackend(bool hidden) { qt::InitQtBackend(hidden); }
void StopNativeBackend() { qt::ShutdownQtBackend(); }

namespace {

// The picture as the window shows it over whatever lies behind: the key colour's pixels are
// transparent, and alpha blending makes every pixel as opaque as the window's blend value.
QImage SeenThrough(const TForm& form, QImage image) {
    if (!platform::SeenThrough(form)) return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ColorToRGB(form.TransparentColorValue());
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), SeenThroughAlpha(form, row[x], key));
    }
    return image;
}

}  // namespace

std::string SaveClientAreaPicture(TForm& form, const std::string& path) {
    const QImage image = SeenThrough(form, qt::GrabClientArea(form));
    if (image.isNull()) return "the window has no picture";
    if (!image.save(qt::ToQString(path), "PNG")) return "the file cannot be written";
    return {};
}

}  // namespace qvlc::platform
