// What an MSAA client (a screen reader, or UI Automation's proxy) reads from the real
// cmpqvl12.exe: starts the program, takes its form's IAccessible (AccessibleObjectFromWindow) and
// prints the object and its children as JSON: role, name, description, location in the client
// area, state, default action, and which child has the focus; then the memo's own edit window's
// object. With --keys it then presses Tab
// twice and Alt+G (and prints the focus after each), and with --press it runs the push button's default action,
// tells whether the host menu opened, chooses "Stop script" (Down, Enter) and prints the exit code.
// Usage: msaa_probe.exe [--keys] [--press] -- PROGRAM ARGUMENTS...
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text, int length = -1) {
    if (!text) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    if (length < 0 && !out.empty()) out.pop_back();
    return out;
}

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), IAccessible* acc, VARIANT child) {
    BSTR text = nullptr;
    if (FAILED((acc->*get)(child, &text)) || !text) return {};
    std::string out = Utf8(text, static_cast<int>(SysStringLen(text)));
    SysFreeString(text);
    return out;
}

struct Found {
    DWORD pid;
    const wchar_t* windowClass;
    HWND hwnd;
};

BOOL CALLBACK FindWindowOf(HWND hwnd, LPARAM lp) {
    auto* found = reinterpret_cast<Found*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (pid != found->pid || !IsWindowVisible(hwnd) || std::wstring(name) != found->windowClass) return TRUE;
    found->hwnd = hwnd;
    return FALSE;
}

HWND WaitForWindow(DWORD pid, const wchar_t* windowClass, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 50) {
        Found found{pid, windowClass, nullptr};
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&found));
        if (found.hwnd) return found.hwnd;
        Sleep(50);
    }
    return nullptr;
}

VARIANT Child(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::string Node(IAccessible* acc, LONG id, POINT origin) {
    const VARIANT child = Child(id);
    VARIANT role, state;
    VariantInit(&role);
    VariantInit(&state);
    acc->get_accRole(child, &role);
    acc->get_accState(child, &state);
    LONG x = 0, y = 0, w = 0, h = 0;
    acc->accLocation(&x, &y, &w, &h, child);
    char place[96];
    std::snprintf(place, sizeof place, "[%ld, %ld, %ld, %ld]", x - origin.x, y - origin.y, w, h);
    return "{\"role\": " + std::to_string(role.vt == VT_I4 ? role.lVal : -1) +
           ", \"name\": " + Json(Text(&IAccessible::get_accName, acc, child)) +
           ", \"description\": " + Json(Text(&IAccessible::get_accDescription, acc, child)) +
           ", \"bounds\": " + place + ", \"state\": " + std::to_string(state.vt == VT_I4 ? state.lVal : 0) +
           ", \"default_action\": " + Json(Text(&IAccessible::get_accDefaultAction, acc, child)) + "}";
}

LONG FocusedChild(IAccessible* acc) {
    VARIANT focus;
    VariantInit(&focus);
    if (FAILED(acc->get_accFocus(&focus)) || focus.vt != VT_I4) return -1;
    return focus.lVal;
}

void Key(WORD key) {
    INPUT input[2] = {};
    for (INPUT& i : input) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = key;
    }
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    Sleep(300);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    bool keys = false, press = false;
    int first = 1;
    for (; first < argc && std::wstring(argv[first]) != L"--"; ++first) {
        keys = keys || std::wstring(argv[first]) == L"--keys";
        press = press || std::wstring(argv[first]) == L"--press";
    }
    if (++first >= argc) {
        std::fprintf(stderr, "usage: msaa_probe [--keys] [--press] -- PROGRAM ARGUMENTS...\n");
        return 64;
    }
    std::wstring commandLine;
    for (int i = first; i < argc; ++i) commandLine += (i > first ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "cannot start the program\n");
        return 1;
    }
    int rc = 1;
    HWND form = WaitForWindow(process.dwProcessId, L"QvlcForm", 30000);
    CoInitialize(nullptr);
    IAccessible* acc = nullptr;
    if (form && SUCCEEDED(AccessibleObjectFromWindow(form, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&acc))) && acc) {
        Sleep(500);  // the memo takes its text once the window is mapped
        POINT origin{0, 0};
        ClientToScreen(form, &origin);
        LONG count = 0;
        acc->get_accChildCount(&count);
        std::printf("{\"frame\": %s,\n \"children\": [", Node(acc, CHILDID_SELF, origin).c_str());
        LONG pushButton = 0;
        for (LONG i = 1; i <= count; ++i) {
            std::printf("%s\n  %s", i > 1 ? "," : "", Node(acc, i, origin).c_str());
            VARIANT role;
            VariantInit(&role);
            if (SUCCEEDED(acc->get_accRole(Child(i), &role)) && role.vt == VT_I4 && role.lVal == ROLE_SYSTEM_PUSHBUTTON)
                pushButton = i;
        }
        std::printf("],\n \"focused\": %ld", FocusedChild(acc));
        // The memo's edit control, asked itself, as a reader does on its focus event.
        if (HWND edit = FindWindowExW(form, nullptr, L"Edit", nullptr)) {
            IAccessible* memo = nullptr;
            if (SUCCEEDED(AccessibleObjectFromWindow(edit, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&memo))) && memo) {
                const std::string value = Text(&IAccessible::get_accValue, memo, Child(CHILDID_SELF));
                std::printf(",\n \"memo_window\": %s, \"memo_value_length\": %zu",
                            Node(memo, CHILDID_SELF, origin).c_str(), value.size());
                memo->Release();
            }
        }
        if (keys) {
            SetForegroundWindow(form);
            Sleep(300);
            Key(VK_TAB);
            std::printf(",\n \"focused_after_tab\": %ld", FocusedChild(acc));
            Key(VK_TAB);
            std::printf(",\n \"focused_after_two_tabs\": %ld", FocusedChild(acc));
            // Alt+G: the accelerator of a label "&G..." sends the focus to the control after it.
            INPUT alt[4] = {};
            for (INPUT& i : alt) i.type = INPUT_KEYBOARD;
            alt[0].ki.wVk = VK_MENU;
            alt[1].ki.wVk = 'G';
            alt[2].ki.wVk = 'G';
            alt[2].ki.dwFlags = KEYEVENTF_KEYUP;
            alt[3].ki.wVk = VK_MENU;
            alt[3].ki.dwFlags = KEYEVENTF_KEYUP;
            SendInput(4, alt, sizeof(INPUT));
            Sleep(300);
            std::printf(",\n \"focused_after_alt_g\": %ld", FocusedChild(acc));
        }
        if (press && pushButton) {
            SetForegroundWindow(form);
            const HRESULT done = acc->accDoDefaultAction(Child(pushButton));
            HWND menu = WaitForWindow(process.dwProcessId, L"#32768", 5000);
            std::printf(",\n \"default_action_result\": %ld, \"menu_opened\": %s", static_cast<long>(done),
                        menu ? "true" : "false");
            if (menu) {
                Key(VK_DOWN);
                Key(VK_RETURN);
            }
        }
        acc->Release();
        std::fflush(stdout);
        if (press) {
            DWORD code = 1;
            if (WaitForSingleObject(process.hProcess, 15000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
            else code = 259;
            std::printf(",\n \"exit_code\": %lu", code);
        }
        std::printf("}\n");
        rc = 0;
    } else {
        std::fprintf(stderr, form ? "the form window gives no IAccessible\n" : "no form window appeared\n");
    }
    if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CoUninitialize();
    return rc;
}
