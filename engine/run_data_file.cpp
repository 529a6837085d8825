#include "engine/run_data_file.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

namespace {

void write_line(RunDataFile& data_file, const char* format, ...)
{
    if (data_file.file == nullptr) {
        return;
    }
    std::va_list args;
    va_start(args, format);
    if (std::vfprintf(data_file.file, format, args) < 0) {
        data_file.failed = true;
    }
    va_end(args);
}

// Appends value right-aligned in width characters, as "%*d" does.
char* append_int(char* out, long long value, int width)
{
    char digits[24];
    int length = 0;
    const bool negative = value < 0;
    unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        digits[length++] = '-';
    }
    for (int pad = width - length; pad > 0; --pad) {
        *out++ = ' ';
    }
    while (length > 0) {
        *out++ = digits[--length];
    }
    return out;
}

// Appends an infinity or a NaN as glibc's "%9.2f" shows it, sign included
// ("-nan" for a NaN with its sign bit set). mingw's printf leaves the sign
// of a NaN out, so composing it here keeps the two builds' files alike.
char* append_non_finite(char* out, double value)
{
    const char* text = std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan")
                                         : (value < 0 ? "-inf" : "inf");
    const std::size_t length = std::strlen(text);
    for (std::size_t pad = length; pad < 9; ++pad) {
        *out++ = ' ';
    }
    std::memcpy(out, text, length);
    return out + length;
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
    const double whole = std::floor(hundredths);
    const double fraction = hundredths - whole;
    if (std::fabs(fraction - 0.5) < 1e-6) {
        return nullptr;
    }
    const long long rounded = static_cast<long long>(whole) + (fraction > 0.5 ? 1 : 0);
    char text[24];
    char* end = append_int(text, rounded / 100, 0);
    *end++ = '.';
    *end++ = static_cast<char>('0' + rounded / 10 % 10);
    *end++ = static_cast<char>('0' + rounded % 10);
    // printf keeps the sign of a negative value that rounds to zero: -0.00.
    const int sign = std::signbit(value) ? 1 : 0;
    const int length = static_cast<int>(end - text) + sign;
    for (int pad = 9 - length; pad > 0; --pad) {
        *out++ = ' ';
    }
    if (sign != 0) {
        *out++ = '-';
    }
    std::memcpy(out, text, static_cast<std::size_t>(end - text));
    return out + (end - text);
}

}  // namespace

int format_data_line(char* buffer, int index, double t, int on_flag,
                     const double state[MAX_EQUATIONS])
{
    char* out = append_int(buffer, index, 5);
    *out++ = ' ';
    if ((out = append_fixed_two(out, t)) == nullptr) {
        return 0;
    }
    *out++ = ' ';
    out = append_int(out, on_flag, 5);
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
    return RunDataFile{file, file == nullptr, true};
}

RunDataFile run_data_file_on_stream(std::FILE* stream)
{
    return RunDataFile{stream, false, false};
}

RunDataFile no_run_data_file()
{
    return RunDataFile{nullptr, false, false};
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
    // itself; the quick path gives the same bytes.
    char line[DATA_LINE_BUFFER_SIZE];
    const int length = format_data_line(line, index, t, on_flag, state);
    if (length == 0) {
        write_line(data_file, "%5d %9.2f %5d %9.2f %9.2f %9.2f %9.2f\n", index, t, on_flag,
                   state[0], state[1], state[2], state[3]);
    } else if (std::fwrite(line, 1, static_cast<std::size_t>(length), data_file.file) !=
               static_cast<std::size_t>(length)) {
        data_file.failed = true;
    }
}

bool close_run_data_file(RunDataFile& data_file)
{
    if (data_file.file == nullptr) {
        return !data_file.failed;
    }
    if (std::fflush(data_file.file) != 0 || std::ferror(data_file.file) != 0) {
        data_file.failed = true;
    }
    if (data_file.owned && std::fclose(data_file.file) != 0) {
        data_file.failed = true;
    }
    data_file.file = nullptr;
    return !data_file.failed;
}
