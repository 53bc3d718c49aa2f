#pragma once
// The Win32 backend's translation of the window's accessible tree (platform/Accessibility.h) into
// MSAA: the form answers WM_GETOBJECT with an IAccessible whose children 1..N are its controls in
// reading order (the labels, which have no window, the memo and the icon panel, a push button
// whose default action presses it), then the program's own parts over the form (the findings
// strip and the --watch banner, windows of their own that answer for themselves; design mode's
// status strip); the panel's own window answers with the same button. UI Automation clients
// read it through the system's MSAA proxy.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include "platform/Accessibility.h"
#include "platform/win32/Win32DesignLayer.h"

namespace qvlc::platform::win32 {

// The functions of COM and oleacc the objects need. They are looked up when a client first
// asks, so a window nobody reads loads neither library at start-up.
struct OleApi {
    HRESULT(WINAPI* coInitializeEx)(LPVOID, DWORD) = nullptr;
    LRESULT(WINAPI* lresultFromObject)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
    HRESULT(WINAPI* accessibleObjectFromWindow)(HWND, DWORD, REFIID, void**) = nullptr;
    BSTR(WINAPI* sysAllocStringLen)(const OLECHAR*, UINT) = nullptr;
    bool tried = false;  // Load ran
    // Loads the libraries once; false when the system lacks one of the functions.
    bool Load();
};

// What the accessible objects ask of the backend. They keep a window handle, never a control,
// so an object a client still holds after its window went answers that it is gone.
class AccessibleHost {
public:
    virtual ~AccessibleHost() = default;
    virtual TControl* ControlOfWindow(HWND hwnd) const = 0;
    virtual HWND WindowOf(const TControl& control) const = 0;
    // How far the form's content is scrolled.
    virtual POINT ScrollOffsetOf(const TForm& form) const = 0;
    // Whether a client has asked for an accessible object: only then are changes told.
    virtual bool ClientAsked() const = 0;
    virtual void SetClientAsked() = 0;
    virtual OleApi& Ole() = 0;
};

// The message a control's window is posted to run its press (an assistive client's default
// action returns before the menu it opens runs).
constexpr UINT kPressMessage = WM_APP + 7;
// The message the program's own windows over a form answer with their accessible node: lParam
// points at an AccessibleNode to fill (role, name, description, states, action; the bounds are
// the window's), the answer is nonzero when filled.
constexpr UINT kDescribeMessage = WM_APP + 8;

// The answer to WM_GETOBJECT of a form's, a memo's or a pressable control's window, or of one of
// the program's own windows over a form (see kDescribeMessage); 0 for other objects (the system
// answers for them).
LRESULT AnswerGetObject(AccessibleHost& host, HWND hwnd, WPARAM wp, LPARAM lp);
// Tells clients of a control whose name, description, place or presence changed: the form's
// tree changed (a name, or its children). Cheap while no client has asked.
void NotifyAccessibleChange(const AccessibleHost& host, const TControl& control);
// The form's children came or went.
void NotifyAccessibleStructure(const AccessibleHost& host, const TControl& control);
// Tells clients of an event of one of the program's own windows (EVENT_SYSTEM_ALERT for the
// banner, EVENT_OBJECT_STATECHANGE for the findings strip, ...).
void NotifyOwnWindow(HWND window, DWORD event);
// Design mode's status or selection changed: the status strip's name, and the selected object.
void NotifyDesignLayer(const AccessibleHost& host, const TForm& form, DesignLayerChange change);

}  // namespace qvlc::platform::win32
