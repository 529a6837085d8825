#include "engine/run_data_file.h"

#include <cstdarg>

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

}  // namespace

RunDataFile open_run_data_file()
{
    std::FILE* file = std::fopen(RUN_DATA_FILE_NAME, "w");
    return RunDataFile{file, file == nullptr};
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
    write_line(data_file, "%5d %9.2f %5d %9.2f %9.2f %9.2f %9.2f\n", index, t, on_flag,
               state[0], state[1], state[2], state[3]);
}

bool close_run_data_file(RunDataFile& data_file)
{
    if (data_file.file == nullptr) {
        return false;
    }
    if (std::ferror(data_file.file) != 0) {
        data_file.failed = true;
    }
    if (std::fclose(data_file.file) != 0) {
        data_file.failed = true;
    }
    data_file.file = nullptr;
    return !data_file.failed;
}
