#include "engine/run_data_file.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

namespace {

// Hands the composed lines waiting in the block to the stream.
void write_block(RunDataFile& data_file)
{
    if (data_file.block_length == 0) {
        return;
    }
    const std::size_t length = static_cast<std::size_t>(data_file.block_length);
    if (std::fwrite(data_file.block, 1, length, data_file.file) != length) {
        data_file.failed = true;
    }
    data_file.block_length = 0;
}

void write_line(RunDataFile& data_file, const char* format, ...)
{
    if (data_file.file == nullptr) {
        return;
    }
    write_block(data_file);  // the lines stay in order
    std::va_list args;
    va_start(args, format);
    if (std::vfprintf(data_file.file, format, args) < 0) {
        data_file.failed = true;
    }
    va_end(args);
}

// "00" to "99": two digits at a time halve the divisions.
const char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of magnitude so that they end just before end; returns
// where they begin.
char* digits_before(char* end, unsigned long long magnitude)
{
    while (magnitude >= 100) {
        end -= 2;
        std::memcpy(end, DIGIT_PAIRS + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        end -= 2;
        std::memcpy(end, DIGIT_PAIRS + 2 * magnitude, 2);
    } else {
        *--end = static_cast<char>('0' + magnitude);
    }
    return end;
}

// Numbers are composed backwards from the end of a field buffer whose
// start is filled with blanks, so that a right-aligned number is one copy
// of a fixed width.
struct Field {
    char text[32];
    Field() { std::memset(text, ' ', sizeof text); }
    char* end() { return text + sizeof text; }
};

// Appends the text from begin to the field's end right-aligned in width
// characters (at least width; a longer text widens it, as printf does).
template <int width>
char* append_right_aligned(char* out, Field& field, const char* begin)
{
    const int length = static_cast<int>(field.end() - begin);
    if (length <= width) {
        std::memcpy(out, field.end() - width, width);
        return out + width;
    }
    std::memcpy(out, begin, static_cast<std::size_t>(length));
    return out + length;
}

// Appends value as "%5d" does.
char* append_int(char* out, long long value)
{
    Field field;
    const bool negative = value < 0;
    const unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value);
    char* begin = digits_before(field.end(), magnitude);
    if (negative) {
        *--begin = '-';
    }
    return append_right_aligned<5>(out, field, begin);
}

// Appends an infinity or a NaN as glibc's "%9.2f" shows it, sign included
// ("-nan" for a NaN with its sign bit set). mingw's printf leaves the sign
// of a NaN out, so composing it here keeps the two builds' files alike.
char* append_non_finite(char* out, double value)
{
    const char* text = std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan")
                                         : (value < 0 ? "-inf" : "inf");
    const std::size_t length = std::strlen(text);
    Field field;
    char* begin = field.end() - length;
    std::memcpy(begin, text, length);
    return append_right_aligned<9>(out, field, begin);
}

// Appends value as "%9.2f" does, or returns null when that is not certain.
// |value| * 100 below 1e9 is within 6e-8 of the exact product, so when its
// fraction is more than 1e-6 away from one half it rounds the same way as
// the exact decimal value does; closer than that, printf decides.
char* append_fixed_two(char* out, double value)
{
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value)) {
        return append_non_finite(out, value);
    }
    if (!(magnitude < 1e7)) {
        return nullptr;
    }
    const double hundredths = magnitude * 100.0;
    // Below 1e9 the conversion is exact and truncates: the floor, unhurried
    // by a library call.
    const double whole = static_cast<double>(static_cast<unsigned long long>(hundredths));
    const double fraction = hundredths - whole;
    if (std::fabs(fraction - 0.5) < 1e-6) {
        return nullptr;
    }
    const unsigned long long rounded =
        static_cast<unsigned long long>(whole) + (fraction > 0.5 ? 1u : 0u);
    Field field;
    char* begin = field.end() - 2;
    std::memcpy(begin, DIGIT_PAIRS + 2 * (rounded % 100), 2);
    *--begin = '.';
    begin = digits_before(begin, rounded / 100);
    // printf keeps the sign of a negative value that rounds to zero: -0.00.
    if (std::signbit(value)) {
        *--begin = '-';
    }
    return append_right_aligned<9>(out, field, begin);
}

}  // namespace

int format_data_line(char* buffer, int index, double t, int on_flag,
                     const double state[MAX_EQUATIONS])
{
    char* out = append_int(buffer, index);
    *out++ = ' ';
    if ((out = append_fixed_two(out, t)) == nullptr) {
        return 0;
    }
    *out++ = ' ';
    out = append_int(out, on_flag);
    for (int k = 0; k < MAX_EQUATIONS; ++k) {
        *out++ = ' ';
        if ((out = append_fixed_two(out, state[k])) == nullptr) {
            return 0;
        }
    }
    *out++ = '\n';
    return static_cast<int>(out - buffer);
}

RunDataFile open_run_data_file(const char* path)
{
    std::FILE* file = std::fopen(path, "w");
    return RunDataFile{file, file == nullptr, true, 0, {}};
}

RunDataFile run_data_file_on_stream(std::FILE* stream)
{
    return RunDataFile{stream, false, false, 0, {}};
}

RunDataFile no_run_data_file()
{
    return RunDataFile{nullptr, false, false, 0, {}};
}

void write_parameter_line(RunDataFile& data_file)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    write_line(data_file,
               "%% VALDORIC : R_0 =%6.2f,  Latent period =%6.2f,  Infectious period =%6.2f\n",
               s.r0, s.latent_period, s.infectious_period);
}

void write_intervention_line(RunDataFile& data_file, InterventionMode mode)
{
    const SimulationSettingsRecord& s = SimulationSettings;
    const OneTimeWindow* w = s.one_time_windows;
    switch (mode) {
    case MODE_ONE_TIME:
        write_line(data_file,
                   "%% One-time intervention: (redct, from, to) = 1 (%6.3f, %7.2f, %7.2f) : "
                   "2 (%6.3f, %7.2f, %7.2f) : 3 (%6.3f, %7.2f, %7.2f)\n",
                   w[0].reduction, w[0].start, w[0].stop, w[1].reduction, w[1].start,
                   w[1].stop, w[2].reduction, w[2].start, w[2].stop);
        break;
    case MODE_INTERMITTENT:
        write_line(data_file,
                   "%% Intermittent intervention: Reduction =%6.3f%%,  On-threshold =%6.2f,  "
                   "Off-threshold =%6.2f\n",
                   s.intermittent_reduction * 100.0, s.on_threshold, s.off_threshold);
        break;
    default:
        write_line(data_file, "%% No intervention.\n");
        break;
    }
}

void write_column_header_line(RunDataFile& data_file)
{
    write_line(data_file, "%%  i        t   on_flag     S         E         I         R\n");
}

void write_data_line(RunDataFile& data_file, int index, double t, int on_flag,
                     const double state[MAX_EQUATIONS])
{
    if (data_file.file == nullptr) {
        return;
    }
    // Formatting every value with printf costs far more than the step
    // itself; the quick path gives the same bytes, composed straight into a
    // block that goes to the stream in one piece.
    if (RUN_DATA_BLOCK_SIZE - data_file.block_length < DATA_LINE_BUFFER_SIZE) {
        write_block(data_file);
    }
    char* line = data_file.block + data_file.block_length;
    const int length = format_data_line(line, index, t, on_flag, state);
    if (length == 0) {
        write_line(data_file, "%5d %9.2f %5d %9.2f %9.2f %9.2f %9.2f\n", index, t, on_flag,
                   state[0], state[1], state[2], state[3]);
    } else {
        data_file.block_length += length;
    }
}

bool close_run_data_file(RunDataFile& data_file)
{
    if (data_file.file == nullptr) {
        return !data_file.failed;
    }
    write_block(data_file);
    if (std::fflush(data_file.file) != 0 || std::ferror(data_file.file) != 0) {
        data_file.failed = true;
    }
    if (data_file.owned && std::fclose(data_file.file) != 0) {
        data_file.failed = true;
    }
    data_file.file = nullptr;
    return !data_file.failed;
}
