// A parameter sweep: every combination of the varied settings, each run as
// its own scenario, one CSV row each with the varied texts and the summary
// figures. Rows can be split into interleaved shards for array jobs, and are
// computed on several threads; neither changes a row.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "scenario/scenario.h"

// One varied setting: the texts typed for it, in sweep order.
struct SweepAxis {
    std::string key;
    std::vector<std::string> texts;
    std::string origin;  // the --vary option, for messages
};


// Reads "K/N" with 1 <= K <= N into a zero-based slice index and a count.
void parse_shard(const std::string& text, int& index, int& count);

struct SweepRequest {
    Scenario base;
    std::vector<SweepAxis> axes;  // the first varies slowest
    int shard_index = 0;          // rows r with r % shard_count == shard_index
    int shard_count = 1;
    int threads = 1;
    bool progress = false;  // a progress bar on standard error
};

// Adds the setting that a --vary text ("KEY=START:STOP:STEP") varies:
// START, START + STEP, ... up to STOP (included when the steps meet it). A
// varied intervention setting gives the base scenario that intervention.
// Throws CliError when the text is malformed, the key is varied twice or
// the intervention conflicts with the base's.
void add_sweep_axis(SweepRequest& request, const std::string& text);

// Checks every varied value against the base scenario, then writes the
// header and the shard's rows to out. Throws CliError on a refused value.
void run_sweep(const SweepRequest& request, std::FILE* out);

// The header row and the row of one combination (without line end); used
// by run_sweep and by the tests.
std::string sweep_header(const SweepRequest& request);
std::string sweep_row(const SweepRequest& request, long long combination);
long long sweep_size(const SweepRequest& request);
