// Whole numbers typed on the command line, read without wrapping around:
// blanks around the number are allowed (alike before and after), anything
// else is refused.
#pragma once

#include <string>

// False unless text is one whole number from min to max.
bool parse_whole_number(const std::string& text, long long min, long long max, long long& value);

// "WxH", each 1 to 20000; throws CliError naming --size otherwise.
void parse_size(const std::string& text, int& width, int& height);
