// A small driver for the end-to-end tests, run under the same Wine prefix as
// the program: it finds the program's windows, posts messages to them and
// reports what they show. Keys go through xdotool instead, so that they pass
// the program's own message loop.
//
//   wintool main                      client area: "x y width height" on screen
//   wintool post MSG WPARAM LPARAM    posts to the main window
//   wintool ping                      the main window answers a message within 5 s
//   wintool find CAPTION              "owner=main|none|other" and the texts of
//                                     a visible dialog or message box
//   wintool click CAPTION ID          presses a dialog's button
//   wintool settext CAPTION ID TEXT   replaces a dialog control's text
//   wintool gettext CAPTION ID        prints a dialog control's text
//   wintool select CAPTION ID TEXT    chooses a combo box item as a user would
//   wintool controls CAPTION          id, class, style and rectangle of each control
// Exit code 0 when done, 1 when the window was not found, 2 on bad use.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HWND main_window()
{
    return FindWindowA("Valdoric", "Valdoric");
}

struct DialogSearch {
    const char* caption;
    HWND found;
};

BOOL CALLBACK match_dialog(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<DialogSearch*>(data);
    char class_name[64] = {};
    char caption[256] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    GetWindowTextA(window, caption, sizeof caption);
    if (std::strcmp(class_name, "#32770") == 0 && std::strcmp(caption, search->caption) == 0 &&
        IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND find_dialog(const char* caption)
{
    DialogSearch search{caption, nullptr};
    EnumWindows(match_dialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK print_text(HWND child, LPARAM)
{
    char class_name[64] = {};
    char text[512] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    GetWindowTextA(child, text, sizeof text);
    if (_stricmp(class_name, "Static") == 0 && text[0] != '\0') {
        std::printf("text=%s\n", text);
    }
    return TRUE;
}

BOOL CALLBACK print_control(HWND child, LPARAM parent)
{
    if (GetParent(child) != reinterpret_cast<HWND>(parent)) {
        return TRUE;
    }
    char class_name[64] = {};
    char text[256] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    GetWindowTextA(child, text, sizeof text);
    RECT r;
    GetWindowRect(child, &r);
    std::printf("%d|%s|%08lX|%ld,%ld,%ld,%ld|%s\n", GetDlgCtrlID(child), class_name,
                static_cast<unsigned long>(GetWindowLongA(child, GWL_STYLE)), r.left, r.top,
                r.right - r.left, r.bottom - r.top, text);
    return TRUE;
}

int usage()
{
    std::fprintf(stderr, "usage: wintool main|post|find|click|settext|gettext|controls ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return usage();
    }
    const std::string verb = argv[1];
    if (verb == "main" || verb == "post" || verb == "ping") {
        HWND window = main_window();
        if (window == nullptr) {
            return 1;
        }
        if (verb == "ping") {
            // A hung window is reported at once (SMTO_ABORTIFHUNG); a busy
            // machine may keep a live one from answering for some seconds.
            DWORD_PTR result = 0;
            return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 20000, &result) != 0
                       ? 0
                       : 1;
        }
        if (verb == "main") {
            RECT client;
            GetClientRect(window, &client);
            POINT origin{0, 0};
            ClientToScreen(window, &origin);
            std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
            return 0;
        }
        if (argc != 5) {
            return usage();
        }
        PostMessageA(window, static_cast<UINT>(std::strtoul(argv[2], nullptr, 0)),
                     static_cast<WPARAM>(std::strtoull(argv[3], nullptr, 0)),
                     static_cast<LPARAM>(std::strtoll(argv[4], nullptr, 0)));
        return 0;
    }
    if (argc < 3) {
        return usage();
    }
    HWND dialog = find_dialog(argv[2]);
    if (dialog == nullptr) {
        return 1;
    }
    if (verb == "find") {
        HWND owner = GetWindow(dialog, GW_OWNER);
        std::printf("owner=%s\n", owner == nullptr ? "none" : owner == main_window() ? "main" : "other");
        EnumChildWindows(dialog, print_text, 0);
        return 0;
    }
    if (verb == "controls") {
        EnumChildWindows(dialog, print_control, reinterpret_cast<LPARAM>(dialog));
        return 0;
    }
    if (argc < 4) {
        return usage();
    }
    const int id = std::atoi(argv[3]);
    if (verb == "click") {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        return 0;
    }
    if (verb == "settext" && argc == 5) {
        return SetDlgItemTextA(dialog, id, argv[4]) ? 0 : 1;
    }
    if (verb == "select" && argc == 5) {
        HWND combo = GetDlgItem(dialog, id);
        if (SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(argv[4])) == CB_ERR) {
            return 1;
        }
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
        return 0;
    }
    if (verb == "gettext") {
        char text[256] = {};
        GetDlgItemTextA(dialog, id, text, sizeof text);
        std::printf("%s\n", text);
        return 0;
    }
    return usage();
}
