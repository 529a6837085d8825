#include "dialogs/dialog_pattern.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialogs/control_ids.h"

bool dialog_command(const DialogLogic& logic, ControlTextStore& controls, int control_id)
{
    switch (control_id) {
    case IDC_OK:
        return logic.accept(controls);
    case IDC_CANCEL:
        controls.end_dialog(DIALOG_RESULT_CANCEL);
        return true;
    default:
        return false;  // Help does nothing
    }
}

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips the digits at text and returns how many there were.
int skip_digits(const char*& text)
{
    int count = 0;
    while (is_digit(*text)) {
        ++text;
        ++count;
    }
    return count;
}

// A decimal number (as decimal_number_length found it) as "%lf" converts
// it: to the nearest double, as strtod does. from_chars, where the library
// has it, converts the same way and faster; a value beyond the double range
// is left to strtod, which gives the infinity or the underflowed value.
// (mingw's sscanf rounds some long numbers wrongly, and its strtod some
// next to a power of two.)
bool convert_decimal(const char* number, int length, double& value)
{
#ifdef __cpp_lib_to_chars
    const char* begin = number[0] == '+' ? number + 1 : number;
    const std::from_chars_result read = std::from_chars(begin, number + length, value);
    if (read.ec == std::errc() && read.ptr == number + length) {
        return true;
    }
#endif
    (void)length;
    char* end = nullptr;
    value = std::strtod(number, &end);
    return end != number;
}

}  // namespace

int decimal_number_length(const char* text)
{
    const char* p = text;
    if (*p == '+' || *p == '-') {
        ++p;
    }
    int digits = skip_digits(p);
    if (*p == '.') {
        ++p;
        digits += skip_digits(p);
    }
    if (digits == 0) {
        return 0;
    }
    // An exponent counts only when it has digits: "2e" and "2e+" are "2".
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') {
            ++exponent;
        }
        if (skip_digits(exponent) > 0) {
            p = exponent;
        }
    }
    return static_cast<int>(p - text);
}

bool parse_decimal(const char* text, double& value)
{
    while (is_blank(*text)) {
        ++text;
    }
    // Only the decimal number itself reaches the converter, so it never sees
    // the hexadecimal, "inf" or "nan" forms the C runtime would also take.
    // A number longer than a control can hold is read to its 63rd character.
    char number[DIALOG_TEXT_BUFFER_SIZE];
    int length = decimal_number_length(text);
    if (length > DIALOG_TEXT_BUFFER_SIZE - 1) {
        std::memcpy(number, text, DIALOG_TEXT_BUFFER_SIZE - 1);
        number[DIALOG_TEXT_BUFFER_SIZE - 1] = '\0';
        length = decimal_number_length(number);
    }
    if (length == 0) {
        return false;
    }
    std::memcpy(number, text, static_cast<std::size_t>(length));
    number[length] = '\0';
    double parsed = 0.0;
    if (!convert_decimal(number, length, parsed) || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

namespace {

// A format "%W.Pf" or "%W.Pg" as to_chars would do it, padded to W: the same
// text as snprintf (the standard defines to_chars so), several times
// faster. Returns the length, or -1 when it is not such a format, the text
// does not fit, or the library has no to_chars.
int format_quickly(char* text, int capacity, const char* format, double value)
{
#ifdef __cpp_lib_to_chars
    int width = 0, precision = 0;
    const char* p = format;
    if (*p++ != '%') {
        return -1;
    }
    while (*p >= '0' && *p <= '9') {
        width = width * 10 + (*p++ - '0');
    }
    if (*p++ != '.' || !(*p >= '0' && *p <= '9')) {
        return -1;
    }
    while (*p >= '0' && *p <= '9') {
        precision = precision * 10 + (*p++ - '0');
    }
    const char conversion = *p++;
    if ((conversion != 'f' && conversion != 'g') || *p != '\0' || width > 32) {
        return -1;
    }
    char number[64];
    const std::to_chars_result written = std::to_chars(
        number, number + sizeof number, value,
        conversion == 'f' ? std::chars_format::fixed : std::chars_format::general, precision);
    if (written.ec != std::errc()) {
        return -1;
    }
    const int length = static_cast<int>(written.ptr - number);
    const int padding = length < width ? width - length : 0;
    if (padding + length >= capacity) {
        return -1;
    }
    std::memset(text, ' ', static_cast<std::size_t>(padding));
    std::memcpy(text + padding, number, static_cast<std::size_t>(length));
    text[padding + length] = '\0';
    return padding + length;
#else
    (void)text;
    (void)capacity;
    (void)format;
    (void)value;
    return -1;
#endif
}

}  // namespace

void format_value(char* text, int capacity, const char* format, double value)
{
    if (format_quickly(text, capacity, format, value) >= 0) {
        return;
    }
    const int length = std::snprintf(text, static_cast<std::size_t>(capacity), format, value);
    if (length >= 0 && length < capacity) {
        return;
    }
    // Too wide for the field: OK would store a cut number. The shortest
    // form that reads back as the same double keeps the value as it is.
    format_shortest(text, capacity, value);
}

void show_value(ControlTextStore& controls, int control_id, const char* format, double value)
{
    char text[DIALOG_TEXT_BUFFER_SIZE];
    format_value(text, DIALOG_TEXT_BUFFER_SIZE, format, value);
    controls.set_text(control_id, text);
}

bool read_value(ControlTextStore& controls, int control_id, double& value)
{
    char text[DIALOG_TEXT_BUFFER_SIZE];
    if (controls.get_text(control_id, text, DIALOG_TEXT_BUFFER_SIZE) == 0) {
        controls.note_refusal(control_id, "an entry must not be empty");
        return false;
    }
    if (!parse_decimal(text, value)) {
        controls.note_refusal(control_id, "an entry must begin with a finite decimal number");
        return false;
    }
    return true;
}
