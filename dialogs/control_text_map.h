// Control texts kept in a map, standing in for a dialog's controls: the
// tests type into it, and the front ends without dialog windows fill it from
// their own entries (command-line options, a web form).
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "dialogs/control_text_store.h"

class ControlTextMap : public ControlTextStore {
public:
    void set_text(int control_id, const char* text) override { texts[control_id] = text; }

    int get_text(int control_id, char* buffer, int capacity) override
    {
        const std::string& text = texts[control_id];
        const int copied = std::min(static_cast<int>(text.size()), capacity - 1);
        std::memcpy(buffer, text.data(), static_cast<std::size_t>(copied));
        buffer[copied] = '\0';
        return copied;
    }

    void end_dialog(int result) override { ended_with = result; }

    void note_refusal(int control_id, const char* rule) override
    {
        refused_control = control_id;
        refusal_rule = rule;
    }

    std::map<int, std::string> texts;
    int ended_with = -1;  // -1: still open
    int refused_control = 0;
    const char* refusal_rule = nullptr;
};
