// What the dialog logic needs of a dialog: one text per control id, and a
// way to end the dialog. The Windows program backs it with the dialog's
// controls; the tests with a map.
#pragma once

class ControlTextStore {
public:
    virtual ~ControlTextStore() = default;

    virtual void set_text(int control_id, const char* text) = 0;
    // Copies at most capacity - 1 characters and a NUL; returns how many
    // characters were copied (0 for an empty control).
    virtual int get_text(int control_id, char* buffer, int capacity) = 0;
    virtual void end_dialog(int result) = 0;
    // Told by the dialog's accept logic which entry it refused and why, for
    // front ends that show the reason; a dialog window ignores it.
    virtual void note_refusal(int control_id, const char* rule)
    {
        (void)control_id;
        (void)rule;
    }
};
