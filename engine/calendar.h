// Calendar dates as the scenario files, options and observed data write
// them (ISO 8601, "2027-03-01"), counted in days since 1970-01-01 so that
// a day of a run is a date by addition.
#pragma once

#include <string>

// Reads "YYYY-MM-DD" of a real date of the proleptic Gregorian calendar
// (years 0000 to 9999); false for anything else.
bool read_iso_date(const std::string& text, long long& days);

// The date of a day since 1970-01-01 as "YYYY-MM-DD".
std::string iso_date(long long days);

// Whether a text has the shape of a date ("2027-03-01"; perhaps not a real
// one), so that a field can be read as a date rather than a number.
bool looks_like_date(const std::string& text);
