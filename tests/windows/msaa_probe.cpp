// What an MSAA client (a screen reader, or UI Automation's proxy) reads from the real
// cmpqvl12.exe: starts the program, takes its form's IAccessible (AccessibleObjectFromWindow) and
// prints the object and its children as JSON: role, name, description, location in the client
// area, state, default action, and which child has the focus; then the memo's own edit window's
// object. With --keys it then presses Tab
// twice and Alt+G (and prints the focus after each), and with --press it runs the push button's default action,
// tells whether the host menu opened, chooses "Stop script" (Down, Enter) and prints the exit code.
// With --listen it instead writes one JSON line per accessibility event of the program (alerts,
// focus, selection, name, state and description changes: the event, the window's class, the child
// id and the node the event names), a line "tree" with the shown form's whole tree each time the
// file "probe-command" in the working folder says "tree" (the file is then removed), and runs a
// child's default action when it says "press N", closes the form when it says "close"; it ends
// when the program ends.
// Usage: msaa_probe.exe [--keys] [--press | --listen] -- PROGRAM ARGUMENTS...
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <cstring>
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
    for (int waited = 0;; waited += 50) {
        Found found{pid, windowClass, nullptr};
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&found));
        if (found.hwnd || waited >= milliseconds) return found.hwnd;
        Sleep(50);
    }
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

std::string ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return Utf8(name);
}

std::string WindowText(HWND hwnd) {
    wchar_t text[4096] = {};
    GetWindowTextW(hwnd, text, 4096);
    return Utf8(text);
}

DWORD listened = 0;  // the program --listen hears

// The visible form window of the program (a --watch rebuild or a design step replaces it).
HWND ShownForm() { return WaitForWindow(listened, L"QvlcForm", 0); }

POINT ClientOrigin(HWND hwnd) {
    POINT origin{0, 0};
    ClientToScreen(GetAncestor(hwnd, GA_ROOT), &origin);
    return origin;
}

// The form's tree as one JSON line: its node, its client origin on the screen, and its children;
// a child that is an object of its own (a window of the program's over the form) is read from
// that object, with its window's class and text.
void PrintTree(HWND form) {
    IAccessible* acc = nullptr;
    if (!form || FAILED(AccessibleObjectFromWindow(form, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(&acc))) || !acc) {
        std::printf("{\"kind\": \"tree\", \"form\": null}\n");
        std::fflush(stdout);
        return;
    }
    const POINT origin = ClientOrigin(form);
    LONG count = 0;
    acc->get_accChildCount(&count);
    std::string line = "{\"kind\": \"tree\", \"title\": " + Json(WindowText(form)) + ", \"origin\": [" +
                       std::to_string(origin.x) + ", " + std::to_string(origin.y) +
                       "], \"frame\": " + Node(acc, CHILDID_SELF, origin) + ", \"children\": [";
    for (LONG i = 1; i <= count; ++i) {
        IDispatch* dispatch = nullptr;
        IAccessible* own = nullptr;
        std::string node;
        if (acc->get_accChild(Child(i), &dispatch) == S_OK && dispatch &&
            SUCCEEDED(dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&own))) && own) {
            HWND window = nullptr;
            WindowFromAccessibleObject(own, &window);
            node = Node(own, CHILDID_SELF, origin);
            node.pop_back();
            node += ", \"object\": true, \"class\": " + Json(ClassOf(window)) + ", \"text\": " +
                    Json(WindowText(window)) + "}";
            own->Release();
        } else {
            node = Node(acc, i, origin);
        }
        if (dispatch) dispatch->Release();
        line += (i > 1 ? ", " : "") + node;
    }
    VARIANT selection;
    VariantInit(&selection);
    const LONG selected = SUCCEEDED(acc->get_accSelection(&selection)) && selection.vt == VT_I4 ? selection.lVal : -1;
    line += "], \"focused\": " + std::to_string(FocusedChild(acc)) + ", \"selected\": " + std::to_string(selected) + "}";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    acc->Release();
}

const char* EventName(DWORD event) {
    switch (event) {
        case EVENT_SYSTEM_ALERT: return "alert";
        case EVENT_OBJECT_FOCUS: return "focus";
        case EVENT_OBJECT_SELECTION: return "selection";
        case EVENT_OBJECT_NAMECHANGE: return "name";
        case EVENT_OBJECT_STATECHANGE: return "state";
        case EVENT_OBJECT_DESCRIPTIONCHANGE: return "description";
        case EVENT_OBJECT_REORDER: return "reorder";
        default: return nullptr;
    }
}

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    const char* name = EventName(event);
    if (!name || !hwnd || object != OBJID_CLIENT) return;
    IAccessible* acc = nullptr;
    VARIANT id;
    VariantInit(&id);
    std::string node = "null";
    if (SUCCEEDED(AccessibleObjectFromEvent(hwnd, object, child, &acc, &id)) && acc) {
        node = Node(acc, id.vt == VT_I4 ? id.lVal : CHILDID_SELF, ClientOrigin(hwnd));
        acc->Release();
    }
    std::printf("{\"kind\": \"event\", \"event\": \"%s\", \"class\": %s, \"child\": %ld, \"node\": %s}\n", name,
                Json(ClassOf(hwnd)).c_str(), static_cast<long>(child), node.c_str());
    std::fflush(stdout);
}

// Runs what the command file asks, once.
void Command() {
    FILE* file = _wfopen(L"probe-command", L"rb");
    if (!file) return;
    char text[64] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    if (length == 0 || text[length - 1] != '\n') return;  // still being written
    DeleteFileW(L"probe-command");
    HWND form = ShownForm();
    long child = 0;
    if (std::sscanf(text, "press %ld", &child) == 1) {
        IAccessible* acc = nullptr;
        HRESULT done = E_FAIL;
        if (form && SUCCEEDED(AccessibleObjectFromWindow(form, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                         reinterpret_cast<void**>(&acc))) && acc) {
            done = acc->accDoDefaultAction(Child(child));
            acc->Release();
        }
        std::printf("{\"kind\": \"pressed\", \"child\": %ld, \"result\": %ld}\n", child, static_cast<long>(done));
        std::fflush(stdout);
    } else if (std::strncmp(text, "close", 5) == 0) {
        if (form) PostMessageW(form, WM_CLOSE, 0, 0);
    } else {
        PrintTree(form);
    }
}

int Listen(HANDLE process, DWORD pid) {
    listened = pid;
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Heard, pid, 0, WINEVENT_OUTOFCONTEXT);
    std::printf("{\"kind\": \"listening\", \"hook\": %s}\n", hook ? "true" : "false");
    std::fflush(stdout);
    while (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Command();
        MsgWaitForMultipleObjects(1, &process, FALSE, 50, QS_ALLINPUT);
    }
    if (hook) UnhookWinEvent(hook);
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    std::printf("{\"kind\": \"exit\", \"code\": %lu}\n", code);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    bool keys = false, press = false, listen = false;
    int first = 1;
    for (; first < argc && std::wstring(argv[first]) != L"--"; ++first) {
        keys = keys || std::wstring(argv[first]) == L"--keys";
        press = press || std::wstring(argv[first]) == L"--press";
        listen = listen || std::wstring(argv[first]) == L"--listen";
    }
    if (++first >= argc) {
        std::fprintf(stderr, "usage: msaa_probe [--keys] [--press | --listen] -- PROGRAM ARGUMENTS...\n");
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
    if (listen) {
        rc = Listen(process.hProcess, process.dwProcessId);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        CoUninitialize();
        return rc;
    }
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
