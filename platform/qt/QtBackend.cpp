#include "platform/qt/QtBackend.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>

#include <memory>
#include <unordered_map>

#include "platform/Application.h"

namespace platform::qt {

namespace {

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

QColor ToQColor(TColor color) {
    const uint32_t rgb = ColorToRGB(color);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QFont ToQFont(const TFont& font) {
    QFont f(ToQString(font.name));
    f.setPointSize(font.size > 0 ? font.size : 8);
    return f;
}

class FormWidget;
std::unordered_map<const TControl*, QWidget*> widgets;  // model control -> its widget

class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm& form) : form_(form) {}

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        form_.Resized(width() + form_.FrameWidth(), height() + form_.FrameHeight());
    }
    void closeEvent(QCloseEvent* e) override {
        form_.Close();
        QWidget::closeEvent(e);
    }

private:
    TForm& form_;
};

class FormPeer : public ControlPeer {
public:
    FormPeer(TForm& form, FormWidget* widget) : form_(form), widget_(widget) {}
    void Sync() override {
        widget_->setWindowTitle(ToQString(form_.Caption()));
        QPalette pal = widget_->palette();
        pal.setColor(QPalette::Window, ToQColor(form_.Color()));
        widget_->setPalette(pal);
        widget_->setAutoFillBackground(true);
        if (widget_->width() != form_.ClientWidth() || widget_->height() != form_.ClientHeight())
            widget_->resize(form_.ClientWidth(), form_.ClientHeight());
        if (form_.Closed() && widget_->isVisible()) widget_->close();
    }

private:
    TForm& form_;
    FormWidget* widget_;
};

class QtBackend : public Backend {
public:
    void ShowMessage(const std::string& caption, const std::string& text) override {
        QMessageBox box(QMessageBox::NoIcon, ToQString(caption), ToDisplayText(text), QMessageBox::Ok);
        box.exec();
    }
    void ShowErrorBox(const std::string& title, const std::string& text) override {
        QMessageBox box(QMessageBox::Critical, ToQString(title), ToDisplayText(text), QMessageBox::Ok);
        box.exec();
    }
    void MeasureText(const TFont& font, const std::string& text, int& width, int& height) override {
        const QFontMetrics metrics(ToQFont(font));
        const QRect r = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, ToDisplayText(text));
        width = r.width();
        height = std::max(r.height(), metrics.height());
    }
    void PopupMenu(TPopupMenu& menu, int x, int y) override {
        QMenu qmenu;
        AddItems(qmenu, menu.Items());
        qmenu.exec(QPoint(x, y));
    }
    int RunMessageLoop(TForm& form) override {
        RealizeForm(form);
        QWidget* w = widgets[&form];
        w->show();
        return QApplication::exec();
    }

private:
    static void AddItems(QMenu& qmenu, const std::vector<TMenuItem*>& items) {
        for (TMenuItem* item : items) {
            if (!item->Items().empty()) {
                AddItems(*qmenu.addMenu(ToQString(item->Caption())), item->Items());
                continue;
            }
            QAction* action = qmenu.addAction(ToQString(item->Caption()));
            QObject::connect(action, &QAction::triggered, [item] { item->Click(); });
        }
    }
};

}  // namespace

namespace {
QApplication* application = nullptr;  // created once; ShutdownQtBackend ends it before exit
QtBackend backend;
}  // namespace

void InitQtBackend(int& argc, char** argv, bool offscreen) {
    if (!application) {
        if (offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
        application = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(true);
    }
    SetBackend(&backend);
}

void ShutdownQtBackend() {
    SetBackend(nullptr);
    for (auto& [control, widget] : widgets) delete widget;
    widgets.clear();
    delete application;
    application = nullptr;
}

QWidget* WidgetFor(const TControl& control) {
    const auto it = widgets.find(&control);
    return it == widgets.end() ? nullptr : it->second;
}

void RealizeForm(TForm& form) {
    if (widgets.count(&form)) return;
    auto* widget = new FormWidget(form);
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget->move(form.Left(), form.Top());
    widgets[&form] = widget;
    form.SetPeer(std::make_unique<FormPeer>(form, widget));
    form.Peer()->Sync();
}

}  // namespace platform::qt
