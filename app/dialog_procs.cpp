// The dialog procedures and launchers of the four parameter dialogs. Each
// procedure only connects its dialog's controls to the portable fill and
// accept logic.
#include <windows.h>

#include "app/app_globals.h"
#include "app/dialog_launchers.h"
#include "dialogs/parameter_dialogs.h"

namespace {

// Adapts the portable logic's control store to one dialog: controls are addressed by id through
// the dialog handle.
class DialogControls : public ControlTextStore {
public:
    explicit DialogControls(HWND dialog) : dialog_(dialog) {}

    void set_text(int control_id, const char* text) override
    {
        SetDlgItemTextA(dialog_, control_id, text);
    }
    int get_text(int control_id, char* buffer, int capacity) override
    {
        // Gives the number of characters copied; the text is cut to capacity minus one, leaving
        // room for the terminator.
        return static_cast<int>(GetDlgItemTextA(dialog_, control_id, buffer, capacity));
    }
    void end_dialog(int result) override { EndDialog(dialog_, result); }

private:
    HWND dialog_;
};

// Shared by all four procedures; the controls wrapper holds only the handle, so a new one is built
// for each message.
INT_PTR handle_dialog_message(const DialogLogic& logic, HWND dialog, UINT message,
                              WPARAM wparam)
{
    DialogControls controls(dialog);
    switch (message) {
    case WM_INITDIALOG:
        logic.fill(controls);
        return TRUE;  // the first edit control takes the focus
    case WM_COMMAND:
        // Only the command id is passed on; TRUE tells the dialog manager that the command was
        // handled.
        return dialog_command(logic, controls, LOWORD(wparam)) ? TRUE : FALSE;
    default:
        // FALSE leaves the message to the dialog manager's default handling.
        return FALSE;
    }
}

INT_PTR CALLBACK main_parameters_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    return handle_dialog_message(main_parameters_dialog, dialog, message, wparam);
}

INT_PTR CALLBACK one_time_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    return handle_dialog_message(one_time_dialog, dialog, message, wparam);
}

INT_PTR CALLBACK intermittent_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    return handle_dialog_message(intermittent_dialog, dialog, message, wparam);
}

INT_PTR CALLBACK axis_scale_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    return handle_dialog_message(axis_scale_dialog, dialog, message, wparam);
}

// Runs a dialog modally; one that cannot be shown is reported and ends the
// program.
int launch_dialog(HWND owner, const char* template_name, DLGPROC procedure)
{
    // The procedures ignore the creation parameter, so 0 is passed.
    const INT_PTR result = DialogBoxParamA(app_instance, template_name, owner, procedure, 0);
    // -1 means the dialog could not be created, for example because its template is not found.
    if (result == -1) {
        MessageBoxA(owner, "Unable to display dialog", "Sysytem error", MB_ICONERROR);
        PostQuitMessage(0);
        return DIALOG_RESULT_CANCEL;
    }
    // Otherwise this is the value the logic passed to end_dialog.
    return static_cast<int>(result);
}

}  // namespace

// Each launcher pairs a dialog template with its procedure.
int edit_main_parameters(HWND owner)
{
    return launch_dialog(owner, "Cng_Para0", main_parameters_dialog_proc);
}

int edit_one_time_intervention(HWND owner)
{
    return launch_dialog(owner, "Cng_Para1", one_time_dialog_proc);
}

int edit_intermittent_intervention(HWND owner)
{
    return launch_dialog(owner, "Cng_Para2", intermittent_dialog_proc);
}

int edit_axis_scale(HWND owner)
{
    return launch_dialog(owner, "Cng_Scale", axis_scale_dialog_proc);
}
