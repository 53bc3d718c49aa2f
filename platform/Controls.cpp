/*
 * Holds the toolkit's model objects: ownership and case-insensitive naming of components, control
 * properties that can follow the parent's values, form sizing with frames and scroll bars,
 * text-driven auto size, memo line storage and popup menus. Each setter changes plain fields and
 * then calls Changed, which asks the backend peer, if there is one, to Sync. Sizes that depend on
 * a label's text or a form's children are only marked stale; SettleSize works them out the next
 * time a size is read. An owner deletes its components and indexes them in byName_ by lower-cased
 * name.
 */
#include "platform/Controls.h"

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstring>

#include "platform/Backend.h"
#include "platform/Caption.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "platform/WindowLayout.h"

namespace qvlc::platform {

// ---- TComponent ----

bool IsValidIdent(const std::string& name) {
    // Only ASCII letters, digits and underscores are allowed, and the first character may not be a
    // digit: "_x1" passes, while "1x" and "" fail.
    if (name.empty()) return false;
    const auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(name[0])) return false;
    return std::all_of(name.begin() + 1, name.end(),
                       [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

// Registering with the owner makes the owner delete this component. It joins the name index only
// through SetName.
TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    // Owned components go first, newest first.
    byName_.clear();
    while (!components_.empty()) {
        TComponent* child = components_.back();
        // Detaching the child first makes its destructor skip UnindexName and the sibling removal,
        // so components_ is not changed while this loop walks it.
        child->owner_ = nullptr;
        components_.pop_back();
        delete child;
    }
    // A component deleted on its own, with its owner still alive, removes its name entry and its
    // pointer from the owner.
    if (owner_) {
        UnindexName();
        auto& siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty()) return nullptr;
    // The name is lower-cased, so "Button1" and "BUTTON1" find the same component.
    const auto it = byName_.find(LowerCase(name));
    return it == byName_.end() ? nullptr : it->second;
}

void TComponent::UnindexName() {
    if (!owner_ || name_.empty()) return;
    const auto it = owner_->byName_.find(LowerCase(name_));
    // An entry is removed only when it points at this component.
    if (it != owner_->byName_.end() && it->second == this) owner_->byName_.erase(it);
}

void TComponent::IndexName(const std::string& oldName) {
    if (!owner_) return;
    if (!oldName.empty()) {
        const auto it = owner_->byName_.find(LowerCase(oldName));
        if (it != owner_->byName_.end() && it->second == this) owner_->byName_.erase(it);
    }
    // An empty name is never indexed, so unnamed components cannot collide.
    if (!name_.empty()) owner_->byName_[LowerCase(name_)] = this;
}

void TComponent::SetName(const std::string& name) {
    // A change of case alone, such as "a" to "A", gets past this check; FindComponent then returns
    // this same component, which is allowed, and IndexName replaces the entry under the same
    // lower-cased key.
    if (name == name_) return;
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError(FormatMessage("''%s'' is not a valid component name", name));
    if (owner_) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this) throw EComponentError(FormatMessage("A component named %s already exists", name));
    }
    const std::string old = name_;
    name_ = name;
    IndexName(old);
    // Runs after the index is updated, so an override that looks the component up finds it under
    // its new name.
    NameChanged(old, name_);
}

void TComponent::NameChanged(const std::string&, const std::string&) {}

// ---- TControl ----

TControl::~TControl() {
    peer_.reset();
    // The control leaves its parent's list so the parent never reaches it after deletion. Owned
    // components are deleted afterwards, by ~TComponent.
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        parent_ = nullptr;
    }
}

bool TControl::PointerInside() const {
    Backend* b = CurrentBackend();
    return b && b->PointerOver(*this);
}

void TControl::NotifyChildren() {
    // Only windowed controls have children. Each child re-reads the values it follows from its
    // parent.
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->Controls()) child->ParentChanged();
}

void TControl::Changed() {
    // Without a peer the change stays in the model; a peer made later reads the current state.
    if (peer_) peer_->Sync();
}

void TControl::NameChanged(const std::string& oldName, const std::string& newName) {
    // A caption that still equals the old name follows the rename: a label named and captioned
    // "Label1" and renamed "Title" shows "Title", while a caption "Hello" stays.
    if (Text() == oldName) SetText(newName);
}

void TControl::SetText(const std::string& t) {
    // Equal text returns early, so a label's size is not marked stale and the peer does not sync
    // for nothing.
    if (t == text_) return;
    text_ = t;
    TextChanged();
    Changed();
}

void TControl::AppendText(const std::string& tail) {
    if (tail.empty()) return;
    text_ += tail;
    TextChanged();
    Changed();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    TWinControl* const oldParent = parent_;
    parent_ = parent;
    // The old peer belongs to the old parent's widget. A new one is made here only when the new
    // parent already has a peer.
    peer_.reset();
    // The old parent's auto size has to account for the child it lost.
    if (oldParent) oldParent->ChildBoundsChanged();
    if (parent_) {
        parent_->controls_.push_back(this);
        // Takes on the new parent's colour, font and hint before layout, so a label is measured in
        // the inherited font.
        ParentChanged();
        if (align_ != TAlign::alNone) parent_->Realign();
        parent_->ChildBoundsChanged();
        if (parent_->Peer())
            if (Backend* b = CurrentBackend()) b->RealizeControl(*this);
    }
    Changed();
}

void TControl::ParentChanged() {
    if (!parent_) return;
    if (parentColor_) color_ = parent_->Color();
    // Comparing the fonts avoids FontChanged, which would mark a label's size stale for nothing.
    if (parentFont_ && !(font_ == parent_->Font())) {
        font_ = parent_->Font();
        FontChanged();
    }
    if (parentShowHint_) showHint_ = parent_->ShowHint();
    NotifyChildren();
    Changed();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Settles any pending size first, so the comparison below is made against the real size.
    SettleSize();
    // An aligned control's bounds follow its alignment, whatever is asked.
    if (align_ == TAlign::alClient && parent_) {
        left = 0;
        top = 0;
        width = parent_->ClientWidth();
        height = parent_->ClientHeight();
    }
    // Negative sizes become 0.
    width = std::max(0, width);
    height = std::max(0, height);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // A windowed control re-lays its client-aligned children to its new size.
    if (auto* win = dynamic_cast<TWinControl*>(this)) win->Realign();
    if (parent_) parent_->ChildBoundsChanged();
    Changed();
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    if (parent_) parent_->ChildBoundsChanged();
    Changed();
}

void TControl::SetColor(TColor c) {
    // Any explicit colour stops following the parent, even one equal to the current colour.
    parentColor_ = false;
    if (c == color_) return;
    color_ = c;
    // Children that follow this control's colour pick it up through ParentChanged.
    NotifyChildren();
    Changed();
}

void TControl::SetParentColor(bool v) {
    parentColor_ = v;
    // Turning the flag on copies the parent's value at once; turning it off keeps the current
    // value.
    if (v) ParentChanged();
    Changed();
}

void TControl::SetFont(const TFont& f) {
    parentFont_ = false;
    // There is no equality check here, so a font equal to the current one still notifies children
    // and marks a label stale.
    font_ = f;
    NotifyChildren();
    FontChanged();
    Changed();
}

void TControl::SetFontColor(TColor c) {
    // A single field is changed through SetFont, so it too stops following the parent's font.
    TFont f = font_;
    f.color = c;
    SetFont(f);
}

void TControl::SetFontName(const std::string& name) {
    TFont f = font_;
    f.name = name;
    SetFont(f);
}

void TControl::SetFontSize(int size) {
    TFont f = font_;
    f.size = size;
    SetFont(f);
}

void TControl::SetParentFont(bool v) {
    parentFont_ = v;
    if (v) ParentChanged();
    Changed();
}

void TControl::SetShowHint(bool v) {
    // Same rule as SetColor: an explicit setting stops following the parent.
    parentShowHint_ = false;
    showHint_ = v;
    NotifyChildren();
    Changed();
}

void TControl::SetParentShowHint(bool v) {
    parentShowHint_ = v;
    if (v) ParentChanged();
    Changed();
}

void TControl::SetAccessibleName(const std::string& name) {
    if (name == accessibleName_) return;
    accessibleName_ = name;
    Changed();
}

void TControl::SetHint(const std::string& h) {
    if (h == hint_) return;
    hint_ = h;
    Changed();
}

void TControl::AppendHint(const std::string& tail) {
    if (tail.empty()) return;
    hint_ += tail;
    Changed();
}

void TControl::SetAlign(TAlign a) {
    if (a == align_) return;
    align_ = a;
    if (parent_) parent_->Realign();
    Changed();
}

void TControl::SetKeptInView(bool v) {
    if (v == keptInView_) return;
    keptInView_ = v;
    // Whether a control is kept in view changes what a form's ControlExtents counts.
    if (parent_) parent_->ChildBoundsChanged();
    Changed();
}

// NOTE: the parent's peer restacks its children when it syncs.
void TControl::SendToBack() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Controls() runs back to front, so the first entry is drawn lowest.
    list.insert(list.begin(), this);
    // The stacking belongs to the parent, so it is the parent's peer that syncs.
    parent_->Changed();
}

void TControl::BringToFront() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
    parent_->Changed();
}

// ---- TWinControl ----

TWinControl::~TWinControl() {
    // The children outlive this part of the object for a moment; they must not look back.
    for (TControl* child : controls_) child->parent_ = nullptr;
    controls_.clear();
}

// The chain ends at a form, which answers true. A panel on a panel on a form answers true, and a
// panel with no parent answers false.
bool TWinControl::HasParentWindow() const { return Parent() && Parent()->HasParentWindow(); }

void TWinControl::HandleNeeded() const {
    if (!HasParentWindow()) throw EInvalidOperation(FormatMessage("Control '%s' has no parent window", Name()));
}

void TWinControl::SetTabStop(bool v) {
    if (v == tabStop_) return;
    tabStop_ = v;
    Changed();
}

void TWinControl::SetCtl3D(bool v) {
    if (v == ctl3d_) return;
    ctl3d_ = v;
    Changed();
}

void TWinControl::Realign() {
    // Each alClient child gets the whole client area, so several such children overlap.
    for (TControl* child : controls_)
        if (child->Align() == TAlign::alClient) child->SetBounds(0, 0, ClientWidth(), ClientHeight());
}

// ---- names of enumerations ----

const char* BorderStyleName(TFormBorderStyle s) {
    // Indexed by the enumerator's value, so this order must match the declaration of
    // TFormBorderStyle.
    static const char* names[] = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    return names[static_cast<int>(s)];
}

const char* PositionName(TPosition p) {
    static const char* names[] = {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                  "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"};
    return names[static_cast<int>(p)];
}

const char* AlignName(TAlign a) {
    static const char* names[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
    return names[static_cast<int>(a)];
}

const char* PanelBorderStyleName(TBorderStyle s) { return s == TBorderStyle::bsNone ? "bsNone" : "bsSingle"; }

const char* BevelCutName(TBevelCut b) {
    static const char* names[] = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
    return names[static_cast<int>(b)];
}

// ---- TForm ----

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    color_ = clBtnFace;
    // A form does not follow its parent's font or hint setting.
    parentFont_ = false;
    parentShowHint_ = false;
    // A 320 x 240 client area plus the style's frame; with the sizeable default frame of 16 x 39
    // that is 336 x 279. clientWidthSet_ and clientHeightSet_ start true, so a measured frame
    // keeps this client size.
    width_ = 320 + FrameWidth();
    height_ = 240 + FrameHeight();
}

int TForm::FrameWidth() const {
    // Once the backend has measured the frame, that value wins over the table below.
    if (measuredFrameWidth_ >= 0) return measuredFrameWidth_;
    switch (borderStyle_) {
        case TFormBorderStyle::bsNone: return 0;
        case TFormBorderStyle::bsSingle:
        case TFormBorderStyle::bsDialog:
        case TFormBorderStyle::bsToolWindow: return 6;
        default: return 16;
    }
}

int TForm::FrameHeight() const {
    if (measuredFrameHeight_ >= 0) return measuredFrameHeight_;
    switch (borderStyle_) {
        case TFormBorderStyle::bsNone: return 0;
        case TFormBorderStyle::bsSingle:
        case TFormBorderStyle::bsDialog: return 29;
        case TFormBorderStyle::bsToolWindow: return 25;
        case TFormBorderStyle::bsSizeToolWin: return 33;
        default: return 39;
    }
}

// The client width is the outer width minus the frame and the vertical bar, never below 0.
int TForm::ClientWidth() const { return std::max(0, InsideWidth() - barWidth_); }
int TForm::ClientHeight() const { return std::max(0, InsideHeight() - barHeight_); }
void TForm::SetClientWidth(int w) {
    // The flag is set after SetBounds, because SetBounds clears it when the width changes. For
    // example, 400 with a 16-pixel frame and no bar gives an outer width of 416.
    SetBounds(left_, top_, w + FrameWidth() + barWidth_, Height());
    clientWidthSet_ = true;
}
void TForm::SetClientHeight(int h) {
    SetBounds(left_, top_, Width(), h + FrameHeight() + barHeight_);
    clientHeightSet_ = true;
}
void TForm::SetWidth(int w) {
    // SetBounds clears the flag only when the width changes, so it is cleared here as well for a
    // width equal to the current one.
    clientWidthSet_ = false;
    TWinControl::SetWidth(w);
}
void TForm::SetHeight(int h) {
    clientHeightSet_ = false;
    TWinControl::SetHeight(h);
}

void TForm::FrameMeasured(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // A frame equal to the one already assumed is only recorded; nothing moves.
    if (width == FrameWidth() && height == FrameHeight()) {
        measuredFrameWidth_ = width;
        measuredFrameHeight_ = height;
        return;
    }
    // Any pending auto size is worked out with the old frame before width_ is adjusted.
    SettleSize();
    // FrameWidth still returns the old frame here because the measured fields are stored
    // afterwards. With a client width of 320, an assumed frame of 16 (outer 336) and a measured
    // frame of 8, width_ becomes 328 and the client width stays 320.
    if (clientWidthSet_) width_ += width - FrameWidth();
    if (clientHeightSet_) height_ += height - FrameHeight();
    measuredFrameWidth_ = width;
    measuredFrameHeight_ = height;
    // The new frame may raise the minimum size.
    width_ = std::max(width_, MinimumWidth());
    height_ = std::max(height_, MinimumHeight());
    // An auto-sized window fits its controls inside the new frame.
    if (autoSize_) MarkSizeStale();
    Realign();
    if (OnResize) OnResize();
    Changed();
}

void TForm::ScrollBarsShown(int verticalWidth, int horizontalHeight) {
    // Unchanged bars cause no re-layout and no OnResize.
    if (verticalWidth == barWidth_ && horizontalHeight == barHeight_) return;
    barWidth_ = verticalWidth;
    barHeight_ = horizontalHeight;
    Realign();
    if (OnResize) OnResize();
    Changed();
}

namespace {

// A captioned window is never narrower than its caption bar's icon, a few letters of its caption
// and its close box, as the desktop's window system enforces.
constexpr int kMinimumCaptionWidth = 112;

}  // namespace

// Every window keeps a client area of at least one pixel, so it can be seen, and a captioned one
// keeps its caption bar with the close box, so the user can always end the program.
int TForm::MinimumWidth() const {
    // bsSingle: the larger of 6 + 1 and 112, which is 112. bsNone: 1.
    return borderStyle_ == TFormBorderStyle::bsNone ? 1 : std::max(FrameWidth() + 1, kMinimumCaptionWidth);
}

int TForm::MinimumHeight() const { return FrameHeight() + 1; }

void TForm::SetBounds(int left, int top, int width, int height) {
    // Pending auto size is settled before the request is compared with width_ and height_.
    SettleSize();
    width = std::max(width, MinimumWidth());
    height = std::max(height, MinimumHeight());
    // Computed before the base call changes width_ and height_. A pure move therefore does not
    // call OnResize.
    const bool resized = width != width_ || height != height_;
    // The client size set last counts as kept only until the outer size really changes.
    if (width != width_) clientWidthSet_ = false;
    if (height != height_) clientHeightSet_ = false;
    TWinControl::SetBounds(left, top, width, height);
    if (resized && OnResize) OnResize();
}

void TForm::ControlExtents(int& right, int& bottom, bool scrolledOnly) const {
    long long r = 0, b = 0;
    for (const TControl* c : Controls()) {
        // Hidden controls, aligned controls and, when scrolledOnly is true, controls kept in view
        // are skipped.
        if (!c->Visible() || c->Align() != TAlign::alNone || (scrolledOnly && c->KeptInView())) continue;
        // Adding in long long keeps a large Left plus Width from overflowing.
        r = std::max(r, static_cast<long long>(c->Left()) + c->Width());
        b = std::max(b, static_cast<long long>(c->Top()) + c->Height());
    }
    // Capping at INT_MAX / 2 leaves room for UpdateStaleSize to add the frame without overflowing.
    right = static_cast<int>(std::min<long long>(r, INT_MAX / 2));
    bottom = static_cast<int>(std::min<long long>(b, INT_MAX / 2));
}

// Auto size is worked out when the size is next read, once for many changes of the children.
void TForm::ChildBoundsChanged() {
    if (!autoSize_) return;
    MarkSizeStale();
    // A form with a peer syncs so the shown window picks up the new size; otherwise the size waits
    // until it is next read.
    if (Peer()) Changed();
}

void TForm::UpdateStaleSize() {
    // The flag is cleared first because the SetBounds below calls SettleSize again, which would
    // otherwise come back here.
    sizeStale_ = false;
    if (!autoSize_) return;
    int right = 0, bottom = 0;
    ControlExtents(right, bottom);
    // Controls that reach 200 x 100, with the sizeable table frame, give an outer size of 216 x
    // 139; SetBounds then applies the minimum size.
    SetBounds(left_, top_, right + FrameWidth(), bottom + FrameHeight());
}

// Going through SetBounds applies the minimum size, clears the client-size flags and calls
// OnResize.
void TForm::Resized(int width, int height) { SetBounds(left_, top_, width, height); }

void TForm::Moved(int left, int top) {
    // Only the position is stored. There is no Changed call, since the position is being reported
    // from the window system.
    if (left == left_ && top == top_) return;
    left_ = left;
    top_ = top;
}

void TForm::Show() {
    // Only before the first show is the form fitted into the backend's work area.
    if (!shown_) {
        int left = 0, top = 0, width = 0, height = 0;
        if (Backend* b = CurrentBackend(); b && b->WorkArea(left, top, width, height))
            KeepWithinWorkArea(*this, left, top, width, height);
    }
    if (!shown_ && (position_ == TPosition::poDesktopCenter || position_ == TPosition::poScreenCenter)) {
        int w = 0, h = 0;
        if (Backend* b = CurrentBackend()) b->DesktopSize(w, h);
        // On a 1920 x 1080 desktop, a 336 x 279 form is placed at 792, 400 (the 400.5 is
        // truncated). A desktop size of zero skips the centring.
        if (w > 0 && h > 0) SetBounds((w - Width()) / 2, (h - Height()) / 2, Width(), Height());
    }
    shown_ = true;
    // shown_ is set even without a backend, so placement happens only once.
    if (Backend* b = CurrentBackend()) b->ShowForm(*this);
}

void TForm::ShowWithoutActivation() {
    // The backend reads ActivatesOnShow during Show; afterwards the flag goes back to true for
    // later shows.
    activatesOnShow_ = false;
    Show();
    activatesOnShow_ = true;
}

void TForm::SetBorderStyle(TFormBorderStyle s) {
    if (s == borderStyle_) return;
    // Any pending auto size is settled with the old frame before the style changes.
    SettleSize();
    // The window is made again with its outer size; the client area gets what the new frame leaves.
    borderStyle_ = s;
    // The measured frame belonged to the old style; the new style's table frame is used until the
    // backend measures again.
    measuredFrameWidth_ = measuredFrameHeight_ = -1;
    // The new frame may need more room than the window had.
    width_ = std::max(width_, MinimumWidth());
    height_ = std::max(height_, MinimumHeight());
    Realign();
    if (OnResize) OnResize();
    Changed();
}

void TForm::SetPosition(TPosition p) { position_ = p; Changed(); }
void TForm::SetAutoSize(bool v) {
    autoSize_ = v;
    // Turning auto size off leaves the current size as it is.
    if (v) MarkSizeStale();
    Changed();
}
void TForm::SetAutoScroll(bool v) { autoScroll_ = v; Changed(); }
void TForm::SetTransparentColor(bool v) { transparentColor_ = v; Changed(); }
void TForm::SetTransparentColorValue(TColor c) { transparentColorValue_ = c; Changed(); }
void TForm::SetAlphaBlend(bool v) { alphaBlend_ = v; Changed(); }
// Clamped, so 300 becomes 255 and -5 becomes 0.
void TForm::SetAlphaBlendValue(int v) { alphaBlendValue_ = std::clamp(v, 0, 255); Changed(); }

void TForm::Close() {
    // A form closes once; later calls do not run OnClose again.
    if (closed_) return;
    closed_ = true;
    if (OnClose) OnClose();
    Changed();
}

// ---- TLabel ----

TLabel::TLabel(TComponent* owner) : TControl(owner) {
    // Auto size starts on, but nothing marks the size stale here, so the label stays 65 x 17 until
    // its text or font changes or AdjustSize runs.
    width_ = 65;
    height_ = 17;
    parentColor_ = true;
}

void TLabel::SetAutoSize(bool v) {
    autoSize_ = v;
    // Marked stale even when auto size is turned off; MeasureCaption then returns at once and the
    // size stays as it is.
    MarkSizeStale();
    Changed();
}

void TLabel::SetTransparent(bool v) { transparent_ = v; Changed(); }

std::string TLabel::DisplayCaption() const { return ShownCaption(text_); }

// As the caption is drawn: the last marked character counts, and an "&" before a line break
// marks nothing.
std::string TLabel::AccelChar() const {
    std::string mark;
    // "&File" marks "F". In "&&x" the pair is skipped and "x" is not marked. In "&a&b" the last
    // mark wins, giving "b". A final "&" is never looked at, because i + 1 must stay inside the
    // text.
    for (size_t i = 0; i + 1 < text_.size(); ++i) {
        if (text_[i] != '&') continue;
        const char next = text_[++i];
        if (next == '&' || next == '\r' || next == '\n') continue;
        // The whole UTF-8 sequence is taken, and at least one byte.
        mark = text_.substr(i, std::max<size_t>(1, Utf8SequenceLength(text_, i)));
    }
    return mark;
}

void TLabel::AdjustSize() {
    // AdjustSize syncs the peer only when the size really changed.
    sizeStale_ = false;
    if (MeasureCaption()) Changed();
}

void TLabel::UpdateStaleSize() {
    sizeStale_ = false;
    // This runs from SettleSize inside a size read, so it only updates the fields and calls no
    // Changed.
    MeasureCaption();
}

namespace {

constexpr long long kMaxControlSize = 16777215;  // no widget is wider or taller

}  // namespace

bool TLabel::MeasureCaption() {
    // With auto size off, the size is left alone.
    if (!autoSize_) return false;
    int w = 0, h = 0;
    // An empty caption is measured as one blank, so the label keeps one line's height.
    static const std::string kBlank(1, ' ');
    if (Backend* b = CurrentBackend()) {
        // The backend reads the "&" marks itself, as it draws them.
        b->MeasureText(font_, text_.empty() ? kBlank : text_, w, h);
    } else {
        // Without a window system: a fixed-width estimate of Tahoma 8, the caption read as drawn.
        long long lines = 1, longest = 0, current = 0;
        // Each character read as shown lengthens the current line, and each line break starts a
        // new one. A caption read as two lines whose longer one has 5 characters gives 5 × 6 by 2
        // × 13, which is 30 x 26.
        ReadCaption(
            std::string_view(text_.empty() ? kBlank : text_),
            [&](char, bool) { longest = std::max(longest, ++current); },
            [&](std::string_view) { ++lines; current = 0; });
        if (longest == 0 && lines == 1) longest = 1;  // a caption that shows nothing, as one blank
        w = static_cast<int>(std::min(longest * 6, kMaxControlSize));
        h = static_cast<int>(std::min(lines * 13, kMaxControlSize));
    }
    // Returning false for an unchanged size lets AdjustSize skip the sync.
    if (w == width_ && h == height_) return false;
    width_ = w;
    height_ = h;
    return true;
}

// ---- TMemo ----

TMemo::TMemo(TComponent* owner) : TWinControl(owner) {
    width_ = 185;
    height_ = 89;
    color_ = clWindow;
    tabStop_ = true;
}

bool TMemo::PushLine(std::string_view line) {
    // A CR LF inside a line breaks it, as it would in the memo's text.
    size_t start = 0;
    while (true) {
        const size_t at = line.find("\r\n", start);
        const size_t end = at == std::string_view::npos ? line.size() : at;
        // Every line counts with its line break, the last one included.
        const size_t length = text_.size() + (!starts_.empty() && !endsWithBreak_ ? 2 : 0);
        // The 2 counts this line's own break before it is written. A line holding CR LF that fills
        // the memo partway keeps the pieces already added and returns false.
        if (length + (end - start) + 2 > kCapacity) return false;
        // A separator is added only after an earlier line whose break is not already in the text.
        if (!starts_.empty() && !endsWithBreak_) text_ += "\r\n";
        starts_.push_back(static_cast<uint32_t>(text_.size()));
        text_.append(line.substr(start, end - start));
        endsWithBreak_ = false;
        if (at == std::string_view::npos) return true;
        start = at + 2;
    }
}

void TMemo::EndWithBreak(bool breakAtEnd) {
    // The flag tells whether the final two bytes are a CR LF, so removing exactly two bytes undoes
    // it.
    if (breakAtEnd == endsWithBreak_) return;
    if (breakAtEnd) text_ += "\r\n";
    else text_.resize(text_.size() - 2);
    endsWithBreak_ = breakAtEnd;
}

std::string_view TMemo::Line(size_t i) const {
    const size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 2 : text_.size() - (endsWithBreak_ ? 2 : 0);
    return std::string_view(text_).substr(starts_[i], end - starts_[i]);
}

std::vector<std::string> TMemo::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(starts_.size());
    for (size_t i = 0; i < starts_.size(); ++i) lines.emplace_back(Line(i));
    return lines;
}

void TMemo::ClearLines() {
    text_.clear();
    starts_.clear();
    endsWithBreak_ = false;
}

void TMemo::LinesChanged() {
    // Raised on every change of the lines, whether or not any line was taken.
    ++revision_;
    Changed();
}

const std::string& TMemo::Text() const { return text_; }

size_t TMemo::AddLine(const std::string& line) { return AddLines({line}); }

size_t TMemo::AddLines(const std::vector<std::string>& lines) {
    return AddLinesFrom(lines.size(), [&lines](size_t i) -> const std::string& { return lines[i]; });
}

void TMemo::Clear() {
    // The window is required even when the memo is already empty; in that case SetText returns
    // without a new revision.
    HandleNeeded();
    SetText("");
}

namespace {

// CR LF, a lone CR and a lone LF each end a line; a final break adds no empty line.
std::vector<std::string_view> SplitFileLines(std::string_view data) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        // "a\r\nb\rc\n" gives "a", "b" and "c", and "\n\n" gives two empty lines.
        if (data[i] != '\r' && data[i] != '\n') continue;
        lines.push_back(data.substr(start, i - start));
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A last line with no break after it is still taken.
    if (start < data.size()) lines.push_back(data.substr(start));
    return lines;
}

}  // namespace

size_t TMemo::LoadFromFile(const std::string& path) {
    // The file is opened before the memo's window is needed.
    std::string data;
    try {
        // The file is read first, so a missing file raises the file error even for a memo that has
        // no window.
        data = ReadWholeFile(path);
    } catch (const EInOutError&) {
        throw FileOpenError(path);
    }
    HandleNeeded();
    const std::vector<std::string_view> lines = SplitFileLines(data);
    ClearLines();
    size_t taken = 0;
    while (taken < lines.size() && PushLine(lines[taken])) ++taken;
    EndWithBreak(!starts_.empty());
    LinesChanged();
    // The count of the file's lines that were not taken.
    return lines.size() - taken;
}

// The text is split at every CR LF; a final CR LF makes no empty line.
void TMemo::SetText(const std::string& t) {
    // Equal text returns at once, with no new revision.
    if (t == Text()) return;
    ClearLines();
    size_t start = 0;
    // "a\r\n\r\nb" gives "a", "" and "b", while "a\r\nb\r\n" gives "a" and "b" with a final break.
    // Empty text gives no lines.
    while (start < t.size()) {
        const size_t at = t.find("\r\n", start);
        const size_t end = at == std::string::npos ? t.size() : at;
        // Once the memo is full, the lines taken so far stay.
        if (!PushLine(std::string_view(t).substr(start, end - start))) break;
        // Marking the break after each line means the next PushLine adds no second separator.
        EndWithBreak(at != std::string::npos);
        if (at == std::string::npos) break;
        start = at + 2;
    }
    LinesChanged();
}

void TMemo::SetWordWrap(bool v) { wordWrap_ = v; Changed(); }

// ---- TPanel, TImage ----

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
    width_ = 185;
    height_ = 41;
}

void TPanel::SetBorderStyle(TBorderStyle s) {
    if (s == borderStyle_) return;
    borderStyle_ = s;
    Changed();
}

void TPanel::SetBevelOuter(TBevelCut b) { bevelOuter_ = b; Changed(); }

int TPanel::ClientOffset() const {
    // A single border takes one pixel on each side of the window; bevels are drawn inside.
    return borderStyle_ == TBorderStyle::bsSingle ? 1 : 0;
}

TImage::TImage(TComponent* owner) : TControl(owner) {
    width_ = 105;
    height_ = 105;
}

void TImage::SetPicture(const TPicture& p) { picture_ = p; Changed(); }
void TImage::SetStretch(bool v) { stretch_ = v; Changed(); }

// ---- menus ----

void TMenuItem::NameChanged(const std::string& oldName, const std::string& newName) {
    // Unlike a control, a menu item has no text of its own; its caption follows the name only
    // while it equals the old name.
    if (caption_ == oldName) caption_ = newName;
}

void TPopupMenu::PopupFromKeyboard(int x, int y) {
    // Set before Popup, so the backend can read OpenedByKeyboard while it opens the menu.
    byKeyboard_ = true;
    Popup(x, y);
}

void TPopupMenu::Popup(int x, int y) {
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{byKeyboard_};
    lastX_ = x;
    lastY_ = y;
    Backend* b = CurrentBackend();
    // Without a backend nothing is chosen, but OnClose still runs.
    TMenuItem* chosen = b ? b->PopupMenu(*this, x, y) : nullptr;
    if (OnClose) OnClose();
    // chosen is null when the menu was dismissed without a choice.
    if (chosen) chosen->Click();
}

}  // namespace qvlc::platform
