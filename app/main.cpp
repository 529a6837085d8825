// Process entry: the shell's globals, the window class, the main window and
// the message loop. "temp.dat" is deleted on every way out.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/app_globals.h"
#include "app/main_window.h"
#include "chart/chart_drawing.h"
#include "engine/run_data_file.h"

namespace {

const char* const CLASS_NAME = "Valdoric";

void prepare_print_dialog_data()
{
    std::memset(&print_dialog_data, 0, sizeof print_dialog_data);
    // The 64-bit record is larger than the 32-bit one: PrintDlgA refuses a
    // record whose size is not its own.
    print_dialog_data.lStructSize = sizeof print_dialog_data;
    print_dialog_data.Flags = PRINT_DIALOG_FLAGS;
    print_dialog_data.hwndOwner = nullptr;
}

bool register_main_class(HINSTANCE instance)
{
    // The icon holds images drawn for 16, 32 and 48 pixels: the large one
    // for the task switcher, the small one for the caption.
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = main_window_proc;
    window_class.cbClsExtra = 0;
    window_class.cbWndExtra = 0;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconA(instance, "Valdoric");
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    window_class.lpszMenuName = "Valdoric_menu";
    window_class.lpszClassName = CLASS_NAME;
    window_class.hIconSm = static_cast<HICON>(
        LoadImageA(instance, "Valdoric", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                   GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    return RegisterClassExA(&window_class) != 0;
}

void run_message_loop(HWND window)
{
    HACCEL accelerators = LoadAcceleratorsA(app_instance, "Valdoric_acc");
    MSG message;
    // GetMessageA gives 0 for WM_QUIT and -1 on error; both end the loop.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (TranslateAcceleratorA(window, accelerators, &message) == 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous_instance, LPSTR /*command_line*/,
                   int show_command)
{
    app_instance = instance;
    wait_cursor = LoadCursorA(nullptr, IDC_WAIT);
    prepare_print_dialog_data();
    init_curve_colours();

    bool ready = previous_instance != nullptr || register_main_class(instance);
    HWND window = nullptr;
    if (ready) {
        window = CreateWindowExA(0, CLASS_NAME, "Valdoric", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 0, CW_USEDEFAULT, 0, nullptr, nullptr, app_instance, nullptr);
        ready = window != nullptr;
    }
    if (ready) {
        ShowWindow(window, show_command);
        UpdateWindow(window);
        run_message_loop(window);
    }

    std::remove(RUN_DATA_FILE_NAME);
    // Every quit request posts 0, and an error of GetMessageA is no failure
    // of the user's work: the exit code is 0 on every way out. (After an
    // error the last message's wParam is whatever that message carried.)
    return 0;
}
