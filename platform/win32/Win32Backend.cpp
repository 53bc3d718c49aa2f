// The native Windows backend: real Win32 windows mirror the model's controls. The form is a
// top-level window, its labels are painted by it (windowless), the memo is an EDIT control, hints
// are a tooltip control, message boxes and the popup menu are the system's own. Every text it
// shows or measures is read from the script's bytes by ToWide (valid UTF-8 as UTF-8, other bytes
// as Latin-1), as the Linux build shows them.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <map>
#include <tuple>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/Caption.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/MemoHold.h"
#include "platform/NativeBackend.h"
#include "platform/Peers.h"
#include "platform/WideText.h"
#include "platform/WindowLayout.h"
#include "platform/WindowlessSurface.h"
#include "platform/win32/Banner.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Dpi.h"
#include "platform/win32/FolderWatch.h"
#include "platform/win32/LoopPost.h"
#include "platform/win32/MemoFill.h"
#include "platform/win32/TextBox.h"
#include "platform/win32/Win32Accessible.h"
#include "platform/win32/Win32DesignLayer.h"

namespace qvlc::platform::win32 {

// ---- texts ----

namespace {

// Carriage returns in hints, message boxes and memo lines are line breaks; the system's controls
// want each as CR LF.
std::wstring ToDisplayText(std::string_view bytes) {
    const std::wstring text = ToWide(bytes);
    std::wstring shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (const size_t brk = BreakLength(std::wstring_view(text), i)) {
            shown += L"\r\n";
            i += brk;
        } else {
            shown += text[i++];
        }
    }
    return shown;
}

// A caption as a label draws it (see Caption.h): its lines, each with its accelerator's "&"
// mark for DrawText, which underlines the character after an "&" and shows "&&" as one "&".
std::vector<std::wstring> CaptionLines(const std::string& caption) {
    const std::wstring text = ToWide(caption);
    std::vector<std::wstring> lines(1);
    ReadCaption(
        std::wstring_view(text),
        [&](wchar_t c, bool accelerator) {
            if (accelerator || c == L'&') lines.back() += L'&';
            lines.back() += c;
        },
        [&](std::wstring_view) { lines.emplace_back(); });
    return lines;
}

constexpr UINT kCaptionFormat = DT_SINGLELINE | DT_LEFT | DT_TOP;
constexpr long long kMaxControlSize = 16777215;  // as large as a control may be

// System colours are the system's own; others are red in the low byte, as a COLORREF.
COLORREF ToColorRef(TColor color) {
    const auto bits = static_cast<uint32_t>(color);
    if (bits & 0x80000000u) return GetSysColor(static_cast<int>(bits & 0xFFu));
    return bits & 0xFFFFFFu;
}

// Fills a rectangle with a colour without making a brush.
void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    const COLORREF old = SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// ---- fonts and the icon ----

// One GDI font per face and size, kept for the program's life: scripts use a handful.
class FontCache {
public:
    FontCache() = default;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    ~FontCache() {
        for (auto& entry : fonts_) DeleteObject(entry.second);
    }
    // Font sizes are points at 96 pixels per inch (the script's units), drawn at a screen's DPI;
    // texts are measured in the font as the screen shows it.
    HFONT Get(const TFont& font, int dpi = kBaseDpi) {
        const int points = font.size > 0 ? font.size : 8;
        auto key = std::make_tuple(font.name, points, dpi);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        const int pixels = std::max(1, (points * dpi + 36) / 72);
        HFONT made = CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                 ToWide(font.name).c_str());
        if (!made) made = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        return fonts_.emplace(std::move(key), made).first->second;
    }

private:
    std::map<std::tuple<std::string, int, int>, HFONT> fonts_;
};

// A system icon and its size, destroyed with it.
class DrawnIcon {
public:
    DrawnIcon() = default;
    DrawnIcon(HICON icon, SIZE size) : icon_(icon), size_(size) {}
    DrawnIcon(DrawnIcon&& other) noexcept : icon_(std::exchange(other.icon_, nullptr)), size_(other.size_) {}
    DrawnIcon& operator=(DrawnIcon&& other) noexcept {
        if (this != &other) {
            Drop();
            icon_ = std::exchange(other.icon_, nullptr);
            size_ = other.size_;
        }
        return *this;
    }
    ~DrawnIcon() { Drop(); }
    HICON Handle() const { return icon_; }
    SIZE Size() const { return size_; }

private:
    void Drop() {
        if (icon_) DestroyIcon(icon_);
        icon_ = nullptr;
    }
    HICON icon_ = nullptr;
    SIZE size_{0, 0};
};

// The image nearest to 32 x 32 script units at a DPI, drawn at its own size in script units.
constexpr int kImageIconSize = 32;
DrawnIcon MakeIcon(const std::string& data, int dpi) {
    std::vector<IconEntry> entries;
    if (!ReadIconDirectory(data, entries)) return {};
    const int wanted = ScaleToDpi(kImageIconSize, dpi);
    const size_t best = ChooseIconImage(entries, wanted, wanted,
                                        [](const IconEntry& e) { return IconSize{e.width, e.height}; });
    if (best >= entries.size() || entries[best].size > static_cast<size_t>(INT_MAX)) return {};
    const IconEntry& e = entries[best];
    // The system reads the image's own bytes: 32-bit, palette and PNG images alike.
    auto* bytes = reinterpret_cast<PBYTE>(const_cast<char*>(data.data() + e.offset));
    HICON icon = CreateIconFromResourceEx(bytes, static_cast<DWORD>(e.size), TRUE, 0x00030000, e.width, e.height,
                                          LR_DEFAULTCOLOR);
    return {icon, {ScaleToDpi(e.width, dpi), ScaleToDpi(e.height, dpi)}};
}

// The application's icon as the image controls draw it, keyed by the DPI it is drawn at.
using IconCache = platform::IconCache<DrawnIcon, int>;

// ---- peers ----

class Win32Backend;
class WindowPeer;
class SurfacePeer;
class GraphicPeer;
class MemoPeer;

class Win32Peer : public ControlPeer {
public:
    Win32Peer(Win32Backend& backend, TControl& control);
    ~Win32Peer() override;
    TControl& Model() const { return model_; }
    virtual HWND Window() const { return nullptr; }
    // Where a child's position 0,0 lies in this control's window.
    virtual POINT ChildOrigin(const TControl&) const { return {0, 0}; }
    // A child moved, changed its size or was shown or hidden.
    virtual void ChildMoved() {}
    virtual GraphicPeer* AsGraphic() { return nullptr; }
    virtual SurfacePeer* AsSurface() { return nullptr; }
    virtual WindowPeer* AsWindow() { return nullptr; }

protected:
    Win32Backend& backend_;

private:
    TControl& model_;
};

Win32Peer* PeerOf(const TControl& control) { return dynamic_cast<Win32Peer*>(control.Peer()); }

HWND PeerWindow(const TControl& control) {
    const Win32Peer* peer = PeerOf(control);
    return peer ? peer->Window() : nullptr;
}

GraphicPeer* GraphicPeerOf(const TControl& control) {
    Win32Peer* peer = PeerOf(control);
    return peer ? peer->AsGraphic() : nullptr;
}

// Where a control lies in its parent's window, in pixels at a DPI: its edges are scaled, so
// controls that meet in the script meet on the screen.
RECT PlaceOf(const TControl& control, int dpi) {
    POINT origin{0, 0};
    if (control.Parent())
        if (const Win32Peer* parent = PeerOf(*control.Parent())) origin = parent->ChildOrigin(control);
    const int left = control.Left() + origin.x, top = control.Top() + origin.y;
    return {ScaleToDpi(left, dpi), ScaleToDpi(top, dpi), ScaleToDpi(left + control.Width(), dpi),
            ScaleToDpi(top + control.Height(), dpi)};
}

// Children of windowed controls: graphic ones (drawn on the parent) below, windowed ones above,
// each group in the model's back-to-front order.
void Restack(const TWinControl& parent, std::vector<const TControl*>& lastOrder) {
    const bool restacked = platform::Restack(parent, lastOrder, [](const TControl& c) {
        if (HWND w = PeerWindow(c)) SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    });
    if (!restacked) return;
    if (HWND surface = PeerWindow(parent)) InvalidateRect(surface, nullptr, TRUE);
}

// A control with a window of its own: it serves the pointer events of its control (enter and
// leave as the pointer comes and goes over the window or its children, a click as the left
// button goes down and up inside it) and its hint.
class WindowPeer : public Win32Peer {
public:
    WindowPeer(Win32Backend& backend, TControl& control) : Win32Peer(backend, control) {}
    ~WindowPeer() override;
    HWND Window() const override { return hwnd_; }
    WindowPeer* AsWindow() override { return this; }
    // A message of the window before the default handling; true when it is answered.
    virtual bool Handle(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
    // A pointer message, after the default handling.
    virtual void ObservePointer(UINT msg, LPARAM lp);
    // The text the tooltip shows at a point of the window (client coordinates); empty for none.
    virtual const std::wstring& TipAt(POINT) const { return tip_; }
    // The colours of a system control (WM_CTLCOLOR...): true, with its brush, for a peer that
    // sets them.
    virtual bool Colors(HDC, LRESULT&) { return false; }
    // The colours of a child window, which asks this window for them.
    bool ChildColors(HWND child, HDC dc, LRESULT& brush) const;
    // Whether the pointer is over the window or one of its children.
    bool PointerWithin() const;
    void Attach(HWND hwnd);
    void Detached();

protected:
    // The parts of a control that every windowed peer mirrors; the parent hears when it moved.
    void SyncCommon();
    void LeaveIfOutside();
    // A new window is placed afresh.
    void ResetPlacement() { placed_ = {INT_MIN, INT_MIN, INT_MIN, INT_MIN}; }
    HWND hwnd_ = nullptr;
    std::wstring tip_;

private:
    void Enter();
    WindowPeer* ParentPeer() const {
        Win32Peer* parent = Model().Parent() ? PeerOf(*Model().Parent()) : nullptr;
        return parent ? parent->AsWindow() : nullptr;
    }
    bool hovered_ = false;   // the pointer is over the window or a child of it
    bool tracking_ = false;  // the system reports when the pointer leaves the window
    bool pressed_ = false;   // the left button went down inside the window
    RECT placed_{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
};

RECT ToRect(const SurfaceRect& r) { return {r.left, r.top, r.left + r.width, r.top + r.height}; }
SurfaceRect ToSurfaceRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// The peer of a windowless control: its windowed parent's window paints it in its area and
// serves its hint and pointer events.
class GraphicPeer : public Win32Peer, public WindowlessChild {
public:
    GraphicPeer(Win32Backend& backend, TControl& control, SurfacePeer* surface);
    ~GraphicPeer() override;
    GraphicPeer* AsGraphic() override { return this; }
    void Sync() override;
    // Follows the parent's scrolled content; the parent repaints itself as a whole.
    void Place();
    // The area on the parent's window; empty while the control is hidden.
    RECT ShownArea() const { return ToRect(Area()); }
    const std::wstring& Tip() const { return tip_; }
    bool PointerInside() const;
    // Draws the control with the origin at its top-left corner.
    virtual void Paint(HDC dc) const = 0;

private:
    std::wstring tip_;
};

const GraphicPeer& GraphicPeerOf(const WindowlessChild& child) { return static_cast<const GraphicPeer&>(child); }

// The window of a windowed control that also shows its windowless children (see
// WindowlessSurface.h): it paints them below its child windows and passes on the pointer events
// and hints that are theirs.
class SurfacePeer : public WindowPeer, public WindowlessSurface {
public:
    SurfacePeer(Win32Backend& backend, TWinControl& control) : WindowPeer(backend, control), WindowlessSurface(control) {}
    SurfacePeer* AsSurface() override { return this; }
    const std::wstring& TipAt(POINT at) const override;
    void ObservePointer(UINT msg, LPARAM lp) override;
    // A surface holds the system's controls (the memo's edit control) and gives them their colours.
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        if (msg != WM_CTLCOLOREDIT && msg != WM_CTLCOLORSTATIC) return false;
        return ChildColors(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp), result);
    }

protected:
    // Paints the windowless children that meet the area to repaint, back to front.
    void PaintGraphicChildren(HDC dc, const RECT& dirty) const;
    void Repaint(const SurfaceRect& area) override {
        const RECT r = ToRect(area);
        if (hwnd_) InvalidateRect(hwnd_, &r, TRUE);
    }
    void HoverChanging() override;
    std::vector<const TControl*> stacked_;
};

// ---- the backend ----

class Win32Backend : public Backend, public AccessibleHost, private PeerFactory {
public:
    explicit Win32Backend(bool hidden);
    ~Win32Backend() override;

    void ShowMessage(const std::string& caption, const std::string& text) override {
        ShowBox(caption, text, MB_OK);
    }
    void ShowErrorBox(const std::string& title, const std::string& text) override {
        ShowBox(title, text, MB_OK | MB_ICONERROR);
    }
    // Yes saves, No does not, Cancel (or closing the box) keeps the window.
    SaveAnswer AskToSave(const std::string& caption, const std::string& text) override {
        const int answer = ShowBox(caption, text, MB_YESNOCANCEL | MB_ICONQUESTION);
        return answer == IDYES ? SaveAnswer::Save : answer == IDNO ? SaveAnswer::DontSave : SaveAnswer::Cancel;
    }
    void MeasureText(const TFont& font, const std::string& text, int& width, int& height) override;
    TMenuItem* PopupMenu(TPopupMenu& menu, int x, int y) override;
    int RunMessageLoop(TForm& form) override;
    void RealizeControl(TControl& control) override;
    void ShowForm(TForm& form) override;
    void MeasureFrame(TForm& form) override;
    void DesktopSize(int& width, int& height) override;
    bool WorkArea(int& left, int& top, int& width, int& height) override;
    bool PointerOver(const TControl& control) override;
    bool FormActive(const TForm& form) override;
    void MainFormReplaced(TForm& form) override {
        if (runningForm_) runningForm_ = &form;
    }
    void WatchFiles(const std::vector<std::string>& paths, std::function<void()> changed) override;
    void ShowBanner(TForm& form, const std::string& text) override;
    void ShowDesignLayer(TForm& form, DesignLayerClient* client) override {
        // The design layer takes the form's keys (Tab, the arrows): the focus rules stand aside.
        if (client) designed_.insert(&form);
        else designed_.erase(&form);
        NotifyDesignLayer(*this, form, win32::ShowDesignLayer(PeerWindow(form), client));
    }
    void ShowFindings(TForm& form, const std::vector<std::string>& findings) override;
    void Post(std::function<void()> work) override { posted_.Post(std::move(work)); }
    void ActivateForm(TForm& form) override {
        HWND window = PeerWindow(form);
        if (!window) return;
        if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
        // Raised on the screen whether or not the system lets a program in the background take
        // the foreground (it may flash the window's taskbar button instead).
        BringWindowToTop(window);
        SetForegroundWindow(window);
    }
    // The watch timer's tick: the watcher compares the files' stamps itself.
    void CallFilesChanged();

    // Removes every peer from the model and destroys the windows, before the backend goes.
    void DropPeers();
    TForm* RunningForm() const { return runningForm_; }
    // The DPI the windows are drawn at: the form's monitor's (one form is shown at a time).
    int Dpi() const { return dpi_; }
    // The form moved to a monitor of another DPI: every control is placed and drawn again.
    void DpiChanged(TForm& form, int dpi);
    // Writes the form's client area as a PNG file; "" when written, else why not.
    std::string SaveClientArea(TForm& form, const std::string& path);
    // The banner's letters: the system's 8-point dialog font at the windows' DPI.
    HFONT BannerFont() { return fonts_.Get(TFont{}, dpi_); }
    FontCache& Fonts() { return fonts_; }
    IconCache& Icons() { return icons_; }
    HINSTANCE Instance() const { return instance_; }
    void AddPeer(Win32Peer* peer) { peers_.Add(peer); }
    void RemovePeer(Win32Peer* peer) { peers_.Remove(peer); }
    void AddWindow(HWND hwnd, WindowPeer* peer) { windows_[hwnd] = peer; }
    void RemoveWindow(HWND hwnd) { windows_.erase(hwnd); }
    WindowPeer* WindowPeerOf(HWND hwnd) const {
        const auto it = windows_.find(hwnd);
        return it == windows_.end() ? nullptr : it->second;
    }
    // The tooltip of a window's top-level form; every window of a form is a tool of it.
    void AddTool(HWND hwnd);
    void AddTooltip(HWND tooltip) {
        tooltips_.push_back(tooltip);
        ApplyHintSettings(tooltip);
    }
    void RemoveTooltip(HWND tooltip) { std::erase(tooltips_, tooltip); }
    // While a form is first shown, memos take their text once its window is mapped (MemoHold.h).
    MemoHold<MemoPeer>& MemoTexts() { return memoTexts_; }
    // The window that owns boxes and menus: the running form's, else a hidden one of our own.
    HWND OwnerWindow();
    // AccessibleHost: what the accessible objects ask.
    TControl* ControlOfWindow(HWND hwnd) const override {
        WindowPeer* peer = WindowPeerOf(hwnd);
        return peer ? &peer->Model() : nullptr;
    }
    HWND WindowOf(const TControl& control) const override { return PeerWindow(control); }
    POINT ScrollOffsetOf(const TForm& form) const override;
    bool ClientAsked() const override { return clientAsked_; }
    void SetClientAsked() override { clientAsked_ = true; }
    OleApi& Ole() override { return ole_; }
    // Tab, Shift+Tab, the labels' accelerators (Alt and the marked character) and Escape (closes
    // the --watch banner), before the focused window sees them; true when the key was used.
    bool TakeFocusKey(const MSG& msg);
    // Moves the focus to a control's window; byKeyboard shows the focus mark.
    void Focus(const TWinControl* control, bool byKeyboard) {
        HWND w = control ? PeerWindow(*control) : nullptr;
        if (!w) return;
        focusByKeyboard_ = byKeyboard;
        SetFocus(w);
        focusByKeyboard_ = false;
    }
    bool FocusByKeyboard() const { return focusByKeyboard_; }

private:
    std::unique_ptr<ControlPeer> PeerFor(TForm& form) override;
    std::unique_ptr<ControlPeer> PeerFor(TLabel& label) override;
    std::unique_ptr<ControlPeer> PeerFor(TMemo& memo) override;
    std::unique_ptr<ControlPeer> PeerFor(TPanel& panel) override;
    std::unique_ptr<ControlPeer> PeerFor(TImage& image) override;
    // Makes the window and peer of one control below a parent peer; its children follow.
    void MakePeers(TControl& control, Win32Peer* parent);
    void RealizeForm(TForm& form);
    void ApplyHintSettings(HWND tooltip) const;
    int ShowBox(const std::string& caption, const std::string& text, UINT type);

    HINSTANCE instance_;
    bool hidden_;
    HDC measureDC_;                         // a memory device context for measuring texts
    TForm* runningForm_ = nullptr;          // the form whose closing ends the message loop
    Win32Peer* parentPeer_ = nullptr;       // while peers are made: the peer the next one goes into
    MemoHold<MemoPeer> memoTexts_;          // held while ShowForm realises and maps a form
    PeerRegistry<Win32Peer> peers_;         // every peer, so the windows go before the backend
    std::unordered_map<HWND, WindowPeer*> windows_;
    std::vector<HWND> tooltips_;
    HWND ownerWindow_ = nullptr;
    int boxesOpen_ = 0;                     // message boxes and menus open now
    bool clientAsked_ = false;              // an assistive client asked for an object
    OleApi ole_;                            // COM and oleacc, loaded when a client first asks
    bool focusByKeyboard_ = false;          // set while Tab or an accelerator moves the focus
    std::unordered_set<const TForm*> designed_;  // forms under a design layer, which takes their keys
    int dpi_ = SystemDpi();                 // pixels per inch of the windows' monitor
    UINT_PTR watchTimer_ = 0;               // asks the files once a second where folders are not watched
    HWND watchWindow_ = nullptr;            // hears the folder watch
    std::unique_ptr<FolderWatch> folderWatch_;
    std::function<void()> filesChanged_;
    FontCache fonts_;
    IconCache icons_;
    LoopPost posted_{instance_};           // work other threads hand to the message loop
};

Win32Peer::Win32Peer(Win32Backend& backend, TControl& control) : backend_(backend), model_(control) {
    backend_.AddPeer(this);
}
Win32Peer::~Win32Peer() { backend_.RemovePeer(this); }

// ---- window procedures ----

constexpr const wchar_t* kFormClass = L"QvlcForm";
constexpr const wchar_t* kPanelClass = L"QvlcPanel";
constexpr const wchar_t* kImageClass = L"QvlcImage";
constexpr UINT kScrollUpdateMessage = WM_APP + 1;  // auto scroll is worked out once for many moves

bool IsPointerMessage(UINT msg) {
    return msg == WM_MOUSEMOVE || msg == WM_MOUSELEAVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP;
}

// A message for a window's peer: the peer answers it, or the default handling runs and the peer
// then watches the pointer messages; when the window goes, the peer is unhooked from it.
template <class Default, class Unhook>
LRESULT Dispatch(WindowPeer& peer, UINT msg, WPARAM wp, LPARAM lp, Default callDefault, Unhook unhook) {
    LRESULT result = 0;
    if (peer.Handle(msg, wp, lp, result)) return result;
    if (msg == WM_NCDESTROY) {
        unhook();
        peer.Detached();
        return callDefault();
    }
    result = callDefault();
    if (IsPointerMessage(msg)) peer.ObservePointer(msg, lp);
    return result;
}

// The procedure of our own window classes: the peer is given with the window's creation.
LRESULT CALLBACK PeerWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* peer = static_cast<WindowPeer*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer));
        if (peer) peer->Attach(hwnd);
    }
    auto* peer = reinterpret_cast<WindowPeer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!peer) return DefWindowProcW(hwnd, msg, wp, lp);
    return Dispatch(
        *peer, msg, wp, lp, [&] { return DefWindowProcW(hwnd, msg, wp, lp); },
        [&] { SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0); });
}

// The system's controls (the memo's edit control) reach their peer through a subclass.
LRESULT CALLBACK PeerSubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    return Dispatch(
        *reinterpret_cast<WindowPeer*>(data), msg, wp, lp, [&] { return DefSubclassProc(hwnd, msg, wp, lp); },
        [&] { RemoveWindowSubclass(hwnd, PeerSubclassProc, 0); });
}

// ---- WindowPeer ----

WindowPeer::~WindowPeer() {
    if (!hwnd_) return;
    HWND hwnd = hwnd_;
    Detached();
    // The window goes without reaching this peer again.
    if (GetWindowLongPtrW(hwnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    RemoveWindowSubclass(hwnd, PeerSubclassProc, 0);
    DestroyWindow(hwnd);
}

void WindowPeer::Attach(HWND hwnd) {
    hwnd_ = hwnd;
    backend_.AddWindow(hwnd, this);
}

void WindowPeer::Detached() {
    if (hwnd_) backend_.RemoveWindow(hwnd_);
    hwnd_ = nullptr;
}

bool WindowPeer::ChildColors(HWND child, HDC dc, LRESULT& brush) const {
    WindowPeer* peer = backend_.WindowPeerOf(child);
    return peer && peer != this && peer->Colors(dc, brush);
}

bool WindowPeer::PointerWithin() const {
    POINT p;
    if (!hwnd_ || !GetCursorPos(&p)) return false;
    HWND at = WindowFromPoint(p);
    return at == hwnd_ || IsChild(hwnd_, at);
}

void WindowPeer::Enter() {
    if (hovered_) return;
    // Coming straight onto a child window enters its parent first.
    if (WindowPeer* parent = ParentPeer()) parent->Enter();
    hovered_ = true;
    if (Model().OnMouseEnter) SafeCall(Model().OnMouseEnter);
}

// Moving onto a child window leaves nothing; leaving a child for the outside of its parent
// leaves both.
void WindowPeer::LeaveIfOutside() {
    if (!hovered_ || PointerWithin()) return;
    hovered_ = false;
    if (Model().OnMouseLeave) SafeCall(Model().OnMouseLeave);
    if (WindowPeer* parent = ParentPeer()) parent->LeaveIfOutside();
}

void WindowPeer::ObservePointer(UINT msg, LPARAM lp) {
    switch (msg) {
        case WM_MOUSEMOVE:
            if (!tracking_ && hwnd_) {
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd_, 0};
                tracking_ = TrackMouseEvent(&track) != FALSE;
            }
            Enter();
            break;
        case WM_MOUSELEAVE:
            tracking_ = false;
            LeaveIfOutside();
            break;
        case WM_LBUTTONDOWN:
            pressed_ = true;
            break;
        case WM_LBUTTONUP: {
            RECT client{};
            const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            if (std::exchange(pressed_, false) && hwnd_ && GetClientRect(hwnd_, &client) && PtInRect(&client, at) &&
                Model().OnClick)
                SafeCall(Model().OnClick);
            break;
        }
        default:
            break;
    }
}

void WindowPeer::SyncCommon() {
    if (!hwnd_) return;
    const TControl& control = Model();
    tip_ = control.ShowHint() ? ToDisplayText(control.Hint()) : std::wstring();
    bool moved = false;
    const RECT r = PlaceOf(control, backend_.Dpi());
    if (!EqualRect(&r, &placed_)) {
        MoveWindow(hwnd_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        placed_ = r;
        moved = true;
    }
    const bool visible = (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
    if (visible != control.Visible()) {
        ShowWindow(hwnd_, control.Visible() ? SW_SHOWNA : SW_HIDE);
        moved = true;
    }
    if (moved && control.Parent())
        if (Win32Peer* parent = PeerOf(*control.Parent())) parent->ChildMoved();
}

// ---- GraphicPeer and SurfacePeer ----

GraphicPeer::GraphicPeer(Win32Backend& backend, TControl& control, SurfacePeer* surface)
    : Win32Peer(backend, control), WindowlessChild(control, surface) {}

GraphicPeer::~GraphicPeer() { NotifyAccessibleStructure(backend_, Model()); }

void GraphicPeer::Sync() {
    if (!Surface()) return;
    const TControl& control = Model();
    NotifyAccessibleChange(backend_, control);
    tip_ = control.ShowHint() ? ToDisplayText(control.Hint()) : std::wstring();
    if (!Follow(ToSurfaceRect(PlaceOf(control, backend_.Dpi())))) return;
    if (control.Parent())
        if (Win32Peer* parent = PeerOf(*control.Parent())) parent->ChildMoved();
}

void GraphicPeer::Place() { WindowlessChild::Place(ToSurfaceRect(PlaceOf(Model(), backend_.Dpi()))); }

bool GraphicPeer::PointerInside() const {
    const auto* surfacePeer = static_cast<const SurfacePeer*>(Surface());
    HWND surface = surfacePeer ? surfacePeer->Window() : nullptr;
    POINT p;
    if (!surface || !IsWindowVisible(surface) || !GetCursorPos(&p)) return false;
    ScreenToClient(surface, &p);
    const RECT area = ShownArea();
    return PtInRect(&area, p) != FALSE;
}

void SurfacePeer::PaintGraphicChildren(HDC dc, const RECT& dirty) const {
    ForEachChild([&](const WindowlessChild& child) {
        const GraphicPeer& peer = GraphicPeerOf(child);
        const RECT area = peer.ShownArea();
        RECT meet;
        if (!IntersectRect(&meet, &area, &dirty)) return;
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
        SetViewportOrgEx(dc, area.left, area.top, nullptr);
        peer.Paint(dc);
        RestoreDC(dc, saved);
    });
}

// A child without a hint shows the surface's own, as a child window without one would.
const std::wstring& SurfacePeer::TipAt(POINT at) const {
    const WindowlessChild* child = ChildAt(at.x, at.y);
    return child && !GraphicPeerOf(*child).Tip().empty() ? GraphicPeerOf(*child).Tip() : tip_;
}

// Another child's hint waits for the pointer to rest again.
void SurfacePeer::HoverChanging() {
    if (HWND root = hwnd_ ? GetAncestor(hwnd_, GA_ROOT) : nullptr)
        if (HWND tooltip = reinterpret_cast<HWND>(GetPropW(root, L"QvlcTooltip"))) SendMessageW(tooltip, TTM_POP, 0, 0);
}

// The child a button went down on hears the click first, then the surface's own control.
void SurfacePeer::ObservePointer(UINT msg, LPARAM lp) {
    const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    switch (msg) {
        case WM_MOUSEMOVE:
            WindowPeer::ObservePointer(msg, lp);
            PointerMoved(at.x, at.y);
            return;
        case WM_MOUSELEAVE:
            PointerLeft();
            WindowPeer::ObservePointer(msg, lp);
            return;
        case WM_LBUTTONDOWN:
            ButtonDown(at.x, at.y);
            break;
        case WM_LBUTTONUP:
            ButtonUp(at.x, at.y);
            break;
        default:
            break;
    }
    WindowPeer::ObservePointer(msg, lp);
}

// ---- labels ----

// Draws a label's face and caption, the origin at the label's top-left corner.
void PaintLabel(HDC dc, const TLabel& label, SIZE size, FontCache& fonts, int dpi) {
    if (!label.Transparent()) FillSolid(dc, {0, 0, size.cx, size.cy}, ToColorRef(label.Color()));
    SelectObject(dc, fonts.Get(label.Font(), dpi));
    SetTextColor(dc, ToColorRef(label.Font().color));
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    int y = 0;
    for (const std::wstring& line : CaptionLines(label.Caption())) {
        if (y > size.cy) break;
        RECT r{0, y, size.cx, y + metrics.tmHeight};
        if (!line.empty()) DrawTextW(dc, line.data(), static_cast<int>(line.size()), &r, kCaptionFormat | DT_NOCLIP);
        y += metrics.tmHeight;
    }
}

class LabelPeer : public GraphicPeer {
public:
    LabelPeer(Win32Backend& backend, TLabel& label, SurfacePeer* surface)
        : GraphicPeer(backend, label, surface), label_(label) {}
    void Paint(HDC dc) const override {
        const RECT area = ShownArea();
        PaintLabel(dc, label_, {area.right - area.left, area.bottom - area.top}, backend_.Fonts(), backend_.Dpi());
    }

private:
    const TLabel& label_;
};

// ---- panels and images ----

HWND CreatePeerWindow(Win32Backend& backend, WindowPeer* peer, const wchar_t* windowClass, DWORD style, HWND parent) {
    return CreateWindowExW(0, windowClass, L"", style, 0, 0, 0, 0, parent, nullptr, backend.Instance(), peer);
}

class PanelPeer : public SurfacePeer {
public:
    PanelPeer(Win32Backend& backend, TPanel& panel, HWND parent) : SurfacePeer(backend, panel), panel_(panel) {
        CreatePeerWindow(backend, this, kPanelClass, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, parent);
        if (hwnd_) backend.AddTool(hwnd_);
    }
    void Sync() override {
        if (!hwnd_) return;
        SyncCommon();
        Restack(panel_, stacked_);
        // A border takes room, so the children move with it.
        for (const TControl* child : panel_.Controls()) {
            if (Win32Peer* peer = PeerOf(*child)) peer->Sync();
        }
        // The image inside shows the panel's face around its icon.
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
    POINT ChildOrigin(const TControl&) const override { return {panel_.ClientOffset(), panel_.ClientOffset()}; }
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        switch (msg) {
            case WM_ERASEBKGND:
                result = 1;
                return true;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(hwnd_, &ps);
                Paint(dc, ps.rcPaint);
                EndPaint(hwnd_, &ps);
                return true;
            }
            case WM_PRINTCLIENT:
                Paint(reinterpret_cast<HDC>(wp), {0, 0, SHRT_MAX, SHRT_MAX});
                return true;
            case WM_GETOBJECT:
                result = AnswerGetObject(backend_, hwnd_, wp, lp);
                return result != 0;
            case WM_SETFOCUS:
                focusMark_ = backend_.FocusByKeyboard();
                InvalidateRect(hwnd_, nullptr, FALSE);
                return false;
            case WM_KILLFOCUS:
                InvalidateRect(hwnd_, nullptr, FALSE);
                return false;
            case WM_GETDLGCODE:
                result = DLGC_WANTALLKEYS;
                return true;
            case WM_KEYDOWN:
                if (!focusMark_) {
                    focusMark_ = true;
                    InvalidateRect(hwnd_, nullptr, FALSE);
                }
                if (wp != VK_RETURN && wp != VK_SPACE && wp != VK_APPS) return false;
                Press();
                return true;
            case kPressMessage:
                Press();
                return true;
            default:
                return SurfacePeer::Handle(msg, wp, lp, result);
        }
    }

private:
    void Paint(HDC dc, const RECT& dirty) {
        RECT r;
        GetClientRect(hwnd_, &r);
        FillSolid(dc, r, ToColorRef(panel_.Color()));
        constexpr COLORREF kGrey = RGB(128, 128, 128), kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
        if (panel_.BorderStyle() == TBorderStyle::bsSingle) {
            const COLORREF edge = panel_.Ctl3D() ? kGrey : kBlack;
            FillSolid(dc, {r.left, r.top, r.right, r.top + 1}, edge);
            FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, edge);
            FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom}, edge);
            FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, edge);
            InflateRect(&r, -1, -1);
        }
        if (panel_.BevelOuter() == TBevelCut::bvRaised || panel_.BevelOuter() == TBevelCut::bvLowered) {
            const bool raised = panel_.BevelOuter() == TBevelCut::bvRaised;
            const COLORREF light = raised ? kWhite : kGrey, dark = raised ? kGrey : kWhite;
            FillSolid(dc, {r.left, r.top, r.right, r.top + 1}, light);
            FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom}, light);
            FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, dark);
            FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, dark);
        }
        PaintGraphicChildren(dc, dirty);
        // The keyboard's focus shows as a dotted frame inside the panel's edge, once the keyboard
        // is in use (a window that opens with the focus on the panel shows none yet).
        if (GetFocus() == hwnd_ && focusMark_) {
            RECT mark;
            GetClientRect(hwnd_, &mark);
            InflateRect(&mark, -1, -1);
            DrawFocusRect(dc, &mark);
        }
    }
    void Press() {
        if (panel_.OnPress) SafeCall(panel_.OnPress);
    }
    TPanel& panel_;
    bool focusMark_ = false;  // the focus came from the keyboard, or a key was pressed since
};

// The image has a window of its own, as in the Linux build, so the system hit-tests its clicks.
class ImagePeer : public WindowPeer {
public:
    ImagePeer(Win32Backend& backend, TImage& image, HWND parent) : WindowPeer(backend, image), image_(image) {
        CreatePeerWindow(backend, this, kImageClass, WS_CHILD | WS_CLIPSIBLINGS, parent);
        if (hwnd_) backend.AddTool(hwnd_);
    }
    void Sync() override {
        if (!hwnd_) return;
        SyncCommon();
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    bool Handle(UINT msg, WPARAM wp, LPARAM, LRESULT& result) override {
        if (msg == WM_ERASEBKGND) {
            result = 1;
            return true;
        }
        if (msg == WM_PRINTCLIENT) {
            Paint(reinterpret_cast<HDC>(wp));
            return true;
        }
        if (msg != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc);
        EndPaint(hwnd_, &ps);
        return true;
    }

private:
    void Paint(HDC dc) {
        RECT r;
        GetClientRect(hwnd_, &r);
        // Around the icon and through its transparent pixels the parent's face shows.
        const TControl* parent = image_.Parent();
        FillSolid(dc, r, ToColorRef(parent ? parent->Color() : clBtnFace));
        const DrawnIcon& icon = backend_.Icons().Get(image_.Picture().Data(), backend_.Dpi(), MakeIcon);
        if (HICON handle = icon.Handle()) {
            SIZE size = icon.Size();
            if (image_.Stretch()) size = {r.right - r.left, r.bottom - r.top};
            DrawIconEx(dc, 0, 0, handle, size.cx, size.cy, 0, nullptr, DI_NORMAL);
        }
    }
    TImage& image_;
};

// ---- memos ----

// The memo is the system's multi-line edit control. Its lines are shown with CR LF between them;
// the user may edit them until the model's lines change.
class MemoPeer : public WindowPeer {
public:
    MemoPeer(Win32Backend& backend, TMemo& memo, HWND parent) : WindowPeer(backend, memo), memo_(memo), parent_(parent) {
        Create();
    }
    ~MemoPeer() override {
        backend_.MemoTexts().Forget(this);
        if (brush_) DeleteObject(brush_);
    }
    void Sync() override {
        if (!hwnd_) return;
        // Word wrap is fixed when an edit control is made.
        if (memo_.WordWrap() != wrapped_) {
            DestroyWindow(hwnd_);
            Create();
            if (!hwnd_) return;
        }
        SyncCommon();
        HFONT font = backend_.Fonts().Get(memo_.Font(), backend_.Dpi());
        if (font != font_) {
            font_ = font;
            SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        }
        const COLORREF face = ToColorRef(memo_.Color()), text = ToColorRef(memo_.Font().color);
        if (!brush_ || face != face_ || text != text_) {
            if (brush_) DeleteObject(brush_);
            brush_ = CreateSolidBrush(face);
            face_ = face;
            text_ = text;
            InvalidateRect(hwnd_, nullptr, TRUE);
        }
        // Only a change of the model's lines replaces what the user typed.
        if (memo_.Revision() == shownRevision_) return;
        if (backend_.MemoTexts().Holds()) backend_.MemoTexts().Hold(this);
        else FillText();
    }
    // Shows the model's lines, unless they are shown already.
    void FillText() {
        if (!hwnd_ || memo_.Revision() == shownRevision_) return;
        shownRevision_ = memo_.Revision();
        // The lines are read in place, one pass over the text: a copy of the lines per line made
        // a memo of tens of thousands of lines take minutes.
        const size_t count = memo_.LineCount();
        std::string joined;
        joined.reserve(memo_.Text().size());
        for (size_t i = 0; i < count; ++i) {
            if (i) joined += "\r\n";
            joined += memo_.Line(i);
        }
        fill_.Start(hwnd_, ToDisplayText(joined));
    }
    // The whole text at once (a picture of the window shows every line it would).
    void FillAll() {
        while (fill_.Pending()) fill_.OnTimer(hwnd_, MemoFill::kTimerId);
    }
    // The rest of a long text follows on the control's timer. Tab moves the focus on (the message
    // loop does it); the edit control types no tab. A reader that asks the edit control itself
    // hears the memo's name and hint.
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        if (msg == WM_TIMER && fill_.OnTimer(hwnd_, wp)) {
            result = 0;
            return true;
        }
        if (msg == WM_GETOBJECT) {
            result = AnswerGetObject(backend_, hwnd_, wp, lp);
            return result != 0;
        }
        if (msg != WM_CHAR || wp != L'\t') return false;
        result = 0;
        return true;
    }
    bool Colors(HDC dc, LRESULT& brush) override {
        SetTextColor(dc, text_);
        SetBkColor(dc, face_);
        brush = reinterpret_cast<LRESULT>(brush_);
        return brush_ != nullptr;
    }

private:
    // The memo shows no scroll bars, as the platform's memo by default: the keys and the wheel
    // scroll its text.
    void Create() {
        wrapped_ = memo_.WordWrap();
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL;
        if (!wrapped_) style |= ES_AUTOHSCROLL;
        HWND hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", style, 0, 0, 0, 0, parent_, nullptr,
                                    backend_.Instance(), nullptr);
        if (!hwnd) return;
        Attach(hwnd);
        SetWindowSubclass(hwnd, PeerSubclassProc, 0, reinterpret_cast<DWORD_PTR>(static_cast<WindowPeer*>(this)));
        // A memo holds far more than an edit control's default 32K characters.
        SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
        backend_.AddTool(hwnd);
        font_ = nullptr;
        if (brush_) DeleteObject(brush_);
        brush_ = nullptr;
        shownRevision_ = ~0ULL;
        ResetPlacement();
    }

    TMemo& memo_;
    HWND parent_;
    MemoFill fill_;
    bool wrapped_ = true;
    HFONT font_ = nullptr;
    HBRUSH brush_ = nullptr;
    COLORREF face_ = 0, text_ = 0;
    unsigned long long shownRevision_ = ~0ULL;  // never a memo's revision, so the first sync fills it
};

// ---- forms ----

struct FrameStyle {
    DWORD style;
    DWORD exStyle;
};

FrameStyle FrameStyleFor(TFormBorderStyle s) {
    constexpr DWORD titled = WS_CAPTION | WS_SYSMENU;
    switch (s) {
        case TFormBorderStyle::bsNone: return {WS_POPUP, 0};
        case TFormBorderStyle::bsSingle: return {WS_OVERLAPPED | titled | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0};
        case TFormBorderStyle::bsDialog: return {WS_POPUP | titled | DS_MODALFRAME, WS_EX_DLGMODALFRAME};
        case TFormBorderStyle::bsToolWindow: return {WS_OVERLAPPED | titled, WS_EX_TOOLWINDOW};
        case TFormBorderStyle::bsSizeToolWin: return {WS_OVERLAPPED | titled | WS_THICKFRAME, WS_EX_TOOLWINDOW};
        default: return {WS_OVERLAPPEDWINDOW, 0};
    }
}

class FormPeer : public SurfacePeer {
public:
    FormPeer(Win32Backend& backend, TForm& form) : SurfacePeer(backend, form), form_(form) {
        const FrameStyle frame = FrameStyleFor(form.BorderStyle());
        CreateWindowExW(frame.exStyle, kFormClass, L"", frame.style | WS_CLIPCHILDREN, form.Left(), form.Top(),
                        ScaleToDpi(form.Width(), backend.Dpi()), ScaleToDpi(form.Height(), backend.Dpi()), nullptr,
                        nullptr, backend.Instance(), this);
        if (!hwnd_) return;
        frameStyle_ = form.BorderStyle();
        for (HWND* bar : {&hbar_, &vbar_}) {
            const DWORD kind = bar == &hbar_ ? SBS_HORZ : SBS_VERT;
            *bar = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | kind, 0, 0, 0, 0, hwnd_, nullptr,
                                   backend.Instance(), nullptr);
        }
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                   backend.Instance(), nullptr);
        if (tooltip_) {
            SetPropW(hwnd_, L"QvlcTooltip", tooltip_);
            // A hint keeps its line breaks and is as wide as its longest line.
            SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, SHRT_MAX);
            backend.AddTooltip(tooltip_);
        }
        backend.AddTool(hwnd_);
        ready_ = true;
    }
    ~FormPeer() override {
        if (tooltip_) {
            backend_.RemoveTooltip(tooltip_);
            if (hwnd_) RemovePropW(hwnd_, L"QvlcTooltip");
        }
        // The window stops drawing, which also clears its visible mark, so it is destroyed
        // without being hidden first: hiding a shown window makes Wine's X11 driver wait up to
        // two seconds for a window manager's answer, and with none (a bare X server) a --watch
        // rebuild would leave the replaced window on the screen and the program deaf that long.
        if (hwnd_) DefWindowProcW(hwnd_, WM_SETREDRAW, FALSE, 0);
    }
    void Sync() override {
        // Moving or sizing the window reports back to the model, which syncs again: the
        // inner sync is folded into the one running.
        if (syncing_) {
            again_ = true;
            return;
        }
        syncing_ = true;
        for (int pass = 0; pass < 4; ++pass) {
            again_ = false;
            SyncOnce();
            if (!again_) break;
        }
        syncing_ = false;
    }
    // Aligned children fill the client area and those kept in view stay; the others scroll with
    // the window's content.
    POINT ChildOrigin(const TControl& child) const override {
        if (child.Align() != TAlign::alNone || child.KeptInView()) return {0, 0};
        return {-offset_.x, -offset_.y};
    }
    POINT ScrollOffset() const { return offset_; }
    void ChildMoved() override {
        if (hwnd_ && !scrollUpdatePending_) {
            scrollUpdatePending_ = true;
            PostMessageW(hwnd_, kScrollUpdateMessage, 0, 0);
        }
    }
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void SyncOnce();
    void SyncFrame();
    void SyncPosition();
    void SyncLayered();
    void UpdateScrollBars();
    void Scroll(HWND bar, int code);
    void Scrolled();
    void ReportPosition();
    void WindowClosed();
    void Paint();

    TForm& form_;
    HWND hbar_ = nullptr, vbar_ = nullptr, tooltip_ = nullptr;
    POINT offset_{0, 0};  // how far the content is scrolled
    bool ready_ = false;  // the window and its parts exist; size and moves are reported from now
    bool syncing_ = false, again_ = false, scrollUpdatePending_ = false;
    TFormBorderStyle frameStyle_ = TFormBorderStyle::bsSizeable;
    POINT placed_{INT_MIN, INT_MIN};
    std::wstring title_;
    bool titled_ = false;
    bool layered_ = false;
    COLORREF layeredKey_ = 0;
    BYTE layeredAlpha_ = 255;
    DWORD layeredFlags_ = 0;
};

void FormPeer::SyncOnce() {
    if (!hwnd_) return;
    NotifyAccessibleChange(backend_, form_);
    std::wstring title = ToWide(form_.Caption());
    std::replace(title.begin(), title.end(), L'\r', L' ');
    if (!titled_ || title != title_) {
        SetWindowTextW(hwnd_, title.c_str());
        title_ = std::move(title);
        titled_ = true;
    }
    tip_ = form_.ShowHint() ? ToDisplayText(form_.Hint()) : std::wstring();
    InvalidateRect(hwnd_, nullptr, TRUE);
    SyncFrame();
    SyncPosition();
    SyncLayered();
    Restack(form_, stacked_);
    for (HWND bar : {hbar_, vbar_}) SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateScrollBars();
    if (form_.Closed()) WindowClosed();
}

void FormPeer::SyncFrame() {
    const FrameStyle frame = FrameStyleFor(form_.BorderStyle());
    const DWORD kept = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)) & (WS_VISIBLE | WS_CLIPCHILDREN);
    const DWORD keptEx = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)) & WS_EX_LAYERED;
    if (form_.BorderStyle() != frameStyle_) {
        SetWindowLongPtrW(hwnd_, GWL_STYLE, frame.style | kept);
        SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, frame.exStyle | keptEx);
        SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        frameStyle_ = form_.BorderStyle();
    }
    // The script's width and height are the window's outer size, scaled to the screen's DPI, as on
    // the toolkit the language was written for; the client area is what the window's real frame
    // leaves (the auto-scroll bars are child windows in it), and the model learns that frame.
    const int dpi = backend_.Dpi();
    const int width = ScaleToDpi(form_.Width(), dpi), height = ScaleToDpi(form_.Height(), dpi);
    RECT outer{};
    if (!IsIconic(hwnd_) && !IsZoomed(hwnd_) && GetWindowRect(hwnd_, &outer) &&
        (outer.right - outer.left != width || outer.bottom - outer.top != height))
        SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SafeCall([this] { backend_.MeasureFrame(form_); });
}

// The model's Left and Top are the outer position, as the system places windows. Each position
// is requested, the window's first one included.
void FormPeer::SyncPosition() {
    const POINT wanted{form_.Left(), form_.Top()};
    if (wanted.x == placed_.x && wanted.y == placed_.y) return;
    placed_ = wanted;
    SetWindowPos(hwnd_, nullptr, wanted.x, wanted.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Alpha blend and the colour key are the attributes of a layered window.
void FormPeer::SyncLayered() {
    const bool layered = form_.AlphaBlend() || form_.TransparentColor();
    const COLORREF key = form_.TransparentColor() ? ToColorRef(form_.TransparentColorValue()) : 0;
    const BYTE alpha = form_.AlphaBlend() ? static_cast<BYTE>(form_.AlphaBlendValue()) : 255;
    const DWORD flags = (form_.AlphaBlend() ? LWA_ALPHA : 0) | (form_.TransparentColor() ? LWA_COLORKEY : 0);
    if (layered == layered_ && key == layeredKey_ && alpha == layeredAlpha_ && flags == layeredFlags_) return;
    const auto ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    if (layered) {
        if (!(ex & WS_EX_LAYERED)) SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        SetLayeredWindowAttributes(hwnd_, key, alpha, flags);
    } else if (ex & WS_EX_LAYERED) {
        SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, ex & ~static_cast<DWORD>(WS_EX_LAYERED));
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    layered_ = layered;
    layeredKey_ = key;
    layeredAlpha_ = alpha;
    layeredFlags_ = flags;
}

// Auto scroll: a bar for each direction in which controls lie beyond the client area.
void FormPeer::UpdateScrollBars() {
    if (!hbar_ || !vbar_) return;
    // The layout is worked out in script units; the bars are placed in pixels.
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int dpi = backend_.Dpi();
    const int width = UnscaleFromDpi(client.right, dpi), height = UnscaleFromDpi(client.bottom, dpi);
    const int barWidth = UnscaleFromDpi(MetricAtDpi(SM_CXVSCROLL, dpi), dpi);
    const int barHeight = UnscaleFromDpi(MetricAtDpi(SM_CYHSCROLL, dpi), dpi);
    const ScrollLayout layout = AutoScrollLayout(form_, width, height, barWidth, barHeight);
    const bool across = layout.across, down = layout.down;
    const int right = layout.contentWidth, bottom = layout.contentHeight;
    const int shownWidth = layout.shownWidth, shownHeight = layout.shownHeight;
    const POINT before = offset_;
    // A bar's range is the content; its page the part shown, so it ends where the content does.
    const auto setBar = [dpi](HWND bar, bool needed, int content, int page, RECT place) {
        SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, 0, needed ? content - 1 : 0,
                        static_cast<UINT>(needed ? std::max(1, page) : 0), 0, 0};
        SetScrollInfo(bar, SB_CTL, &info, TRUE);
        const RECT px{ScaleToDpi(place.left, dpi), ScaleToDpi(place.top, dpi), ScaleToDpi(place.right, dpi),
                      ScaleToDpi(place.bottom, dpi)};
        MoveWindow(bar, px.left, px.top, px.right - px.left, px.bottom - px.top, TRUE);
        ShowWindow(bar, needed ? SW_SHOWNA : SW_HIDE);
        return needed ? GetScrollPos(bar, SB_CTL) : 0;
    };
    offset_.x = setBar(hbar_, across, right, shownWidth, {0, height - barHeight, shownWidth, height});
    offset_.y = setBar(vbar_, down, bottom, shownHeight, {width - barWidth, 0, width, shownHeight});
    if (offset_.x != before.x || offset_.y != before.y) Scrolled();
    SafeCall([&] { form_.ScrollBarsShown(down ? barWidth : 0, across ? barHeight : 0); });
}

void FormPeer::Scroll(HWND bar, int code) {
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, SB_CTL, &info);
    constexpr int kStep = 16;
    const int page = static_cast<int>(info.nPage);
    const int last = std::max(info.nMin, info.nMax - std::max(page, 1) + 1);
    int pos = info.nPos;
    switch (code) {
        case SB_LINEUP: pos -= kStep; break;
        case SB_LINEDOWN: pos += kStep; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = info.nTrackPos; break;
        case SB_TOP: pos = info.nMin; break;
        case SB_BOTTOM: pos = last; break;
        default: return;
    }
    pos = std::clamp(pos, info.nMin, last);
    SetScrollPos(bar, SB_CTL, pos, TRUE);
    (bar == hbar_ ? offset_.x : offset_.y) = pos;
    Scrolled();
}

// The children follow the bars.
void FormPeer::Scrolled() {
    for (const TControl* child : form_.Controls()) {
        if (GraphicPeer* graphic = GraphicPeerOf(*child)) graphic->Place();
        else if (Win32Peer* peer = PeerOf(*child)) peer->Sync();
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void FormPeer::ReportPosition() {
    RECT outer{};
    if (GetWindowRect(hwnd_, &outer)) SafeCall([&] { form_.Moved(outer.left, outer.top); });
}

void FormPeer::WindowClosed() {
    if (IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
    if (backend_.RunningForm() == &form_) PostQuitMessage(0);
}

void FormPeer::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    PaintGraphicChildren(dc, ps.rcPaint);
    EndPaint(hwnd_, &ps);
}

bool FormPeer::Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(hwnd_, &r);
            FillSolid(reinterpret_cast<HDC>(wp), r, ToColorRef(form_.Color()));
            result = 1;
            return true;
        }
        case WM_PAINT:
            Paint();
            return true;
        case WM_GETOBJECT:
            result = AnswerGetObject(backend_, hwnd_, wp, lp);
            return result != 0;
        case WM_PRINTCLIENT: {
            // A picture of the client area: the face, then the labels (the child windows print
            // themselves).
            RECT r;
            GetClientRect(hwnd_, &r);
            FillSolid(reinterpret_cast<HDC>(wp), r, ToColorRef(form_.Color()));
            PaintGraphicChildren(reinterpret_cast<HDC>(wp), r);
            return true;
        }
        case WM_SIZE:
            if (!ready_ || wp == SIZE_MINIMIZED) return false;
            // The outer size goes to the model, which keeps the frame it was told.
            if (RECT outer{}; GetWindowRect(hwnd_, &outer)) {
                SafeCall([&] {
                    const int dpi = backend_.Dpi();
                    form_.Resized(UnscaleFromDpi(outer.right - outer.left, dpi),
                                  UnscaleFromDpi(outer.bottom - outer.top, dpi));
                });
            }
            UpdateScrollBars();
            LayoutFormBanner(hwnd_);
            return true;
        case WM_MOVE:
            if (ready_) ReportPosition();
            return false;
        case WM_DPICHANGED: {
            // The window goes where the system suggests; its size is the script's at the new DPI,
            // and every control is placed and drawn at the new scale.
            const RECT* suggested = reinterpret_cast<const RECT*>(lp);
            SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            backend_.DpiChanged(form_, HIWORD(wp));
            return true;
        }
        case WM_CLOSE: {
            bool allowed = true;
            if (!form_.Closed()) SafeCall([&] { allowed = form_.CloseQuery(); });
            if (!allowed) return true;
            SafeCall([this] { form_.Close(); });
            WindowClosed();
            return true;
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (reinterpret_cast<HWND>(lp) == hbar_ || reinterpret_cast<HWND>(lp) == vbar_) {
                Scroll(reinterpret_cast<HWND>(lp), LOWORD(wp));
                return true;
            }
            return false;
        case WM_MOUSEWHEEL: {
            // A notch scrolls three steps, down the form when it has a vertical bar, else across.
            HWND bar = IsWindowVisible(vbar_) ? vbar_ : hbar_;
            if (!IsWindowVisible(bar)) return false;
            const int notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
            for (int i = 0; i < 3 * std::abs(notches); ++i) Scroll(bar, notches > 0 ? SB_LINEUP : SB_LINEDOWN);
            return true;
        }
        case kScrollUpdateMessage:
            scrollUpdatePending_ = false;
            UpdateScrollBars();
            return true;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lp);
            if (header->code != TTN_GETDISPINFOW) return false;
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
            const auto tool = reinterpret_cast<HWND>(header->idFrom);
            static const std::wstring kNone;
            const std::wstring* text = &kNone;
            if (WindowPeer* peer = backend_.WindowPeerOf(tool)) {
                POINT at;
                GetCursorPos(&at);
                ScreenToClient(tool, &at);
                text = &peer->TipAt(at);
            }
            info->lpszText = const_cast<wchar_t*>(text->c_str());
            info->hinst = nullptr;
            return true;
        }
        default:
            return SurfacePeer::Handle(msg, wp, lp, result);
    }
}

// ---- the backend's work ----


// The program's icon at a system size, from the executable's resources (shared: the system
// keeps it while the program runs); nullptr for a program without one.
HICON ProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(widthMetric),
                                         GetSystemMetrics(heightMetric), LR_SHARED));
}

Win32Backend::Win32Backend(bool hidden)
    : instance_(GetModuleHandleW(nullptr)), hidden_(hidden), measureDC_(CreateCompatibleDC(nullptr)) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PeerWindowProc;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    for (const wchar_t* name : {kFormClass, kPanelClass, kImageClass}) {
        wc.lpszClassName = name;
        // Forms show the program's icon (resource 1) in the title bar and the task bar.
        wc.hIcon = name == kFormClass ? ProgramIcon(instance_, SM_CXICON, SM_CYICON) : nullptr;
        wc.hIconSm = name == kFormClass ? ProgramIcon(instance_, SM_CXSMICON, SM_CYSMICON) : nullptr;
        RegisterClassExW(&wc);
    }
    RegisterStripClasses(instance_);
}

Win32Backend::~Win32Backend() {
    if (watchTimer_) KillTimer(nullptr, watchTimer_);
    folderWatch_.reset();
    if (watchWindow_) DestroyWindow(watchWindow_);
    DropPeers();
    if (ownerWindow_) DestroyWindow(ownerWindow_);
    if (measureDC_) DeleteDC(measureDC_);
}

void Win32Backend::DropPeers() { peers_.DropPeers(); }

std::unique_ptr<ControlPeer> Win32Backend::PeerFor(TForm& form) { return std::make_unique<FormPeer>(*this, form); }
std::unique_ptr<ControlPeer> Win32Backend::PeerFor(TLabel& label) {
    // Windowed parents that can show windowless children are surfaces.
    return std::make_unique<LabelPeer>(*this, label, parentPeer_ ? parentPeer_->AsSurface() : nullptr);
}
std::unique_ptr<ControlPeer> Win32Backend::PeerFor(TMemo& memo) {
    return std::make_unique<MemoPeer>(*this, memo, parentPeer_ ? parentPeer_->Window() : nullptr);
}
std::unique_ptr<ControlPeer> Win32Backend::PeerFor(TPanel& panel) {
    return std::make_unique<PanelPeer>(*this, panel, parentPeer_ ? parentPeer_->Window() : nullptr);
}
std::unique_ptr<ControlPeer> Win32Backend::PeerFor(TImage& image) {
    return std::make_unique<ImagePeer>(*this, image, parentPeer_ ? parentPeer_->Window() : nullptr);
}

void Win32Backend::MakePeers(TControl& control, Win32Peer* parent) {
    parentPeer_ = parent;
    std::unique_ptr<ControlPeer> peer = control.MakePeer(*this);
    if (!peer) return;
    control.SetPeer(std::move(peer));
    Win32Peer* made = PeerOf(control);
    if (control.IsWindowed())
        for (TControl* child : static_cast<TWinControl&>(control).Controls()) MakePeers(*child, made);
    control.Peer()->Sync();
}

void Win32Backend::AddTool(HWND hwnd) {
    HWND root = GetAncestor(hwnd, GA_ROOT);
    auto tooltip = root ? reinterpret_cast<HWND>(GetPropW(root, L"QvlcTooltip")) : nullptr;
    if (!tooltip) return;
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = root;
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Hints are black on the application's hint colour, show after its hint pause and hide after its
// hide pause, which the tooltip control counts in 16 bits of milliseconds.
void Win32Backend::ApplyHintSettings(HWND tooltip) const {
    SendMessageW(tooltip, TTM_SETTIPBKCOLOR, ToColorRef(Application().HintColor()), 0);
    SendMessageW(tooltip, TTM_SETTIPTEXTCOLOR, RGB(0, 0, 0), 0);
    SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(TApplication::kHintPause, 0));
    const int pause = std::clamp(Application().HintHidePause(), 1, SHRT_MAX);
    SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(pause, 0));
}

HWND Win32Backend::OwnerWindow() {
    if (runningForm_)
        if (HWND w = PeerWindow(*runningForm_); w && IsWindowVisible(w)) return w;
    if (!ownerWindow_)
        ownerWindow_ = CreateWindowExW(WS_EX_TOOLWINDOW, kFormClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       instance_, nullptr);
    return ownerWindow_;
}

// A modal box with the buttons of `type`; the running form waits for it. The button pressed.
int Win32Backend::ShowBox(const std::string& caption, const std::string& text, UINT type) {
    HWND owner = nullptr;
    if (runningForm_)
        if (HWND w = PeerWindow(*runningForm_); w && IsWindowVisible(w)) owner = w;
    ++boxesOpen_;
    const std::wstring shown = ToDisplayText(text);
    // A text taller than the screen scrolls in a box of our own, whose OK button stays in reach;
    // that box has only OK, so a question always goes to the system's box.
    int answer = IDOK;
    if (HFONT font = fonts_.Get(TFont{}, dpi_); (type & MB_TYPEMASK) == MB_OK && TallerThanScreen(shown, font))
        ShowScrollingBox(owner, ToWide(caption), shown, font, dpi_);
    else
        answer = MessageBoxW(owner, shown.c_str(), ToWide(caption).c_str(), type | (owner ? 0 : MB_TASKMODAL));
    --boxesOpen_;
    return answer;
}

// Texts are measured in the font the screen shows them in, and the size given back in script
// units, rounded up: a font at twice the DPI is not exactly twice as wide, and a label sized by
// its text must not cut its last letters.
void Win32Backend::MeasureText(const TFont& font, const std::string& text, int& width, int& height) {
    SelectObject(measureDC_, fonts_.Get(font, dpi_));
    TEXTMETRICW metrics{};
    GetTextMetricsW(measureDC_, &metrics);
    long long widest = 0, lines = 0;
    for (const std::wstring& line : CaptionLines(text)) {
        ++lines;
        if (line.empty()) continue;
        RECT r{0, 0, 0, 0};
        DrawTextW(measureDC_, line.data(), static_cast<int>(line.size()), &r, kCaptionFormat | DT_CALCRECT);
        widest = std::max<long long>(widest, r.right - r.left);
    }
    const auto units = [this](long long pixels) { return (pixels * kBaseDpi + dpi_ - 1) / dpi_; };
    width = static_cast<int>(std::min(units(widest), kMaxControlSize));
    height = static_cast<int>(std::min(units(lines * metrics.tmHeight), kMaxControlSize));
}

TMenuItem* Win32Backend::PopupMenu(TPopupMenu& menu, int x, int y) {
    std::vector<TMenuItem*> entries;  // command i + 1 is entries[i]
    const auto addItems = [&entries](auto& self, HMENU into, const std::vector<TMenuItem*>& items) -> void {
        for (TMenuItem* item : items) {
            const std::wstring caption = ToWide(item->Caption());
            if (!item->Items().empty()) {
                HMENU sub = CreatePopupMenu();
                self(self, sub, item->Items());
                AppendMenuW(into, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), caption.c_str());
                continue;
            }
            entries.push_back(item);
            AppendMenuW(into, MF_STRING, entries.size(), caption.c_str());
        }
    };
    HMENU root = CreatePopupMenu();
    addItems(addItems, root, menu.Items());
    HWND owner = OwnerWindow();
    // The menu closes when the user clicks elsewhere only while its owner is in the foreground.
    SetForegroundWindow(owner);
    // Opened from the keyboard, the menu starts on its first entry, as the system's menus do.
    if (menu.OpenedByKeyboard()) PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 0);
    ++boxesOpen_;
    const auto command = static_cast<size_t>(
        TrackPopupMenu(root, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, x, y, 0,
                       owner, nullptr));
    --boxesOpen_;
    PostMessageW(owner, WM_NULL, 0, 0);
    DestroyMenu(root);
    return command >= 1 && command <= entries.size() ? entries[command - 1] : nullptr;
}

int Win32Backend::RunMessageLoop(TForm& form) {
    runningForm_ = &form;
    form.Show();
    MSG msg{};
    int rc = 0;
    while (true) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            rc = static_cast<int>(msg.wParam);
            break;
        }
        if (got < 0) break;
        if (TakeFocusKey(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    runningForm_ = nullptr;
    return rc;
}

void Win32Backend::RealizeControl(TControl& control) {
    TWinControl* parent = control.Parent();
    Win32Peer* parentPeer = parent ? PeerOf(*parent) : nullptr;
    if (!parentPeer || !parentPeer->Window()) return;
    MakePeers(control, parentPeer);
    if (parent->Peer()) parent->Peer()->Sync();
}

void Win32Backend::RealizeForm(TForm& form) {
    if (PeerWindow(form)) return;
    MakePeers(form, nullptr);
}

void Win32Backend::ShowForm(TForm& form) {
    memoTexts_.WhileShowing([&] {
        RealizeForm(form);
        for (HWND tooltip : tooltips_) ApplyHintSettings(tooltip);
        if (HWND w = PeerWindow(form); w && !hidden_ && !form.Closed()) {
            ShowWindow(w, form.ActivatesOnShow() ? SW_SHOW : SW_SHOWNOACTIVATE);
            // The focus starts on the first control Tab reaches (the memo, when there is one); a
            // window shown without activation leaves the keyboard where it is.
            if (form.ActivatesOnShow() && !designed_.count(&form)) Focus(InitialFocus(form), false);
        }
    });
}

// A window not made yet is measured on a hidden window of its style and size, made and
// destroyed at once.
void Win32Backend::MeasureFrame(TForm& form) {
    HWND window = PeerWindow(form);
    HWND probe = nullptr;
    if (!window) {
        const FrameStyle frame = FrameStyleFor(form.BorderStyle());
        probe = CreateWindowExW(frame.exStyle, kFormClass, L"", frame.style, 0, 0, ScaleToDpi(form.Width(), dpi_),
                                ScaleToDpi(form.Height(), dpi_), nullptr, nullptr, instance_, nullptr);
        window = probe;
    }
    if (!window) return;
    const SIZE frame = FrameOf(window, dpi_);
    if (probe) DestroyWindow(probe);
    form.FrameMeasured(UnscaleFromDpi(frame.cx, dpi_), UnscaleFromDpi(frame.cy, dpi_));
}

void Win32Backend::DpiChanged(TForm& form, int dpi) {
    if (dpi <= 0 || dpi == dpi_) return;
    dpi_ = dpi;
    // Children first: the form's sync then works out its scroll bars from their new places. A
    // label sized by its text is measured again, in the font at the new DPI: letters do not grow
    // by exactly the scale, and the old size would cut the last of them off.
    const auto syncTree = [](auto& self, TControl& control) -> void {
        if (control.IsWindowed())
            for (TControl* child : static_cast<TWinControl&>(control).Controls()) self(self, *child);
        if (auto* label = dynamic_cast<TLabel*>(&control); label && label->AutoSize())
            SafeCall([label] { label->AdjustSize(); });
        if (control.Peer()) control.Peer()->Sync();
    };
    syncTree(syncTree, form);
    if (HWND w = PeerWindow(form)) LayoutFormBanner(w, BannerFont(), dpi_);
    if (HWND w = PeerWindow(form)) RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

std::string Win32Backend::SaveClientArea(TForm& form, const std::string& path) {
    ShowForm(form);
    HWND window = PeerWindow(form);
    if (!window) return "the window has no picture";
    // What the message loop would do before the first frame: the scroll bars and the memos' texts.
    MSG msg;
    for (int i = 0; i < 20 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    for (TControl* child : form.Controls())
        if (auto* memo = dynamic_cast<MemoPeer*>(PeerOf(*child))) memo->FillAll();
    ClientPicture picture = CaptureClientArea(window);
    if (picture.width <= 0 || picture.height <= 0) return "the window has no picture";
    // As the window shows it over what lies behind: see-through pixels of the key colour and the
    // blend value.
    if (SeenThrough(form)) {
        const COLORREF key = ToColorRef(form.TransparentColorValue());
        const uint32_t keyRgb = (uint32_t{GetRValue(key)} << 16) | (uint32_t{GetGValue(key)} << 8) | GetBValue(key);
        picture.alpha.reserve(picture.pixels.size());
        for (uint32_t p : picture.pixels) picture.alpha.push_back(static_cast<uint8_t>(SeenThroughAlpha(form, p, keyRgb)));
    }
    return WritePng(path, picture) ? std::string() : "the file cannot be written";
}

void Win32Backend::DesktopSize(int& width, int& height) {
    width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

bool Win32Backend::FormActive(const TForm& form) {
    HWND w = PeerWindow(form);
    return w && GetForegroundWindow() == w;
}

bool Win32Backend::WorkArea(int& left, int& top, int& width, int& height) {
    RECT r{};
    if (hidden_ || !SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return false;
    left = r.left;
    top = r.top;
    width = r.right - r.left;
    height = r.bottom - r.top;
    return true;
}

bool Win32Backend::PointerOver(const TControl& control) {
    if (const GraphicPeer* graphic = GraphicPeerOf(control)) return graphic->PointerInside();
    HWND w = PeerWindow(control);
    POINT p;
    RECT r;
    return w && IsWindowVisible(w) && GetCursorPos(&p) && GetWindowRect(w, &r) && PtInRect(&r, p);
}

POINT Win32Backend::ScrollOffsetOf(const TForm& form) const {
    const Win32Peer* peer = PeerOf(form);
    const auto* formPeer = dynamic_cast<const FormPeer*>(peer);
    return formPeer ? formPeer->ScrollOffset() : POINT{0, 0};
}

bool Win32Backend::TakeFocusKey(const MSG& msg) {
    const bool tab = msg.message == WM_KEYDOWN && msg.wParam == VK_TAB;
    const bool accelerator = msg.message == WM_SYSCHAR;
    const bool escape = msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE;
    if (!tab && !accelerator && !escape) return false;
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    const auto* form = dynamic_cast<const TForm*>(root ? ControlOfWindow(root) : nullptr);
    if (!form || designed_.count(form)) return false;
    if (escape) return DismissFormBanner(root);  // the banner's cross, from the keyboard
    if (tab) {
        const bool back = GetKeyState(VK_SHIFT) < 0;
        HWND strip = FormFindingsStrip(root);
        if (!strip) Focus(NextFocus(*form, ControlOfWindow(GetFocus()), !back), true);
        else if (const FocusStep step = NextFocusWithStrip(*form, ControlOfWindow(GetFocus()), GetFocus() == strip, !back); step.strip)
            SetFocus(strip);
        else Focus(step.control, true);
        return true;
    }
    const TWinControl* target = AcceleratorTarget(*form, static_cast<char16_t>(msg.wParam));
    if (!target) return false;
    Focus(target, true);
    return true;
}

std::unique_ptr<Win32Backend> backend;  // the one backend, from StartNativeBackend to StopNativeBackend

void CALLBACK WatchTick(HWND, UINT, UINT_PTR, DWORD) {
    if (backend) backend->CallFilesChanged();
}

// The watch window hears the folder watch's thread; a burst of changes (an editor's save) is one
// call, 50 ms after the last of them. The watcher tells a change by the files' stamps.
constexpr wchar_t kWatchClass[] = L"QvlcWatch";
constexpr UINT kFolderChangedMessage = WM_APP + 2;
constexpr UINT_PTR kSettleTimer = 1;

LRESULT CALLBACK WatchWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kFolderChangedMessage) {
        SetTimer(hwnd, kSettleTimer, 50, nullptr);
        return 0;
    }
    if (msg == WM_TIMER && wp == kSettleTimer) {
        KillTimer(hwnd, kSettleTimer);
        if (backend) backend->CallFilesChanged();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void Win32Backend::ShowFindings(TForm& form, const std::vector<std::string>& findings) {
    if (HWND window = PeerWindow(form)) ShowFormFindings(window, findings, BannerFont(), dpi_, instance_, *this);
}

void Win32Backend::WatchFiles(const std::vector<std::string>& paths, std::function<void()> changed) {
    filesChanged_ = std::move(changed);
    if (!watchWindow_) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = WatchWindowProc;
        wc.hInstance = instance_;
        wc.lpszClassName = kWatchClass;
        RegisterClassExW(&wc);
        watchWindow_ = CreateWindowExW(0, kWatchClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance_, nullptr);
        folderWatch_ = std::make_unique<FolderWatch>(watchWindow_, kFolderChangedMessage);
    }
    // The folders of WatchPlacesOf(paths) tell a change at once. The watcher also asks the files'
    // stamps four times a second: a folder the system cannot watch (a full set of waits, a share
    // without notifications), or a file that appears in a folder made after the watch began, is
    // still seen within half a second.
    folderWatch_->Watch(WatchPlacesOf(paths).folders);
    if (!watchTimer_) watchTimer_ = SetTimer(nullptr, 0, 250, WatchTick);
}

void Win32Backend::CallFilesChanged() {
    // A box or menu of the shown window is open, and its handler still runs on that window.
    if (boxesOpen_ > 0) return;
    // The call may watch other files, and so replace the function it runs in.
    const std::function<void()> changed = filesChanged_;
    if (changed) changed();
}

void Win32Backend::ShowBanner(TForm& form, const std::string& text) {
    if (HWND window = PeerWindow(form)) ShowFormBanner(window, ToWide(text), BannerFont(), dpi_, instance_, *this);
}

}  // namespace

}  // namespace qvlc::platform::win32

namespace qvlc::platform {

void StartNativeBackend(bool hidden) {
    if (!win32::backend) win32::backend = std::make_unique<win32::Win32Backend>(hidden);
    SetBackend(win32::backend.get());
}

void StopNativeBackend() {
    SetBackend(nullptr);
    win32::backend.reset();
}

std::string SaveClientAreaPicture(TForm& form, const std::string& path) {
    if (!win32::backend) return "the program has no window system";
    return win32::backend->SaveClientArea(form, path);
}

}  // namespace qvlc::platform
