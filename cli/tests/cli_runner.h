// Runs valdoric-cli as a user would, in the current folder, and reads what
// it printed; small text helpers for the tests that check its files.
#pragma once

#include <map>
#include <string>
#include <vector>

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// arguments as a shell would take them (quotes, redirections).
Outcome cli(const std::string& arguments);

// What valdoric-cli prints when it refuses a request, whole: its name, the
// message and a line end. The option library's own refusals (one option
// excluding another) are checked as part of what it printed.
void expect_refusal(const Outcome& outcome, const std::string& message, const std::string& request);

void write_text(const std::string& path, const std::string& text);
std::vector<std::string> lines_of(const std::string& text);
std::vector<std::string> split(const std::string& text, char separator);
// The words of a line of a table, its columns padded with blanks.
std::vector<std::string> words(const std::string& line);

// The figures of a one-line JSON object of plain values, as their texts.
std::map<std::string, std::string> json_figures(const std::string& json);

// The figures of the one-line JSON object that the first start in text
// begins or leads to (its next opening brace); none when start is not there.
std::map<std::string, std::string> json_object_at(const std::string& text, const std::string& start);
