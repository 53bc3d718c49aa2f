#include "platform/Controls.h"

#include <algorithm>

#include "platform/Backend.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace platform {

// ---- TComponent ----

bool IsValidIdent(const std::string& name) {
    if (name.empty()) return false;
    const auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(name[0])) return false;
    return std::all_of(name.begin() + 1, name.end(),
                       [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    // Owned components go first, newest first.
    while (!components_.empty()) {
        TComponent* child = components_.back();
        child->owner_ = nullptr;
        components_.pop_back();
        delete child;
    }
    if (owner_) {
        auto& siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::SetName(const std::string& name) {
    if (name == name_) return;
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError(FormatMessage("''%s'' is not a valid component name", name));
    if (owner_) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this) throw EComponentError(FormatMessage("A component named %s already exists", name));
    }
    const std::string old = name_;
    name_ = name;
    NameChanged(old, name_);
}

void TComponent::NameChanged(const std::string&, const std::string&) {}

// ---- TControl ----

TControl::~TControl() {
    SetParent(nullptr);
    peer_.reset();
}

void TControl::Changed() {
    if (peer_) peer_->Sync();
}

void TControl::NameChanged(const std::string& oldName, const std::string& newName) {
    if (text_ == oldName) SetText(newName);
}

void TControl::SetText(const std::string& t) {
    if (t == text_) return;
    text_ = t;
    TextChanged();
    Changed();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        ParentChanged();
        if (align_ != TAlign::alNone) parent_->Realign();
    }
    Changed();
}

void TControl::ParentChanged() {
    if (!parent_) return;
    if (parentColor_) color_ = parent_->Color();
    if (parentFont_) font_ = parent_->Font();
    if (parentShowHint_) showHint_ = parent_->ShowHint();
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->Controls()) child->ParentChanged();
    Changed();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    if (auto* win = dynamic_cast<TWinControl*>(this)) win->Realign();
    Changed();
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    Changed();
}

void TControl::SetColor(TColor c) {
    parentColor_ = false;
    if (c == color_) return;
    color_ = c;
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->Controls()) child->ParentChanged();
    Changed();
}

void TControl::SetParentColor(bool v) {
    parentColor_ = v;
    if (v) ParentChanged();
    Changed();
}

void TControl::SetFont(const TFont& f) {
    parentFont_ = false;
    font_ = f;
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->Controls()) child->ParentChanged();
    if (auto* label = dynamic_cast<TLabel*>(this)) label->AdjustSize();
    Changed();
}

void TControl::SetFontColor(TColor c) {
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
    parentShowHint_ = false;
    showHint_ = v;
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->Controls()) child->ParentChanged();
    Changed();
}

void TControl::SetParentShowHint(bool v) {
    parentShowHint_ = v;
    if (v) ParentChanged();
    Changed();
}

void TControl::SetHint(const std::string& h) {
    if (h == hint_) return;
    hint_ = h;
    Changed();
}

void TControl::SetAlign(TAlign a) {
    if (a == align_) return;
    align_ = a;
    if (parent_) parent_->Realign();
    Changed();
}

void TControl::SendToBack() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin(), this);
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

void TWinControl::SetCtl3D(bool v) {
    if (v == ctl3d_) return;
    ctl3d_ = v;
    Changed();
}

void TWinControl::Realign() {
    for (TControl* child : controls_)
        if (child->Align() == TAlign::alClient) child->SetBounds(0, 0, ClientWidth(), ClientHeight());
}

// ---- names of enumerations ----

const char* BorderStyleName(TFormBorderStyle s) {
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
    parentFont_ = false;
    parentShowHint_ = false;
    width_ = 320 + FrameWidth();
    height_ = 240 + FrameHeight();
}

int TForm::FrameWidth() const {
    switch (borderStyle_) {
        case TFormBorderStyle::bsNone: return 0;
        case TFormBorderStyle::bsSingle:
        case TFormBorderStyle::bsDialog:
        case TFormBorderStyle::bsToolWindow: return 6;
        default: return 16;
    }
}

int TForm::FrameHeight() const {
    switch (borderStyle_) {
        case TFormBorderStyle::bsNone: return 0;
        case TFormBorderStyle::bsSingle:
        case TFormBorderStyle::bsDialog: return 29;
        case TFormBorderStyle::bsToolWindow: return 25;
        case TFormBorderStyle::bsSizeToolWin: return 33;
        default: return 39;
    }
}

int TForm::ClientWidth() const { return std::max(0, width_ - FrameWidth()); }
int TForm::ClientHeight() const { return std::max(0, height_ - FrameHeight()); }
void TForm::SetClientWidth(int w) { SetBounds(left_, top_, w + FrameWidth(), height_); }
void TForm::SetClientHeight(int h) { SetBounds(left_, top_, width_, h + FrameHeight()); }

void TForm::SetBounds(int left, int top, int width, int height) {
    const bool resized = width != width_ || height != height_;
    TWinControl::SetBounds(left, top, width, height);
    if (resized && OnResize) OnResize();
}

void TForm::Resized(int width, int height) { SetBounds(left_, top_, width, height); }

void TForm::SetBorderStyle(TFormBorderStyle s) {
    if (s == borderStyle_) return;
    // The client area keeps its size; the frame around it changes.
    const int cw = ClientWidth(), ch = ClientHeight();
    borderStyle_ = s;
    SetBounds(left_, top_, cw + FrameWidth(), ch + FrameHeight());
    Changed();
}

void TForm::SetPosition(TPosition p) { position_ = p; Changed(); }
void TForm::SetAutoSize(bool v) { autoSize_ = v; Changed(); }
void TForm::SetAutoScroll(bool v) { autoScroll_ = v; Changed(); }
void TForm::SetTransparentColor(bool v) { transparentColor_ = v; Changed(); }
void TForm::SetTransparentColorValue(TColor c) { transparentColorValue_ = c; Changed(); }
void TForm::SetAlphaBlend(bool v) { alphaBlend_ = v; Changed(); }
void TForm::SetAlphaBlendValue(int v) { alphaBlendValue_ = std::clamp(v, 0, 255); Changed(); }

void TForm::Close() {
    if (closed_) return;
    closed_ = true;
    if (OnClose) OnClose();
    Changed();
}

// ---- TLabel ----

TLabel::TLabel(TComponent* owner) : TControl(owner) {
    width_ = 65;
    height_ = 17;
    parentColor_ = true;
}

void TLabel::SetAutoSize(bool v) {
    autoSize_ = v;
    AdjustSize();
    Changed();
}

void TLabel::SetTransparent(bool v) { transparent_ = v; Changed(); }

std::string TLabel::DisplayCaption() const {
    std::string out;
    for (size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '&' && i + 1 < text_.size()) ++i;
        else if (text_[i] == '&') continue;
        out += text_[i];
    }
    return out;
}

void TLabel::AdjustSize() {
    if (!autoSize_) return;
    int w = 0, h = 0;
    if (Backend* b = CurrentBackend()) {
        b->MeasureText(font_, DisplayCaption(), w, h);
    } else {
        // Without a window system: a fixed-width estimate of Tahoma 8.
        int lines = 1, longest = 0, current = 0;
        for (char c : DisplayCaption()) {
            if (c == '\r' || c == '\n') { ++lines; current = 0; continue; }
            longest = std::max(longest, ++current);
        }
        w = longest * 6;
        h = lines * 13;
    }
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    Changed();
}

// ---- TMemo ----

TMemo::TMemo(TComponent* owner) : TWinControl(owner) {
    width_ = 185;
    height_ = 89;
    color_ = clWindow;
}

std::vector<std::string> TMemo::Lines() const {
    std::vector<std::string> lines;
    if (text_.empty()) return lines;
    size_t start = 0;
    while (true) {
        const size_t at = text_.find("\r\n", start);
        if (at == std::string::npos) {
            if (start < text_.size()) lines.push_back(text_.substr(start));
            break;
        }
        lines.push_back(text_.substr(start, at - start));
        start = at + 2;
    }
    return lines;
}

void TMemo::AddLine(const std::string& line) { AddLines({line}); }

void TMemo::AddLines(const std::vector<std::string>& lines) {
    std::string text = text_;
    if (!text.empty() && !EndsWith(text, "\r\n")) text += "\r\n";
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    SetText(text);
}

void TMemo::Clear() { SetText(""); }

void TMemo::SetText(const std::string& t) { TControl::SetText(t); }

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

TImage::TImage(TComponent* owner) : TControl(owner) {
    width_ = 105;
    height_ = 105;
}

void TImage::SetPicture(const TPicture& p) { picture_ = p; Changed(); }
void TImage::SetStretch(bool v) { stretch_ = v; Changed(); }

// ---- menus ----

void TMenuItem::NameChanged(const std::string& oldName, const std::string& newName) {
    if (caption_ == oldName) caption_ = newName;
}

void TPopupMenu::Popup(int x, int y) {
    lastX_ = x;
    lastY_ = y;
    if (Backend* b = CurrentBackend()) b->PopupMenu(*this, x, y);
}

}  // namespace platform
