// A parameter sweep: every combination of the varied settings, each run as
// its own scenario, one CSV row each: the row's number, each varied value as
// typed and as the dialogs stored it, the summary figures and whether the
// run stayed finite. Rows can be split into interleaved shards for array
// jobs and are computed on several threads; neither changes a row.
//
// The table's first line identifies the sweep ("# valdoric-cli sweep: id
// ..., rows ..., shard K/N"), so that --resume and merge can tell the rows
// of one sweep from another's.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "scenario/scenario.h"

// The most rows one sweep may have (all shards together).
constexpr unsigned long long MAX_SWEEP_ROWS = 1000000000ULL;
// The most shards a sweep may be split into.
constexpr long long MAX_SHARDS = 1000000;

// One varied setting: START, START + STEP, ... (count values), each typed
// as a person would type it. The texts are made when needed, so that an
// axis of many values takes no memory.
struct SweepAxis {
    std::string key;
    double start;
    double step;
    unsigned long long count;
    std::string origin;  // the --vary option, for messages

    std::string text(unsigned long long k) const;
};

// Axes with at most this many values in all have every value checked
// before the first row; beyond it a refused value stops the sweep at its
// row.
constexpr unsigned long long MAX_CHECKED_VALUES = 100000;

struct SweepRequest {
    Scenario base;
    std::vector<SweepAxis> axes;  // the first varies slowest
    long long shard_index = 0;    // rows r with r % shard_count == shard_index
    long long shard_count = 1;
    int threads = 1;
    bool progress = false;  // a progress bar on standard error
};

// Reads "K/N" with 1 <= K <= N <= MAX_SHARDS into a zero-based slice index
// and a count; throws CliError otherwise.
void parse_shard(const std::string& text, long long& index, long long& count);

// Adds the setting that a --vary text ("KEY=START:STOP:STEP") varies:
// START, START + STEP, ... up to STOP (included when the steps meet it). A
// varied intervention setting gives the base scenario that intervention.
// Throws CliError when the text is malformed, the key is varied twice or
// the intervention conflicts with the base's.
void add_sweep_axis(SweepRequest& request, const std::string& text);

// Rows of the whole sweep; throws CliError above MAX_SWEEP_ROWS (the count
// is checked for overflow).
unsigned long long sweep_size(const SweepRequest& request);
// Rows of the request's shard.
unsigned long long shard_size(const SweepRequest& request);

// Checks the base scenario and, up to MAX_CHECKED_VALUES values, every
// varied value on its own, so that a refused value stops the sweep before
// any row is computed, with the option that gave it. Throws ScenarioError.
// Returns early when a stop signal arrives.
void check_sweep_values(const SweepRequest& request);

// The identity line (without line end) of a table with the given shard.
std::string sweep_identity(const SweepRequest& request, long long shard_index,
                           long long shard_count);
// The header row and the row of one combination (without line end).
std::string sweep_header(const SweepRequest& request);
std::string sweep_row(const SweepRequest& request, unsigned long long combination);

// The machine's CPUs this process may use: the CPUs Slurm gave the job when
// it says so (SLURM_CPUS_PER_TASK, else SLURM_CPUS_ON_NODE), within the
// process's CPU affinity.
int default_thread_count();

// Computes the shard's rows from position first on (0 is the shard's first
// row) on request.threads threads and writes them to out in sweep order as
// they complete, flushed chunk by chunk; memory stays within a few chunks
// per thread. Stops between chunks when a stop signal arrives (the rows
// written so far are complete). Returns the number of rows written.
unsigned long long write_sweep_rows(const SweepRequest& request, std::FILE* out,
                                    unsigned long long first);

// Of an existing table being resumed: how many complete rows of this shard
// it holds, and the length of the file up to the end of the last one.
struct ResumePoint {
    unsigned long long rows = 0;
    long long length = 0;
};
// Reads the table at path; throws CliError when it is not this sweep's
// shard (other identity or header, or rows out of place).
ResumePoint find_resume_point(const SweepRequest& request, const std::string& path);

// Puts the shards' tables back into one table in sweep order; throws
// CliError when they are not the shards of one sweep, one is missing or
// given twice, or a shard lacks rows.
void merge_sweep_tables(const std::vector<std::string>& parts, std::FILE* out);
