// The quick composition of a data line against snprintf: whenever it gives
// a line, that line must be printf's, byte for byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/run_data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int index = input.ConsumeIntegral<int>();
    const int on_flag = input.ConsumeIntegral<int>();
    double values[5];
    for (double& v : values) {
        // Raw bit patterns, or values near the rounding ties of hundredths.
        if (input.ConsumeBool()) {
            v = input.ConsumeFloatingPoint<double>();
        } else {
            const double tie = (input.ConsumeIntegralInRange<long long>(-1000000000, 1000000000) + 0.5) / 100.0;
            v = tie + input.ConsumeIntegralInRange<int>(-5000, 5000) * 1e-13 * (tie < 0 ? -tie : tie);
        }
    }
    const double state[4] = {values[1], values[2], values[3], values[4]};
    char line[DATA_LINE_BUFFER_SIZE];
    const int length = format_data_line(line, index, values[0], on_flag, state);
    if (length == 0) {
        return 0;
    }
    char expected[2048];
    const int expected_length =
        std::snprintf(expected, sizeof expected, "%5d %9.2f %5d %9.2f %9.2f %9.2f %9.2f\n", index,
                      values[0], on_flag, state[0], state[1], state[2], state[3]);
    if (expected_length != length || std::memcmp(line, expected, static_cast<std::size_t>(length)) != 0) {
        std::abort();
    }
    return 0;
}
