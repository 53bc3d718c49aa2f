#include "platform/qt/QtAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <exception>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtDesignOverlay.h"

namespace qvlc::platform::qt {

namespace {

const TWinControl* FocusedControl() {
    return dynamic_cast<const TWinControl*>(ControlFor(QApplication::focusWidget()));
}

QAccessible::State StateOf(const AccessibleNode& node) {
    QAccessible::State state;
    state.invisible = !node.control->Visible();
    state.offscreen = !(node.states & kStateShowing);
    state.focusable = (node.states & kStateFocusable) != 0;
    state.focused = (node.states & kStateFocused) != 0;
    state.editable = (node.states & kStateEditable) != 0;
    state.multiLine = (node.states & kStateMultiLine) != 0;
    state.selected = state.selectable = (node.states & kStateSelected) != 0;
    return state;
}

// The press runs from the event loop: it opens a menu, which must not run inside the client's
// call.
void PressLater(QWidget* widget) {
    QPointer<QWidget> guard = widget;
    QTimer::singleShot(0, widget, [guard] {
        auto* control = dynamic_cast<TWinControl*>(ControlFor(guard.data()));
        if (!control || !control->OnPress) return;
        try {
            control->OnPress();
        } catch (const Exception& e) {
            Application().HandleException(e);
        }
    });
}

class FormAccessible;

// A label: it has no widget, so its interface is registered with Qt by itself and kept under one
// id for as long as the label is in the window.
class LabelAccessible : public QAccessibleInterface {
public:
    LabelAccessible(FormAccessible& form, const TControl* control) : form_(form), control_(control) {}
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override;

private:
    FormAccessible& form_;
    const TControl* control_;  // a key only: the label may be gone before the form hears of it
};

// The form: a frame whose children are the window's controls in reading order. The description
// is made when a client first asks and again after a change.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}
    ~FormAccessible() override {
        for (const auto& [control, id] : labelIds_) QAccessible::deleteAccessibleInterface(id);
    }
    const TForm* Form() const { return dynamic_cast<const TForm*>(ControlFor(widget())); }
    // The node of a child control, nullptr when it is not in the window.
    const AccessibleNode* NodeOf(const TControl* control) const {
        const AccessibleNode& tree = Tree();
        const auto it = index_.find(control);
        return it == index_.end() ? nullptr : &tree.children[it->second];
    }
    QPoint Origin() const { return widget()->mapToGlobal(QPoint(0, 0)); }
    // A change of the window: clients hear of it once the event loop runs.
    void ScheduleUpdate() {
        if (updatePending_) return;
        updatePending_ = true;
        QPointer<QWidget> guard = widget();
        QTimer::singleShot(0, widget(), [guard] {
            if (auto* self = dynamic_cast<FormAccessible*>(QAccessible::queryAccessibleInterface(guard.data())))
                self->Update();
        });
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const TForm* form = Form();
        if (const std::string selected = DesignSelectionOf(widget()); form && !selected.empty() && SameText(selected, form->Name()))
            state.selected = state.selectable = true;
        return state;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return ToQString(Tree().name);
        if (t == QAccessible::Description) return ToQString(Tree().description);
        return QAccessibleWidget::text(t);
    }
    // The controls in reading order, then the parts the program adds (the findings strip, the
    // banner), in their stacking order.
    int childCount() const override { return static_cast<int>(Tree().children.size() + Parts().size()); }
    QAccessibleInterface* child(int index) const override {
        const AccessibleNode& tree = Tree();
        if (index < 0) return nullptr;
        if (index >= static_cast<int>(tree.children.size())) {
            const std::vector<QWidget*> parts = Parts();
            const auto part = static_cast<size_t>(index) - tree.children.size();
            return part < parts.size() ? QAccessible::queryAccessibleInterface(parts[part]) : nullptr;
        }
        return InterfaceOf(tree.children[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        const std::vector<QWidget*> parts = Parts();
        if (const auto it = std::find(parts.begin(), parts.end(), child->object()); it != parts.end())
            return static_cast<int>(Tree().children.size()) + static_cast<int>(it - parts.begin());
        const TControl* control = nullptr;
        if (const auto* label = dynamic_cast<const LabelAccessible*>(child)) {
            for (const auto& [c, id] : labelIds_)
                if (QAccessible::accessibleInterface(id) == label) control = c;
        } else {
            control = ControlFor(child->object());
        }
        Tree();
        const auto it = index_.find(control);
        return it == index_.end() ? -1 : static_cast<int>(it->second);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = QPoint(x, y) - Origin();
        // Windows stand above the labels; among labels the later one is drawn on top.
        QAccessibleInterface* found = nullptr;
        for (const AccessibleNode& node : Tree().children) {
            if (!(node.states & kStateShowing)) continue;
            if (!QRect(node.left, node.top, node.width, node.height).contains(at)) continue;
            if (node.control->IsWindowed()) return InterfaceOf(node);
            found = InterfaceOf(node);
        }
        return found;
    }
    QAccessibleInterface* focusChild() const override {
        const TWinControl* focused = FocusedControl();
        const AccessibleNode* node = focused ? NodeOf(focused) : nullptr;
        return node ? InterfaceOf(*node) : nullptr;
    }

private:
    std::vector<QWidget*> Parts() const {
        std::vector<QWidget*> parts;
        for (QObject* child : widget()->children())
            if (auto* part = qobject_cast<QWidget*>(child); part && part->isVisible() && dynamic_cast<DescribedWidget*>(part))
                parts.push_back(part);
        return parts;
    }
    const AccessibleNode& Tree() const {
        if (!built_) {
            const TForm* form = Form();
            const QPoint scroll = form ? ScrollOffsetOf(*form) : QPoint();
            tree_ = form ? DescribeWindow(*form, FocusedControl(), scroll.x(), scroll.y()) : AccessibleNode{};
            // Design mode's selection (object names are told apart without regard to case).
            if (const std::string selected = DesignSelectionOf(widget()); !selected.empty())
                for (AccessibleNode& child : tree_.children)
                    if (SameText(child.control->Name(), selected)) child.states |= kStateSelected;
            index_.clear();
            for (size_t i = 0; i < tree_.children.size(); ++i) index_[tree_.children[i].control] = i;
            built_ = true;
        }
        return tree_;
    }
    QAccessibleInterface* InterfaceOf(const AccessibleNode& node) const {
        if (node.control->IsWindowed())
            return QAccessible::queryAccessibleInterface(WidgetFor(*node.control));
        auto it = labelIds_.find(node.control);
        if (it == labelIds_.end()) {
            auto* made = new LabelAccessible(const_cast<FormAccessible&>(*this), node.control);
            it = labelIds_.emplace(node.control, QAccessible::registerAccessibleInterface(made)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    // Tells clients what changed since the description they read: new and gone children, names,
    // descriptions, places and states.
    void Update() {
        updatePending_ = false;
        if (!built_) return;  // nobody has read the window yet
        const AccessibleNode before = tree_;
        built_ = false;
        const AccessibleNode& now = Tree();
        if (before.name != now.name) Send(QAccessible::NameChanged, this);
        if (before.description != now.description) Send(QAccessible::DescriptionChanged, this);
        std::unordered_map<const TControl*, const AccessibleNode*> old;
        for (const AccessibleNode& node : before.children) old[node.control] = &node;
        for (const AccessibleNode& node : now.children) {
            const auto it = old.find(node.control);
            if (it == old.end()) {
                Send(QAccessible::ObjectCreated, InterfaceOf(node));
                continue;
            }
            const AccessibleNode& was = *it->second;
            old.erase(it);
            QAccessibleInterface* iface = InterfaceOf(node);
            // Design mode's selection (the memo's too): AT-SPI hears it as the selected state's change.
            if ((was.states ^ node.states) & kStateSelected)
                Send(node.states & kStateSelected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove, iface);
            if (node.control->IsWindowed()) continue;  // a widget's interface tells of the rest itself
            if (was.name != node.name) Send(QAccessible::NameChanged, iface);
            if (was.description != node.description) Send(QAccessible::DescriptionChanged, iface);
            if (std::tie(was.left, was.top, was.width, was.height) != std::tie(node.left, node.top, node.width, node.height))
                Send(QAccessible::LocationChanged, iface);
            if (was.states != node.states) {
                QAccessible::State changed;
                changed.invisible = changed.offscreen = true;
                QAccessibleStateChangeEvent event(iface, changed);
                QAccessible::updateAccessibility(&event);
            }
        }
        for (const auto& [control, node] : old) {
            const auto id = labelIds_.find(control);
            if (id == labelIds_.end()) continue;
            Send(QAccessible::ObjectDestroyed, QAccessible::accessibleInterface(id->second));
            QAccessible::deleteAccessibleInterface(id->second);
            labelIds_.erase(id);
        }
    }
    static void Send(QAccessible::Event type, QAccessibleInterface* iface) {
        if (!iface) return;
        QAccessibleEvent event(iface, type);
        QAccessible::updateAccessibility(&event);
    }

    mutable AccessibleNode tree_;
    mutable bool built_ = false;
    mutable std::unordered_map<const TControl*, size_t> index_;             // child control -> its place
    mutable std::unordered_map<const TControl*, QAccessible::Id> labelIds_;  // the labels' registered ids
    bool updatePending_ = false;
};

// Whether design mode has the object's control selected, as the tree of its form marks it.
bool SelectedInDesign(const QObject* object) {
    const TControl* control = ControlFor(object);
    const TForm* form = control ? FormOf(*control) : nullptr;
    QWidget* formWidget = form ? WidgetFor(*form) : nullptr;
    const auto* iface = formWidget ? dynamic_cast<FormAccessible*>(QAccessible::queryAccessibleInterface(formWidget)) : nullptr;
    const AccessibleNode* node = iface ? iface->NodeOf(control) : nullptr;
    return node && (node->states & kStateSelected);
}

bool LabelAccessible::isValid() const { return form_.NodeOf(control_) != nullptr; }
QWindow* LabelAccessible::window() const { return form_.window(); }
QAccessibleInterface* LabelAccessible::parent() const { return &form_; }

QString LabelAccessible::text(QAccessible::Text t) const {
    const AccessibleNode* node = form_.NodeOf(control_);
    if (!node) return {};
    if (t == QAccessible::Name) return ToQString(node->name);
    if (t == QAccessible::Description) return ToQString(node->description);
    return {};
}

QRect LabelAccessible::rect() const {
    const AccessibleNode* node = form_.NodeOf(control_);
    if (!node) return {};
    // A control may stand at the end of the integer range: the sum is taken in 64 bits.
    const auto screen = [](long long origin, int offset) {
        return static_cast<int>(std::clamp<long long>(origin + offset, INT_MIN, INT_MAX));
    };
    const QPoint origin = form_.Origin();
    return {QPoint(screen(origin.x(), node->left), screen(origin.y(), node->top)), QSize(node->width, node->height)};
}

QAccessible::State LabelAccessible::state() const {
    const AccessibleNode* node = form_.NodeOf(control_);
    if (!node) {
        QAccessible::State gone;
        gone.invisible = true;
        return gone;
    }
    return StateOf(*node);
}

// A control pressed from the keyboard (the icon panel): a push button with a press action.
class ButtonAccessible : public QAccessibleWidget {
public:
    static QString PressName() { return QStringLiteral("press"); }
    explicit ButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override {
        const TControl* control = ControlFor(widget());
        if (!control) return {};
        if (t == QAccessible::Name) return ToQString(AccessibleNameOf(*control));
        if (t == QAccessible::Description) return ToQString(AccessibleDescriptionOf(*control));
        return {};
    }
    // The icon inside is part of the button, not a child of its own.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    // Named as AT-SPI names actions (and as the inspect report lists them).
    QStringList actionNames() const override { return {PressName()}; }
    void doAction(const QString& action) override {
        if (action == PressName() || action == pressAction()) PressLater(widget());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The memo: Qt's own interface of its text edit (role, name, text, editable text, caret, its
// focus action), with design mode's selection added to the states. Qt makes that interface only
// through its factory, which registers it for the widget; this one is then registered for the
// widget in its place and ends it.
class MemoAccessible : public QAccessibleInterface {
public:
    explicit MemoAccessible(QAccessibleInterface* qt) : qt_(qt), qtId_(QAccessible::uniqueId(qt)) {}
    ~MemoAccessible() override {
        // At the end of the process Qt may have ended it first.
        if (QAccessible::accessibleInterface(qtId_) == qt_) QAccessible::deleteAccessibleInterface(qtId_);
    }
    bool isValid() const override { return qt_->isValid(); }
    QObject* object() const override { return qt_->object(); }
    QWindow* window() const override { return qt_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        return qt_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return qt_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return qt_->childAt(x, y); }
    QAccessibleInterface* parent() const override { return qt_->parent(); }
    QAccessibleInterface* child(int index) const override { return qt_->child(index); }
    int childCount() const override { return qt_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override { return qt_->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return qt_->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { qt_->setText(t, text); }
    QRect rect() const override { return qt_->rect(); }
    QAccessible::Role role() const override { return qt_->role(); }
    QAccessible::State state() const override {
        QAccessible::State state = qt_->state();
        if (SelectedInDesign(qt_->object())) state.selected = state.selectable = true;
        return state;
    }
    QColor foregroundColor() const override { return qt_->foregroundColor(); }
    QColor backgroundColor() const override { return qt_->backgroundColor(); }
    void virtual_hook(int id, void* data) override { qt_->virtual_hook(id, data); }
    void* interface_cast(QAccessible::InterfaceType type) override { return qt_->interface_cast(type); }

private:
    QAccessibleInterface* qt_;
    QAccessible::Id qtId_;
};

QAccessible::Role QtRoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Frame: return QAccessible::Window;
        case AccessibleRole::Label: return QAccessible::StaticText;
        case AccessibleRole::Text: return QAccessible::EditableText;
        case AccessibleRole::PushButton: return QAccessible::Button;
        case AccessibleRole::Alert: return QAccessible::AlertMessage;
        case AccessibleRole::StatusBar: return QAccessible::StatusBar;
    }
    return QAccessible::Client;
}

// A part the program adds to a window, read from its own description.
class PartAccessible : public QAccessibleWidget {
public:
    explicit PartAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QtRoleOf(dynamic_cast<DescribedWidget&>(*widget).Describe().role)) {}
    AccessibleNode Node() const { return dynamic_cast<const DescribedWidget&>(*widget()).Describe(); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return ToQString(Node().name);
        if (t == QAccessible::Description) return ToQString(Node().description);
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const AccessibleNode node = Node();
        state.focusable = (node.states & kStateFocusable) != 0;
        state.expandable = (node.states & kStateExpandable) != 0;
        state.expanded = (node.states & kStateExpanded) != 0;
        state.collapsed = state.expandable && !state.expanded;
        return state;
    }
    QStringList actionNames() const override {
        return Node().pressable ? QStringList{ButtonAccessible::PressName()} : QStringList{};
    }
    void doAction(const QString& action) override {
        if (action != ButtonAccessible::PressName() && action != pressAction()) return;
        QPointer<QWidget> guard = widget();
        QTimer::singleShot(0, widget(), [guard] {
            if (auto* part = dynamic_cast<DescribedWidget*>(guard.data())) part->Press();
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* MakeInterface(const QString&, QObject* object);

// Qt's own interface of the memo's text edit (named by its peer), asked of Qt's factories while
// this one stands aside, wrapped.
QAccessibleInterface* MakeMemoInterface(QWidget* widget) {
    QAccessible::removeFactory(MakeInterface);
    QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(widget);
    QAccessible::installFactory(MakeInterface);
    return qt ? new MemoAccessible(qt) : nullptr;
}

QAccessibleInterface* MakeInterface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && dynamic_cast<DescribedWidget*>(widget)) return new PartAccessible(widget);
    const TControl* control = ControlFor(object);
    if (!widget || !control) return nullptr;
    if (dynamic_cast<const TForm*>(control)) return new FormAccessible(widget);
    if (const auto* windowed = dynamic_cast<const TWinControl*>(control); windowed && windowed->OnPress)
        return new ButtonAccessible(widget);
    if (dynamic_cast<const TMemo*>(control)) return MakeMemoInterface(widget);
    return nullptr;
}

// Alt and a label's marked character move the focus to the control after the label; Escape
// closes the --watch banner, as its close button does.
class AcceleratorFilter : public QObject {
protected:
    static bool DismissBanner(QObject* watched) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* window = widget ? widget->window() : nullptr;
        if (!window || !dynamic_cast<const TForm*>(ControlFor(window))) return false;
        // Design mode's layer keeps Escape (it cancels a caption being typed).
        if (window->findChild<QWidget*>(QStringLiteral("designLayer"), Qt::FindDirectChildrenOnly)) return false;
        auto* banner = window->findChild<QWidget*>(QStringLiteral("banner"), Qt::FindDirectChildrenOnly);
        auto* close = banner ? banner->findChild<QToolButton*>(QStringLiteral("close")) : nullptr;
        if (!close) return false;
        close->click();
        return true;
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) return DismissBanner(watched);
        if ((key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) != Qt::AltModifier) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* form = widget ? dynamic_cast<const TForm*>(ControlFor(widget->window())) : nullptr;
        if (!form) return false;
        // A widget of the window that is no control's (a layer over the form) keeps its keys.
        if (QWidget* focus = QApplication::focusWidget(); focus && !ControlFor(focus)) return false;
        const QString text = key->text();
        const char16_t typed = !text.isEmpty() ? text.at(0).unicode()
                               : key->key() < 0x10000 ? static_cast<char16_t>(key->key()) : u'\0';
        TWinControl* target = typed ? AcceleratorTarget(*form, typed) : nullptr;
        QWidget* targetWidget = target ? WidgetFor(*target) : nullptr;
        if (!targetWidget) return false;
        targetWidget->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
};

}  // namespace

void InstallAccessibility() { QAccessible::installFactory(MakeInterface); }

void AccessibleControlChanged(const TControl& control) {
    if (!QAccessible::isActive()) return;
    const TForm* form = FormOf(control);
    QWidget* widget = form ? WidgetFor(*form) : nullptr;
    if (!widget) return;
    if (auto* iface = dynamic_cast<FormAccessible*>(QAccessible::queryAccessibleInterface(widget)))
        iface->ScheduleUpdate();
}

void AccessiblePartShown(QWidget* part) {
    if (!QAccessible::isActive() || !part) return;
    QAccessibleEvent added(part, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&added);
    // A reader says an alert as it comes, whatever has the focus.
    if (dynamic_cast<DescribedWidget&>(*part).Describe().role == AccessibleRole::Alert) {
        QAccessibleEvent alert(part, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void AccessiblePartChanged(QWidget* part, const AccessibleNode& before) {
    if (!QAccessible::isActive() || !part) return;
    const AccessibleNode now = dynamic_cast<DescribedWidget&>(*part).Describe();
    if (now.name != before.name) {
        QAccessibleEvent event(part, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (now.description != before.description) {
        QAccessibleEvent event(part, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (now.states != before.states) {
        QAccessible::State changed;
        changed.expanded = changed.collapsed = true;
        QAccessibleStateChangeEvent event(part, changed);
        QAccessible::updateAccessibility(&event);
    }
}

std::unique_ptr<QObject> MakeAcceleratorFilter() {
    auto filter = std::make_unique<AcceleratorFilter>();
    qApp->installEventFilter(filter.get());
    return filter;
}

}  // namespace qvlc::platform::qt
