#include "platform/win32/Win32Accessible.h"

#include <oleacc.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/Text.h"
#include "platform/WideText.h"
#include "platform/win32/Dpi.h"
#include "platform/win32/Win32DesignLayer.h"

namespace qvlc::platform::win32 {

namespace {

long RoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Frame: return ROLE_SYSTEM_CLIENT;
        case AccessibleRole::Label: return ROLE_SYSTEM_STATICTEXT;
        case AccessibleRole::Text: return ROLE_SYSTEM_TEXT;
        case AccessibleRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
        case AccessibleRole::Alert: return ROLE_SYSTEM_ALERT;
        case AccessibleRole::StatusBar: return ROLE_SYSTEM_STATUSBAR;
    }
    return ROLE_SYSTEM_CLIENT;
}

long StateOf(const AccessibleNode& node) {
    long state = 0;
    if (node.control && !node.control->Visible()) state |= STATE_SYSTEM_INVISIBLE;
    else if (!(node.states & kStateShowing)) state |= STATE_SYSTEM_OFFSCREEN;
    if (node.states & kStateFocusable) state |= STATE_SYSTEM_FOCUSABLE;
    if (node.states & kStateFocused) state |= STATE_SYSTEM_FOCUSED;
    if (node.states & kStateExpandable) state |= node.states & kStateExpanded ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
    if (node.states & kStateSelected) state |= STATE_SYSTEM_SELECTED | STATE_SYSTEM_SELECTABLE;
    if (node.role == AccessibleRole::Label || node.role == AccessibleRole::Alert || node.role == AccessibleRole::StatusBar)
        state |= STATE_SYSTEM_READONLY;
    if (node.role == AccessibleRole::Frame) state &= ~STATE_SYSTEM_INVISIBLE;
    return state;
}

HRESULT Text(OleApi& ole, const std::wstring& text, BSTR* out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    *out = ole.sysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

template <class F> F Function(HMODULE library, const char* name) {
    return library ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

// What one of the program's own windows over a form says of itself (kDescribeMessage), placed
// where it lies in the form's client area, in script units; role Frame when it says nothing.
AccessibleNode DescribeOwnWindow(HWND window, HWND focus) {
    AccessibleNode node;
    if (!SendMessageW(window, kDescribeMessage, 0, reinterpret_cast<LPARAM>(&node))) return AccessibleNode{};
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    const int dpi = WindowDpi(window);
    node.left = UnscaleFromDpi(r.left, dpi);
    node.top = UnscaleFromDpi(r.top, dpi);
    node.width = UnscaleFromDpi(r.right - r.left, dpi);
    node.height = UnscaleFromDpi(r.bottom - r.top, dpi);
    if (!IsWindowVisible(window)) node.states &= ~unsigned{kStateShowing};
    if (focus == window) node.states |= kStateFocused;
    return node;
}

// The form's whole tree: its controls in reading order, then the program's own windows over it
// (the findings strip, the banner) and, in design mode, the status strip, with the selection
// marked. `windows` gets, by child, the own window a child stands for (nullptr for the others).
AccessibleNode DescribeFormWindow(const AccessibleHost& host, const TForm& form, std::vector<HWND>& windows) {
    HWND formWindow = host.WindowOf(form);
    const POINT scroll = host.ScrollOffsetOf(form);
    HWND focus = GetFocus();
    const auto* focused = dynamic_cast<const TWinControl*>(focus ? host.ControlOfWindow(focus) : nullptr);
    AccessibleNode tree = DescribeWindow(form, focused, scroll.x, scroll.y);
    windows.assign(tree.children.size(), nullptr);
    for (HWND w = formWindow ? GetWindow(formWindow, GW_CHILD) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (host.ControlOfWindow(w)) continue;
        AccessibleNode own = DescribeOwnWindow(w, focus);
        if (own.role == AccessibleRole::Frame) continue;
        tree.children.push_back(std::move(own));
        windows.push_back(w);
    }
    if (const DesignLayerClient* design = formWindow ? DesignLayerOf(formWindow) : nullptr) {
        const DesignPicture picture = design->Picture();
        // Object names are told apart without regard to case, as the language does.
        if (!picture.selected.empty() && SameText(picture.selected, form.Name())) tree.states |= kStateSelected;
        for (AccessibleNode& child : tree.children)
            if (child.control && !picture.selected.empty() && SameText(child.control->Name(), picture.selected))
                child.states |= kStateSelected;
        AccessibleNode status = DescribeDesignStatus(picture.status);
        const RECT area = DesignStatusArea(formWindow);
        const int dpi = WindowDpi(formWindow);
        status.left = UnscaleFromDpi(area.left, dpi);
        status.top = UnscaleFromDpi(area.top, dpi);
        status.width = UnscaleFromDpi(area.right - area.left, dpi);
        status.height = UnscaleFromDpi(area.bottom - area.top, dpi);
        tree.children.push_back(std::move(status));
        windows.push_back(nullptr);
    }
    return tree;
}

// One object of the tree: the form (its children are simple elements 1..N, then the parts the
// program adds: its own windows over the form, which are objects of their own, and design mode's
// status strip), a control with a window of its own that a reader meets on its focus event (the
// memo, the icon panel), which has none, or one of the program's own windows (the banner, the
// findings strip), which describes itself (kDescribeMessage).
class NodeAccessible : public IAccessible, public IOleWindow {
public:
    NodeAccessible(AccessibleHost& host, HWND hwnd) : host_(host), hwnd_(hwnd) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
        } else if (riid == IID_IOleWindow) {
            *out = static_cast<IOleWindow*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return left;
    }
    // IOleWindow: the window the object stands for (WindowFromAccessibleObject asks it).
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (!window) return E_INVALIDARG;
        *window = hwnd_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IDispatch: clients call the methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_INVALIDARG;
        *parent = nullptr;
        if (!Valid()) return CO_E_OBJNOTCONNECTED;
        HWND above = IsForm() ? hwnd_ : GetAncestor(hwnd_, GA_ROOT);
        const LONG id = IsForm() ? OBJID_WINDOW : OBJID_CLIENT;
        return host_.Ole().accessibleObjectFromWindow(above, static_cast<DWORD>(id), IID_IDispatch,
                                                      reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (!count) return E_INVALIDARG;
        *count = 0;
        if (!Valid()) return CO_E_OBJNOTCONNECTED;
        if (IsForm()) *count = static_cast<LONG>(Tree().children.size());
        return S_OK;
    }
    // The program's own windows over the form are objects of their own; the controls are simple
    // elements.
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        const AccessibleNode* node = Node(child);
        if (!node) return E_INVALIDARG;
        HWND own = node->control || node == &tree_ ? nullptr : WindowOfNode(*node);
        if (!own) return S_FALSE;
        return host_.Ole().accessibleObjectFromWindow(own, static_cast<DWORD>(OBJID_CLIENT), IID_IDispatch,
                                                      reinterpret_cast<void**>(out));
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        const AccessibleNode* node = Node(child);
        return node ? Text(host_.Ole(), ToWide(node->name), name) : E_INVALIDARG;
    }
    // A text's value is what its edit control holds now, the user's typing included; a status
    // bar's is its text.
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        const AccessibleNode* node = Node(child);
        if (!node || !value) return E_INVALIDARG;
        *value = nullptr;
        if (node->role == AccessibleRole::StatusBar) return Text(host_.Ole(), ToWide(node->name), value);
        HWND w = node->role == AccessibleRole::Text && node->control ? host_.WindowOf(*node->control) : nullptr;
        if (!w) return S_FALSE;
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
        return Text(host_.Ole(), text, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        const AccessibleNode* node = Node(child);
        return node ? Text(host_.Ole(), ToWide(node->description), description) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        const AccessibleNode* node = Node(child);
        if (!node || !role) return E_INVALIDARG;
        role->vt = VT_I4;
        role->lVal = RoleOf(node->role);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const AccessibleNode* node = Node(child);
        if (!node || !state) return E_INVALIDARG;
        state->vt = VT_I4;
        state->lVal = StateOf(*node);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
        if (help) *help = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
        if (shortcut) *shortcut = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) return E_INVALIDARG;
        focus->vt = VT_EMPTY;
        if (!Valid()) return CO_E_OBJNOTCONNECTED;
        const auto& children = Tree().children;
        if (!IsForm()) {
            if (tree_.states & kStateFocused) focus->vt = VT_I4, focus->lVal = CHILDID_SELF;
        } else {
            for (size_t i = 0; i < children.size(); ++i)
                if (children[i].states & kStateFocused) focus->vt = VT_I4, focus->lVal = static_cast<LONG>(i + 1);
        }
        return focus->vt == VT_EMPTY ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection) return E_INVALIDARG;
        selection->vt = VT_EMPTY;
        if (!Valid() || !IsForm()) return S_FALSE;
        const auto& children = Tree().children;
        if (tree_.states & kStateSelected) selection->vt = VT_I4, selection->lVal = CHILDID_SELF;
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].states & kStateSelected) selection->vt = VT_I4, selection->lVal = static_cast<LONG>(i + 1);
        return selection->vt == VT_EMPTY ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        const AccessibleNode* node = Node(child);
        if (!node || !action) return E_INVALIDARG;
        return node->pressable ? Text(host_.Ole(), L"Press", action) : (*action = nullptr, S_FALSE);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        const AccessibleNode* node = Node(child);
        if (!node) return E_INVALIDARG;
        if (!(flags & SELFLAG_TAKEFOCUS) || !(node->states & kStateFocusable)) return S_FALSE;
        if (HWND w = WindowOfNode(*node)) SetFocus(w);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        const AccessibleNode* node = Node(child);
        if (!node || !left || !top || !width || !height) return E_INVALIDARG;
        HWND form = FormWindow();
        POINT origin{0, 0};
        ClientToScreen(form, &origin);
        // The tree is in script units; the window is drawn at its monitor's DPI.
        const int dpi = WindowDpi(form);
        *left = origin.x + ScaleToDpi(node->left, dpi);
        *top = origin.y + ScaleToDpi(node->top, dpi);
        *width = ScaleToDpi(node->width, dpi);
        *height = ScaleToDpi(node->height, dpi);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT* end) override {
        if (end) end->vt = VT_EMPTY;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* at) override {
        if (!at) return E_INVALIDARG;
        at->vt = VT_EMPTY;
        if (!Valid()) return CO_E_OBJNOTCONNECTED;
        POINT p{x, y};
        HWND form = FormWindow();
        ScreenToClient(form, &p);
        const int dpi = WindowDpi(form);
        p = {UnscaleFromDpi(p.x, dpi), UnscaleFromDpi(p.y, dpi)};
        const AccessibleNode& self = Tree();
        if (!PtInNode(self, p)) return S_FALSE;
        at->vt = VT_I4;
        at->lVal = CHILDID_SELF;
        if (!IsForm()) return S_OK;
        // The program's own parts stand above the controls, windows above the labels; among
        // labels the later one is drawn on top.
        const auto& children = tree_.children;
        const auto rank = [](const AccessibleNode& node) { return !node.control ? 2 : node.control->IsWindowed() ? 1 : 0; };
        int best = -1;
        for (size_t i = 0; i < children.size(); ++i) {
            if (!(children[i].states & kStateShowing) || !PtInNode(children[i], p) || rank(children[i]) < best) continue;
            best = rank(children[i]);
            at->lVal = static_cast<LONG>(i + 1);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        const AccessibleNode* node = Node(child);
        if (!node) return E_INVALIDARG;
        if (!node->pressable) return DISP_E_MEMBERNOTFOUND;
        HWND w = WindowOfNode(*node);
        return w && PostMessageW(w, kPressMessage, 0, 0) ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    virtual ~NodeAccessible() = default;
    const TControl* Self() const { return host_.ControlOfWindow(hwnd_); }
    // One of the program's own windows over a form, which has no control.
    bool IsOwnWindow() const { return !Self() && host_.ControlOfWindow(GetParent(hwnd_)); }
    bool Valid() const { return IsWindow(hwnd_) && (IsOwnWindow() || (Self() && FormOf(*Self()))); }
    bool IsForm() const { return dynamic_cast<const TForm*>(Self()) != nullptr; }
    HWND FormWindow() const { return IsOwnWindow() ? GetParent(hwnd_) : host_.WindowOf(*FormOf(*Self())); }
    static bool PtInNode(const AccessibleNode& node, POINT p) {
        using Wide = long long;  // a control may stand at the end of the integer range
        return p.x >= node.left && p.y >= node.top && p.x < Wide{node.left} + node.width &&
               p.y < Wide{node.top} + node.height;
    }
    // The window a node stands for: a control's, or one of the program's own; nullptr for a
    // window-less node.
    HWND WindowOfNode(const AccessibleNode& node) const {
        if (node.control) return host_.WindowOf(*node.control);
        if (&node == &tree_) return hwnd_;
        const auto at = static_cast<size_t>(&node - tree_.children.data());
        return at < windows_.size() ? windows_[at] : nullptr;
    }
    // This object's node, made afresh for each question: it is as current as the model. The
    // form's is its whole tree; a control's, one of the form's children; an own window's, what
    // the window says of itself.
    const AccessibleNode& Tree() {
        windows_.clear();
        if (IsOwnWindow()) {
            tree_ = DescribeOwnWindow(hwnd_, GetFocus());
            return tree_;
        }
        const TForm& form = *FormOf(*Self());
        const AccessibleNode tree = DescribeFormWindow(host_, form, windows_);
        if (IsForm()) {
            tree_ = tree;
        } else {
            windows_.clear();
            for (const AccessibleNode& child : tree.children)
                if (child.control == Self()) tree_ = child;
        }
        return tree_;
    }
    // CHILDID_SELF is this object; 1..N are the form's children.
    const AccessibleNode* Node(const VARIANT& child) {
        if (child.vt != VT_I4 || !Valid()) return nullptr;
        const AccessibleNode& tree = Tree();
        if (child.lVal == CHILDID_SELF) return &tree;
        if (!IsForm()) return nullptr;
        if (child.lVal < 1 || child.lVal > static_cast<LONG>(tree.children.size())) return nullptr;
        return &tree.children[static_cast<size_t>(child.lVal - 1)];
    }

    AccessibleHost& host_;
    HWND hwnd_;
    LONG refs_ = 1;
    AccessibleNode tree_;
    std::vector<HWND> windows_;  // by child: the program's own window it stands for, else nullptr
};

// The form's child id of a control: its place in reading order, 1-based; 0 for none.
LONG ChildIdOf(const TForm& form, const TControl& control) {
    const AccessibleNode tree = DescribeWindow(form, nullptr);
    for (size_t i = 0; i < tree.children.size(); ++i)
        if (tree.children[i].control == &control) return static_cast<LONG>(i + 1);
    return 0;
}

}  // namespace

bool OleApi::Load() {
    if (!tried) {
        tried = true;
        HMODULE com = LoadLibraryW(L"ole32.dll"), automation = LoadLibraryW(L"oleaut32.dll");
        HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
        coInitializeEx = Function<decltype(coInitializeEx)>(com, "CoInitializeEx");
        sysAllocStringLen = Function<decltype(sysAllocStringLen)>(automation, "SysAllocStringLen");
        lresultFromObject = Function<decltype(lresultFromObject)>(oleacc, "LresultFromObject");
        accessibleObjectFromWindow = Function<decltype(accessibleObjectFromWindow)>(oleacc, "AccessibleObjectFromWindow");
    }
    return coInitializeEx && sysAllocStringLen && lresultFromObject && accessibleObjectFromWindow;
}

LRESULT AnswerGetObject(AccessibleHost& host, HWND hwnd, WPARAM wp, LPARAM lp) {
    if (static_cast<LONG>(lp) != OBJID_CLIENT) return 0;
    const TControl* control = host.ControlOfWindow(hwnd);
    const auto* windowed = dynamic_cast<const TWinControl*>(control);
    const bool own = !control && host.ControlOfWindow(GetParent(hwnd));
    if (!own && (!windowed || (!dynamic_cast<const TForm*>(control) && !windowed->OnPress && !windowed->TakesText())))
        return 0;
    // The object is handed to the client through COM, which this thread starts on the first
    // question (a window nobody asks about costs nothing of it).
    OleApi& ole = host.Ole();
    if (!host.ClientAsked()) {
        if (!ole.Load()) return 0;
        const HRESULT started = ole.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(started) && started != RPC_E_CHANGED_MODE) return 0;
        host.SetClientAsked();
    }
    auto* object = new (std::nothrow) NodeAccessible(host, hwnd);
    if (!object) return 0;
    const LRESULT answer = ole.lresultFromObject(__uuidof(IAccessible), wp, static_cast<IAccessible*>(object));
    object->Release();
    return FAILED(static_cast<HRESULT>(answer)) ? 0 : answer;
}

void NotifyAccessibleChange(const AccessibleHost& host, const TControl& control) {
    if (!host.ClientAsked()) return;
    const TForm* form = FormOf(control);
    HWND window = form ? host.WindowOf(*form) : nullptr;
    if (!window) return;
    const LONG id = form == &control ? CHILDID_SELF : ChildIdOf(*form, control);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, id);
}

void NotifyAccessibleStructure(const AccessibleHost& host, const TControl& control) {
    if (!host.ClientAsked()) return;
    const TForm* form = FormOf(control);
    if (HWND window = form ? host.WindowOf(*form) : nullptr)
        NotifyWinEvent(EVENT_OBJECT_REORDER, window, OBJID_CLIENT, CHILDID_SELF);
}

void NotifyOwnWindow(HWND window, DWORD event) { NotifyWinEvent(event, window, OBJID_CLIENT, CHILDID_SELF); }

void NotifyDesignLayer(const AccessibleHost& host, const TForm& form, DesignLayerChange change) {
    HWND window = host.WindowOf(form);
    if (!window || (!change.status && !change.selection)) return;
    std::vector<HWND> windows;
    const AccessibleNode tree = DescribeFormWindow(host, form, windows);
    // The status strip is the last child; the selection is the frame or one of the controls.
    const auto count = static_cast<LONG>(tree.children.size());
    if (change.status && count > 0) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, count);
    if (!change.selection) return;
    LONG selected = tree.states & kStateSelected ? CHILDID_SELF : -1;
    for (LONG i = 0; i < count; ++i)
        if (tree.children[static_cast<size_t>(i)].states & kStateSelected) selected = i + 1;
    if (selected >= 0) NotifyWinEvent(EVENT_OBJECT_SELECTION, window, OBJID_CLIENT, selected);
}

}  // namespace qvlc::platform::win32
