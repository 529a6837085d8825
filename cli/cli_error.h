// A request the command-line program refuses or cannot carry out: the text
// goes to standard error, the status is the exit status.
#pragma once

#include <stdexcept>
#include <string>

constexpr int EXIT_USAGE = 2;   // a refused option, value or scenario file
constexpr int EXIT_OUTPUT = 1;  // an output that could not be written

class CliError : public std::runtime_error {
public:
    CliError(int status, const std::string& message)
        : std::runtime_error(message), status_(status)
    {
    }
    int status() const { return status_; }

private:
    int status_;
};
