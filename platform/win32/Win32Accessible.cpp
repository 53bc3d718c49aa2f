#include "platform/win32/Win32Accessible.h"

#include <oleacc.h>

#include <new>
#include <string>

#include "platform/WideText.h"

namespace qvlc::platform::win32 {

namespace {

long RoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Frame: return ROLE_SYSTEM_CLIENT;
        case AccessibleRole::Label: return ROLE_SYSTEM_STATICTEXT;
        case AccessibleRole::Text: return ROLE_SYSTEM_TEXT;
        case AccessibleRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
    }
    return ROLE_SYSTEM_CLIENT;
}

long StateOf(const AccessibleNode& node) {
    long state = 0;
    if (!node.control->Visible()) state |= STATE_SYSTEM_INVISIBLE;
    else if (!(node.states & kStateShowing)) state |= STATE_SYSTEM_OFFSCREEN;
    if (node.states & kStateFocusable) state |= STATE_SYSTEM_FOCUSABLE;
    if (node.states & kStateFocused) state |= STATE_SYSTEM_FOCUSED;
    if (node.role == AccessibleRole::Label) state |= STATE_SYSTEM_READONLY;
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

// One object of the tree: the form (its children are simple elements 1..N), or a control with a
// window of its own that a reader meets on its focus event (the memo, the icon panel), which has
// none.
class NodeAccessible : public IAccessible {
public:
    NodeAccessible(AccessibleHost& host, HWND hwnd) : host_(host), hwnd_(hwnd) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return left;
    }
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
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        return Node(child) ? S_FALSE : E_INVALIDARG;  // the children are simple elements
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        const AccessibleNode* node = Node(child);
        return node ? Text(host_.Ole(), ToWide(node->name), name) : E_INVALIDARG;
    }
    // A text's value is what its edit control holds now, the user's typing included.
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        const AccessibleNode* node = Node(child);
        if (!node || !value) return E_INVALIDARG;
        *value = nullptr;
        HWND w = node->role == AccessibleRole::Text ? host_.WindowOf(*node->control) : nullptr;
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
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].states & kStateFocused) {
                focus->vt = VT_I4;
                focus->lVal = IsForm() ? static_cast<LONG>(i + 1) : CHILDID_SELF;
                if (!IsForm() && children[i].control != Self()) focus->vt = VT_EMPTY;
            }
        return focus->vt == VT_EMPTY ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection) selection->vt = VT_EMPTY;
        return S_FALSE;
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
        if (HWND w = host_.WindowOf(*node->control)) SetFocus(w);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        const AccessibleNode* node = Node(child);
        if (!node || !left || !top || !width || !height) return E_INVALIDARG;
        POINT origin{0, 0};
        ClientToScreen(FormWindow(), &origin);
        *left = origin.x + node->left;
        *top = origin.y + node->top;
        *width = node->width;
        *height = node->height;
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
        ScreenToClient(FormWindow(), &p);
        const AccessibleNode& self = *Node(Self());
        if (!PtInNode(self, p)) return S_FALSE;
        at->vt = VT_I4;
        at->lVal = CHILDID_SELF;
        if (!IsForm()) return S_OK;
        // Windows stand above the labels; among labels the later one is drawn on top.
        const auto& children = Tree().children;
        for (size_t i = 0; i < children.size(); ++i) {
            if (!(children[i].states & kStateShowing) || !PtInNode(children[i], p)) continue;
            at->lVal = static_cast<LONG>(i + 1);
            if (children[i].control->IsWindowed()) break;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        const AccessibleNode* node = Node(child);
        if (!node) return E_INVALIDARG;
        if (!node->pressable) return DISP_E_MEMBERNOTFOUND;
        HWND w = host_.WindowOf(*node->control);
        return w && PostMessageW(w, kPressMessage, 0, 0) ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    virtual ~NodeAccessible() = default;
    const TControl* Self() const { return host_.ControlOfWindow(hwnd_); }
    bool Valid() const { return IsWindow(hwnd_) && Self() && FormOf(*Self()); }
    bool IsForm() const { return dynamic_cast<const TForm*>(Self()) != nullptr; }
    HWND FormWindow() const { return host_.WindowOf(*FormOf(*Self())); }
    static bool PtInNode(const AccessibleNode& node, POINT p) {
        using Wide = long long;  // a control may stand at the end of the integer range
        return p.x >= node.left && p.y >= node.top && p.x < Wide{node.left} + node.width &&
               p.y < Wide{node.top} + node.height;
    }
    // The form's tree, made afresh for each question: it is as current as the model.
    const AccessibleNode& Tree() {
        const TForm& form = *FormOf(*Self());
        const POINT scroll = host_.ScrollOffsetOf(form);
        HWND focus = GetFocus();
        const auto* focused = dynamic_cast<const TWinControl*>(focus ? host_.ControlOfWindow(focus) : nullptr);
        tree_ = DescribeWindow(form, focused, scroll.x, scroll.y);
        return tree_;
    }
    const AccessibleNode* Node(const TControl* control) {
        const AccessibleNode& tree = Tree();
        if (tree.control == control) return &tree;
        for (const AccessibleNode& child : tree.children)
            if (child.control == control) return &child;
        return nullptr;
    }
    // CHILDID_SELF is this object; 1..N are the form's children.
    const AccessibleNode* Node(const VARIANT& child) {
        if (child.vt != VT_I4 || !Valid()) return nullptr;
        if (child.lVal == CHILDID_SELF) return Node(Self());
        if (!IsForm()) return nullptr;
        const AccessibleNode& tree = Tree();
        if (child.lVal < 1 || child.lVal > static_cast<LONG>(tree.children.size())) return nullptr;
        return &tree.children[static_cast<size_t>(child.lVal - 1)];
    }

    AccessibleHost& host_;
    HWND hwnd_;
    LONG refs_ = 1;
    AccessibleNode tree_;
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
    if (!windowed || (!dynamic_cast<const TForm*>(control) && !windowed->OnPress && !windowed->TakesText())) return 0;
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
    const LRESULT answer = ole.lresultFromObject(__uuidof(IAccessible), wp, object);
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

}  // namespace qvlc::platform::win32
