/*
 * Runs valdoric-cli through the shell with standard output and error sent to two files in the
 * current folder, reads both back as the outcome and deletes them. The other helpers split text
 * into lines, separator-delimited fields and blank-separated words, and read a flat one-line JSON
 * object into a map from each key to its value's text.
 */
#include "cli/tests/cli_runner.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/scratch_folder.h"

namespace fs = std::filesystem;

Outcome cli(const std::string& arguments)
{
    const std::string command =
        std::string(VALDORIC_CLI) + " " + arguments + " >cli-out.txt 2>cli-err.txt";
    // std::system returns a wait status: a normal exit gives its code, and anything else, such as
    // death by a signal, becomes -1.
    const int raw = std::system(command.c_str());
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file_bytes("cli-out.txt"),
                    read_file_bytes("cli-err.txt")};
    // The files are removed so that the next call, or a check of what a run wrote, never finds
    // them.
    fs::remove("cli-out.txt");
    fs::remove("cli-err.txt");
    return outcome;
}

std::map<std::string, std::string> json_object_at(const std::string& text, const std::string& start)
{
    const std::string::size_type at = text.find(start);
    // npos passes through, so a missing start and a start with no brace after it both give an
    // empty map.
    const std::string::size_type brace = at == std::string::npos ? at : text.find('{', at);
    if (brace == std::string::npos) {
        return {};
    }
    // The object ends at the first closing brace after the opening one: for "x {\"a\": 1} y" the
    // substring is the seven characters {"a": 1}.
    return json_figures(text.substr(brace, text.find('}', brace) - brace + 1));
}

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> result;
    std::string::size_type at = 0;
    // Runs of blanks are skipped: "ab  cd" gives "ab" and "cd". When no blank follows, end is
    // npos, so substr takes the rest and the loop stops.
    while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
        const std::string::size_type end = line.find(' ', at);
        result.push_back(line.substr(at, end - at));
        at = end;
    }
    return result;
}

void expect_refusal(const Outcome& outcome, const std::string& message, const std::string& request)
{
    if (message.find(" excludes ") != std::string::npos) {
        // The option library prints more after its message, so only the start is compared.
        EXPECT_EQ(outcome.err.rfind(message + "\n", 0), 0u) << request << ": " << outcome.err;
    } else {
        EXPECT_EQ(outcome.err, "valdoric-cli: " + message + "\n") << request;
    }
}

void write_text(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type begin = 0;
    for (std::string::size_type at; (at = text.find(separator, begin)) != std::string::npos;
         begin = at + 1) {
        parts.push_back(text.substr(begin, at - begin));
    }
    // The last part is always added, so "a," gives "a" and "", and empty text gives one empty
    // part.
    parts.push_back(text.substr(begin));
    return parts;
}

// The figures of a one-line JSON object of numbers, as their texts.
std::map<std::string, std::string> json_figures(const std::string& json)
{
    std::map<std::string, std::string> figures;
    std::string body = json.substr(json.find('{') + 1);
    body = body.substr(0, body.rfind('}'));
    for (const std::string& pair : split(body, ',')) {
        const std::string::size_type colon = pair.find(':');
        std::string key = pair.substr(0, colon);
        key = key.substr(key.find('"') + 1);
        key = key.substr(0, key.find('"'));
        std::string value = pair.substr(colon + 1);
        // Leading blanks are dropped; a string value keeps its quotes.
        value = value.substr(value.find_first_not_of(' '));
        figures[key] = value;
    }
    return figures;
}

