// The run data file "temp.dat": three header lines beginning with '%', one
// line per step and a final line. Opened in text mode so that lines end in
// CR LF on Windows and LF elsewhere; every other byte is the same.
#pragma once

#include <cstdio>

#include "engine/simulation_settings.h"

inline constexpr const char* RUN_DATA_FILE_NAME = "temp.dat";

// Data lines are composed into a block and handed to the stream a block at
// a time.
constexpr int RUN_DATA_BLOCK_SIZE = 32768;

struct RunDataFile {
    std::FILE* file;  // null when there is no file (not wanted, or not opened)
    bool failed;      // opening, a write or the close went wrong
    bool owned;       // opened here, so closed here; a stream given is only flushed
    int block_length;
    char block[RUN_DATA_BLOCK_SIZE];
};

// Truncates or creates the file at path ("temp.dat" for the window program,
// relative to the working directory).
RunDataFile open_run_data_file(const char* path);
// Writes to a stream the caller has open (standard output), in its mode.
RunDataFile run_data_file_on_stream(std::FILE* stream);
// No file at all: every write does nothing.
RunDataFile no_run_data_file();

void write_parameter_line(RunDataFile& data_file);
void write_intervention_line(RunDataFile& data_file, InterventionMode mode);
void write_column_header_line(RunDataFile& data_file);
void write_data_line(RunDataFile& data_file, int index, double t, int on_flag,
                     const double state[MAX_EQUATIONS]);

// Data line i as the format "%5d %9.2f %5d %9.2f %9.2f %9.2f %9.2f\n" gives
// it, composed without printf where that is sure to give the same bytes.
// Infinities and NaNs are written as glibc writes them, in both builds.
// Returns the length, or 0 when the line is left to printf (a value that is
// huge or too near a rounding tie to decide quickly).
int format_data_line(char* buffer, int index, double t, int on_flag,
                     const double state[MAX_EQUATIONS]);
constexpr int DATA_LINE_BUFFER_SIZE = 128;

// Closes the file (or flushes a stream given); true when everything was
// written, and also when there was no file to write.
bool close_run_data_file(RunDataFile& data_file);
