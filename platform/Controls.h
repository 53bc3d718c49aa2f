#pragma once
// The toolkit's component and control classes. Their state is plain C++ and is
// the truth; a backend peer mirrors it into real widgets and reports user input.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Graphics.h"

namespace qvlc::platform {

class TControl;

// A backend's mirror of one control. The model calls Sync after every change.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void Sync() = 0;
};

class TForm;
class TLabel;
class TMemo;
class TPanel;
class TImage;

// A backend makes the peer of each kind of control it can show; every control class names its
// kind by calling the matching function, so a backend needs no type tests.
class PeerFactory {
public:
    virtual ~PeerFactory() = default;
    virtual std::unique_ptr<ControlPeer> PeerFor(TForm& form) = 0;
    virtual std::unique_ptr<ControlPeer> PeerFor(TLabel& label) = 0;
    virtual std::unique_ptr<ControlPeer> PeerFor(TMemo& memo) = 0;
    virtual std::unique_ptr<ControlPeer> PeerFor(TPanel& panel) = 0;
    virtual std::unique_ptr<ControlPeer> PeerFor(TImage& image) = 0;
};

class TComponent;

using TNotifyEvent = std::function<void()>;

// Owns its components; names are unique per owner without regard to case.
class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    // Raises "''%s'' is not a valid component name" or "A component named %s already exists".
    void SetName(const std::string& name);
    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }
    TComponent* FindComponent(const std::string& name) const;
    virtual std::string ClassName() const { return "TComponent"; }

protected:
    // Called when the name changes while the text still equals the old name.
    virtual void NameChanged(const std::string& oldName, const std::string& newName);

private:
    void IndexName(const std::string& oldName);
    void UnindexName();
    std::string name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;  // owned; deleted with the owner
    std::unordered_map<std::string, TComponent*> byName_;  // owned components by lower-cased name
};

bool IsValidIdent(const std::string& name);

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TWinControl;

class TControl : public TComponent {
public:
    using TComponent::TComponent;
    ~TControl() override;
    std::string ClassName() const override { return "TControl"; }

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { SettleSize(); return width_; }
    int Height() const { SettleSize(); return height_; }
    void SetLeft(int v) { SetBounds(v, top_, Width(), Height()); }
    void SetTop(int v) { SetBounds(left_, v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(left_, top_, v, Height()); }
    void SetHeight(int v) { SetBounds(left_, top_, Width(), v); }
    virtual void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return visible_; }
    void SetVisible(bool v);

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);

    const TFont& Font() const { return font_; }
    void SetFont(const TFont& f);
    void SetFontColor(TColor c);
    void SetFontName(const std::string& name);
    void SetFontSize(int size);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);

    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& h);
    // Adds to the end of the hint in place.
    void AppendHint(const std::string& tail);

    TAlign Align() const { return align_; }
    void SetAlign(TAlign a);
    // A control kept in view stays where it is in the visible part of a form's client area: it
    // does not scroll with the form's content, and the content's extent leaves it out (the
    // program's icon panel, which the window's resize handler keeps in the corner).
    bool KeptInView() const { return keptInView_; }
    void SetKeptInView(bool v);

    // The caption or text that the naming rule keeps in step with the name.
    virtual const std::string& Text() const { return text_; }
    virtual void SetText(const std::string& t);
    // Adds to the end of the text in place, so long captions grow without copies.
    virtual void AppendText(const std::string& tail);

    void SendToBack();
    void BringToFront();

    // Windowed controls have a window of their own and stand above the graphic
    // controls (labels, images) that are drawn on their parent's surface.
    virtual bool IsWindowed() const { return false; }
    // Whether the mouse pointer is inside the control's area on screen now.
    bool PointerInside() const;

    TNotifyEvent OnClick, OnMouseEnter, OnMouseLeave;

    // What assistive technology calls the control when it has no caption of its own to read
    // (the icon panel's "Script menu"); empty for the control's usual name.
    const std::string& AccessibleName() const { return accessibleName_; }
    void SetAccessibleName(const std::string& name);

    ControlPeer* Peer() const { return peer_.get(); }
    void SetPeer(std::unique_ptr<ControlPeer> peer) { peer_ = std::move(peer); }
    // The backend's peer for this kind of control; none for a kind that has nothing to show.
    virtual std::unique_ptr<ControlPeer> MakePeer(PeerFactory&) { return nullptr; }

    // Parent rules: follow the parent's colour, font and hint setting while the flag is on.
    virtual void ParentChanged();

protected:
    void Changed();
    void NameChanged(const std::string& oldName, const std::string& newName) override;
    virtual void TextChanged() {}
    virtual void FontChanged() {}
    void NotifyChildren();
    // A size that depends on the text is worked out when it is next read, once for many changes.
    void MarkSizeStale() { sizeStale_ = true; }
    void SettleSize() const {
        if (sizeStale_) const_cast<TControl*>(this)->UpdateStaleSize();
    }
    virtual void UpdateStaleSize() { sizeStale_ = false; }

    bool sizeStale_ = false;  // the size waits for UpdateStaleSize
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    TFont font_;
    bool parentFont_ = true;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    std::string hint_;
    TAlign align_ = TAlign::alNone;
    bool keptInView_ = false;
    std::string text_;
    std::string accessibleName_;
    TWinControl* parent_ = nullptr;
    std::unique_ptr<ControlPeer> peer_;

private:
    friend class TWinControl;
};

class TWinControl : public TControl {
public:
    using TControl::TControl;
    ~TWinControl() override;
    std::string ClassName() const override { return "TWinControl"; }
    bool IsWindowed() const override { return true; }
    // Whether a window can be made for the control: it stands on a form, directly or not.
    virtual bool HasParentWindow() const;
    // Raises "Control '%s' has no parent window" when no window can be made.
    void HandleNeeded() const;
    // Where the client area starts inside the control (a border takes room).
    virtual int ClientOffset() const { return 0; }
    // Child controls, back to front.
    const std::vector<TControl*>& Controls() const { return controls_; }
    bool Ctl3D() const { return ctl3d_; }
    void SetCtl3D(bool v);
    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }
    // Lays out aligned children after a size change.
    void Realign();
    // A child moved, changed its size or was shown, hidden, added or removed.
    virtual void ChildBoundsChanged() {}
    // Whether Tab reaches the control (the keyboard focus can rest on it).
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    // Whether the control takes typed characters (a letter typed into it is text, not an
    // accelerator).
    virtual bool TakesText() const { return false; }
    // The press of a focused control: Enter, Space or the menu key, and an assistive client's
    // press action. Controls without one only take the focus.
    TNotifyEvent OnPress;

protected:
    bool tabStop_ = false;

private:
    friend class TControl;
    std::vector<TControl*> controls_;
    bool ctl3d_ = true;
};

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum class TBorderStyle { bsNone, bsSingle };
enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

const char* BorderStyleName(TFormBorderStyle s);
const char* PositionName(TPosition p);
const char* AlignName(TAlign a);
const char* PanelBorderStyleName(TBorderStyle s);
const char* BevelCutName(TBevelCut b);

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    std::string ClassName() const override { return "TForm"; }

    const std::string& Caption() const { return Text(); }
    void SetCaption(const std::string& c) { SetText(c); }

    // The client area: what the frame and the auto-scroll bars leave of the window. A client size
    // set here is kept when the frame turns out to be another (FrameMeasured) until the outer size
    // is set again; a width or height set as such is the outer size, kept.
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int w);
    void SetClientHeight(int h);
    void SetWidth(int w);
    void SetHeight(int h);
    // The area inside the frame, the auto-scroll bars included: the window system's client area.
    int InsideWidth() const { return std::max(0, Width() - FrameWidth()); }
    int InsideHeight() const { return std::max(0, Height() - FrameHeight()); }
    // The backend shows or hides the auto-scroll bars: a vertical bar of a width along the right
    // edge, a horizontal one of a height along the bottom (0 for none). They sit outside the
    // client area, which shrinks by them; aligned children follow and OnResize is called.
    void ScrollBarsShown(int verticalWidth, int horizontalHeight);
    void SetBounds(int left, int top, int width, int height) override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle s);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition p);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool v);
    bool TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(bool v);
    TColor TransparentColorValue() const { return transparentColorValue_; }
    void SetTransparentColorValue(TColor c);
    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool v);
    int AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(int v);

    // Width and height the frame takes of the window's outer size for the current border style:
    // the frame the backend measured on the real window, else the classic frame of the style
    // (16 x 39 for a sizeable one), which is also what a window manager's frame is drawn around.
    int FrameWidth() const;
    int FrameHeight() const;
    // The backend reports the frame its window system gives the window, in script units, where
    // the script's size is the outer size with that frame (Windows). The outer size stays; the
    // client area becomes what the frame leaves (the outer size follows a client size set last),
    // aligned children follow and OnResize is called. A new border style forgets it until the
    // backend measures again.
    void FrameMeasured(int width, int height);

    bool HasParentWindow() const override { return true; }
    std::unique_ptr<ControlPeer> MakePeer(PeerFactory& factory) override { return factory.PeerFor(*this); }
    void ChildBoundsChanged() override;
    // The right and bottom edge of the visible children that are not aligned (what auto size
    // fits), without those kept in view when only the scrolled content counts (what auto scroll
    // reaches); 0 and 0 without such children.
    void ControlExtents(int& right, int& bottom, bool scrolledOnly = false) const;
    // The smallest outer size the window system gives a window of the current border style.
    int MinimumWidth() const;
    int MinimumHeight() const;

    // Shows the form; a desktop-centred form is placed before it is first shown.
    void Show();
    // The same, leaving the keyboard with the window that has it (a window rebuilt in the background).
    void ShowWithoutActivation();
    bool ActivatesOnShow() const { return activatesOnShow_; }
    bool Shown() const { return shown_; }
    void Close();
    bool Closed() const { return closed_; }
    TNotifyEvent OnResize, OnClose;
    // Asked before the user's close of the window closes it; false keeps the window open.
    std::function<bool()> OnCloseQuery;
    bool CloseQuery() const { return !OnCloseQuery || OnCloseQuery(); }
    // The backend reports a new outer size and position from the window system.
    void Resized(int width, int height);
    void Moved(int left, int top);

protected:
    void UpdateStaleSize() override;

private:
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TPosition position_ = TPosition::poDesigned;
    bool autoSize_ = false;
    bool autoScroll_ = true;
    bool transparentColor_ = false;
    TColor transparentColorValue_ = 0;
    bool alphaBlend_ = false;
    int alphaBlendValue_ = 255;
    int barWidth_ = 0, barHeight_ = 0;  // room the shown auto-scroll bars take
    int measuredFrameWidth_ = -1, measuredFrameHeight_ = -1;  // the real window's frame; -1: not measured
    bool clientWidthSet_ = true, clientHeightSet_ = true;      // the last size set was the client's
    bool shown_ = false;
    bool closed_ = false;
    bool activatesOnShow_ = true;  // whether showing the window gives it the keyboard
};

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    std::string ClassName() const override { return "TLabel"; }
    std::unique_ptr<ControlPeer> MakePeer(PeerFactory& factory) override { return factory.PeerFor(*this); }
    const std::string& Caption() const { return Text(); }
    void SetCaption(const std::string& c) { SetText(c); }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool ShowAccelChar() const { return true; }
    // The caption as shown: "&" marks the next character, "&&" shows one "&".
    std::string DisplayCaption() const;
    // The character the caption marks with "&" (its bytes), "" for none.
    std::string AccelChar() const;
    // Sizes the label to its caption now (when AutoSize is on).
    void AdjustSize();

protected:
    void TextChanged() override { MarkSizeStale(); }
    void FontChanged() override { MarkSizeStale(); }
    void UpdateStaleSize() override;

private:
    // Sets the size from the caption; true when it changed.
    bool MeasureCaption();
    bool autoSize_ = true;
    bool transparent_ = false;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* owner);
    std::string ClassName() const override { return "TMemo"; }
    std::unique_ptr<ControlPeer> MakePeer(PeerFactory& factory) override { return factory.PeerFor(*this); }
    bool TakesText() const override { return true; }
    // The most characters a memo holds, counting each line break as two; lines past it are
    // not taken, as a text box drops what it has no room for.
    static constexpr size_t kCapacity = size_t{16} << 20;
    // The memo's lines; the text is the lines joined by CR LF.
    size_t LineCount() const { return starts_.size(); }
    std::string_view Line(size_t i) const;
    // A copy of every line (for reports and tests; a view reads Line(i)).
    std::vector<std::string> Lines() const;
    // Changing the lines needs the memo's window ("Control '%s' has no parent window").
    // Each returns how many of the given lines the memo took (fewer once it is full).
    size_t AddLine(const std::string& line);
    size_t AddLines(const std::vector<std::string>& lines);
    // Adds count lines, the i-th being lineAt(i); once the memo is full the rest are not looked at.
    template <class LineAt> size_t AddLinesFrom(size_t count, LineAt&& lineAt) {
        if (count == 0) return 0;
        HandleNeeded();
        size_t taken = 0;
        while (taken < count && PushLine(lineAt(taken))) ++taken;
        // The text ends with a line break after added lines, even when none fitted.
        EndWithBreak(!starts_.empty());
        LinesChanged();
        return taken;
    }
    void Clear();
    // Replaces the lines by a text file's lines (CR, LF or CR LF end a line);
    // raises "Cannot open file "%s". %s" when the file cannot be read. Returns how many of
    // the file's lines did not fit.
    size_t LoadFromFile(const std::string& path);
    const std::string& Text() const override;
    void SetText(const std::string& t) override;
    void AppendText(const std::string& tail) override { SetText(Text() + tail); }
    // Counts every change of the lines; a view compares it to know when to show them again.
    unsigned long long Revision() const { return revision_; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);

private:
    // Appends one line (a CR LF inside it makes more); false when the memo is full.
    bool PushLine(std::string_view line);
    // Whether the text ends with CR LF after its last line.
    void EndWithBreak(bool breakAtEnd);
    void ClearLines();
    void LinesChanged();

    // The lines are kept as the text itself with the start of each line, not as a string per
    // line: a memo that loads tens of thousands of lines then costs little more than their
    // characters, and reading the text costs nothing.
    std::string text_;                  // the lines joined by CR LF, and a final CR LF when endsWithBreak_
    std::vector<uint32_t> starts_;      // where each line starts in text_ (kCapacity fits 32 bits)
    bool endsWithBreak_ = false;
    unsigned long long revision_ = 0;   // counts changes of the lines
    bool wordWrap_ = true;
};

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);
    std::string ClassName() const override { return "TPanel"; }
    std::unique_ptr<ControlPeer> MakePeer(PeerFactory& factory) override { return factory.PeerFor(*this); }
    const std::string& Caption() const { return Text(); }
    void SetCaption(const std::string& c) { SetText(c); }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b);
    int ClientOffset() const override;

private:
    TBorderStyle borderStyle_ = TBorderStyle::bsNone;
    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
};

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    std::string ClassName() const override { return "TImage"; }
    std::unique_ptr<ControlPeer> MakePeer(PeerFactory& factory) override { return factory.PeerFor(*this); }
    const TPicture& Picture() const { return picture_; }
    void SetPicture(const TPicture& p);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);

private:
    TPicture picture_;
    bool stretch_ = false;
};

class TMenuItem : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TMenuItem"; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& c) { caption_ = c; }
    void Add(TMenuItem* item) { items_.push_back(item); }
    const std::vector<TMenuItem*>& Items() const { return items_; }
    TNotifyEvent OnClick;
    void Click() { if (OnClick) OnClick(); }

protected:
    void NameChanged(const std::string& oldName, const std::string& newName) override;

private:
    std::string caption_;
    std::vector<TMenuItem*> items_;
};

class TPopupMenu : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TPopupMenu"; }
    void Add(TMenuItem* item) { items_.push_back(item); }
    const std::vector<TMenuItem*>& Items() const { return items_; }
    // Opens the menu at a screen point and returns when it has closed. The chosen entry's
    // action runs after the menu has closed and OnClose has run.
    void Popup(int x, int y);
    // The same, opened from the keyboard: the menu opens with its first entry highlighted.
    void PopupFromKeyboard(int x, int y);
    // Whether the menu open now (or last) was opened from the keyboard.
    bool OpenedByKeyboard() const { return byKeyboard_; }
    TNotifyEvent OnClose;
    int LastPopupX() const { return lastX_; }
    int LastPopupY() const { return lastY_; }

private:
    std::vector<TMenuItem*> items_;
    int lastX_ = 0, lastY_ = 0;
    bool byKeyboard_ = false;
};

}  // namespace qvlc::platform
