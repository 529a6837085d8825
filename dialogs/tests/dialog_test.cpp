/*
 * Drives the parameter dialogs without a window. Each test opens a dialog into a ControlTextMap,
 * overwrites some texts as typing would, then presses a control through dialog_command. It then
 * checks the texts, the ended_with result and the global SimulationSettings that every dialog
 * reads and writes. The cases cover display formats, parsing of typed numbers, refusal without
 * partial storing, the derivation of S(0), the step count from T_max, the ordering of the one-time
 * windows and the intermittent dialog's hold on the first window.
 */
#include <gtest/gtest.h>

#include <charconv>

#include <random>
#include <cstring>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/control_ids.h"
#include "dialogs/parameter_dialogs.h"
#include "dialogs/control_text_map.h"
#include "engine/simulation_settings.h"

namespace {

class DialogTest : public testing::Test {
protected:
    // Every test starts from the defaults, since the dialogs share this one global record and an
    // OK in one test would otherwise carry into the next.
    void SetUp() override { SimulationSettings = DEFAULT_SIMULATION_SETTINGS; }

    // Opens the dialog (fills the controls) and types the given entries.
    void open(const DialogLogic& logic, std::map<int, std::string> typed = {})
    {
        dialog_ = &logic;
        // A fresh map drops the texts, the refusal and the ended_with result of an earlier
        // opening, so each open starts as a newly shown dialog whose ended_with is the -1 the
        // tests expect before it ends.
        controls_ = ControlTextMap();
        logic.fill(controls_);
        // Typed texts are written after fill, so they replace the filled ones; an id that fill
        // never set is simply added.
        for (const auto& [id, text] : typed) {
            controls_.texts[id] = text;
        }
    }

    // True once the press ended the dialog, through an accepted OK or Cancel; false for a refused
    // OK, Help or an edit control's notification.
    bool press(int id) { return dialog_command(*dialog_, controls_, id); }

    const DialogLogic* dialog_ = nullptr;
    ControlTextMap controls_;
};

TEST_F(DialogTest, FillTextsAtTheDefaults)
{
    open(main_parameters_dialog);
    // Widths come from each field's format: '%6.2f' of 2.5 pads to '  2.50', while 99999.00
    // overfills '%7.2f' and gets no padding; T_max is step_count times time_step, 800 × 0.25 =
    // 200.
    EXPECT_EQ(controls_.texts, (std::map<int, std::string>{
                                   {IDC_BASIC_REPRODUCTION, "  2.50"},
                                   {IDC_LATENT_PERIOD, "  4.60"},
                                   {IDC_INFECTIOUS_PERIOD, "  5.00"},
                                   {IDC_T_MAX, "  200.00"},
                                   {IDC_S_INITIAL, "99999.00"},
                                   {IDC_E_INITIAL, "   1.00"},
                                   {IDC_I_INITIAL, "   0.00"},
                                   {IDC_R_INITIAL, "   0.00"}}));
    open(one_time_dialog);
    EXPECT_EQ(controls_.texts[IDC_REDCT1], " 0.800");
    EXPECT_EQ(controls_.texts[IDC_T_SRT1], " 10.00");
    EXPECT_EQ(controls_.texts[IDC_T_STP3], " 70.00");
    // Nine texts: the one-time dialog fills three windows of reduction, start and stop.
    EXPECT_EQ(controls_.texts.size(), 9u);
    open(intermittent_dialog);
    EXPECT_EQ(controls_.texts, (std::map<int, std::string>{{IDC_REDUCTION, " 0.800"},
                                                           {IDC_ON_THRESHOLD, "350.00"},
                                                           {IDC_OFF_THRESHOLD, " 50.00"}}));
    open(axis_scale_dialog);
    EXPECT_EQ(controls_.texts, (std::map<int, std::string>{{IDC_X_MIN, "           0"},
                                                           {IDC_X_MAX, "         200"},
                                                           {IDC_Y_MIN, "           0"},
                                                           {IDC_Y_MAX, "        1000"}}));
}

TEST_F(DialogTest, OkWithoutChangeKeepsTheDefaults)
{
    // OK on an untouched dialog must read every shown text back to the same stored default, for
    // all four dialogs in turn.
    for (const DialogLogic* logic :
         {&main_parameters_dialog, &one_time_dialog, &intermittent_dialog, &axis_scale_dialog}) {
        open(*logic);
        EXPECT_TRUE(press(IDC_OK));
        EXPECT_EQ(controls_.ended_with, DIALOG_RESULT_OK);
    }
    const SimulationSettingsRecord& s = SimulationSettings;
    // 800 steps again: the shown 200.00 is read back and divided by the step of 0.25.
    EXPECT_EQ(s.step_count, 800);
    EXPECT_EQ(s.initial_state.S, 99999.0);
    EXPECT_EQ(s.r0, 2.5);
    EXPECT_EQ(s.one_time_windows[0].stop, 70.0);
    EXPECT_EQ(s.intermittent_reduction, 0.8);
    EXPECT_EQ(s.y_max, 1000.0);
}

TEST_F(DialogTest, OkStoresTheDisplayedRounding)
{
    // OK reads the displayed text rather than the stored value, so the format's rounding is what
    // gets stored: 2.456 shows as '  2.46' and returns as 2.46, and 123456 in '%12.5g' shows as
    // 1.2346e+05 and returns as 123460.
    SimulationSettings.r0 = 2.456;
    SimulationSettings.x_max = 12345.6;
    SimulationSettings.y_max = 123456;
    open(main_parameters_dialog);
    press(IDC_OK);
    EXPECT_EQ(SimulationSettings.r0, 2.46);
    open(axis_scale_dialog);
    EXPECT_EQ(controls_.texts[IDC_Y_MAX], "  1.2346e+05");
    press(IDC_OK);
    EXPECT_EQ(SimulationSettings.x_max, 12346.0);
    EXPECT_EQ(SimulationSettings.y_max, 123460.0);
}

// One typed r0 text, whether OK accepts it, and the r0 then stored.
struct Entry {
    std::string typed;
    bool accepted;
    double stored;  // r0 after OK when accepted
};

TEST_F(DialogTest, ParsingOfAnEntry)
{
    // A number is read from the start of the text after leading blanks, and whatever follows is
    // ignored: '12abc' gives 12 and '2,5' stops at the comma to give 2. Empty, blank, non-numeric,
    // nan, infinite and overflowing texts are refused.
    const Entry cases[] = {
        {"12abc", true, 12.0},
        {"2,5", true, 2.0},
        {"   3.25", true, 3.25},
        {"-1e1", true, -10.0},
        {"", false, 0},
        {"    ", false, 0},
        {"abc", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"1e999", false, 0},
        // Decimal only: hexadecimal forms stop after their leading 0.
        {"0x10", true, 0.0},
        {"0X1p3", true, 0.0},
        {"0x", true, 0.0},
        {"2e", true, 2.0},
        {"2e+x", true, 2.0},
        {".5", true, 0.5},
        {"-.5e-1x", true, -0.05},
        {"+", false, 0},
        {".", false, 0},
        {"e5", false, 0},
        {"infinity", false, 0},
        {"\t\n 7", true, 7.0},
        // Only the first 63 characters are read: the 64th digit is lost.
        {std::string(62, '0') + "12", true, 1.0},
    };
    for (const Entry& c : cases) {
        // Reset for each case, so that an accepted case cannot change the 2.5 a refused case is
        // checked against.
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        open(main_parameters_dialog, {{IDC_BASIC_REPRODUCTION, c.typed}});
        EXPECT_EQ(press(IDC_OK), c.accepted) << "'" << c.typed << "'";
        // -1 means the dialog has not ended: a refused OK leaves it open.
        EXPECT_EQ(controls_.ended_with, c.accepted ? DIALOG_RESULT_OK : -1) << c.typed;
        EXPECT_EQ(SimulationSettings.r0, c.accepted ? c.stored : 2.5) << "'" << c.typed << "'";
    }
}

// The nearest double to a text, by the C++ library's from_chars where it
// has one (the standard says it rounds correctly; mingw's strtod rounds some
// texts next to a power of two wrongly, and its sscanf some long ones), by
// strtod where not.
double nearest_double(const char* text)
{
#ifdef __cpp_lib_to_chars
    double value = 0.0;
    // from_chars takes no leading '+', so it is skipped here; the value read is the same.
    const char* begin = text[0] == '+' ? text + 1 : text;
    const std::from_chars_result read = std::from_chars(begin, begin + std::strlen(begin), value);
    if (read.ec == std::errc()) {
        return value;
    }
#endif
    // Where from_chars fails, out of range included, strtod decides; for an overflowing text it
    // returns an infinity, which the test takes as a text that parse_decimal must refuse.
    return std::strtod(text, nullptr);
}

// Every build reads a number to the nearest double, as "%lf" should, shows
// it in the same shortest text as the smallest "%.*g" precision that reads
// back (by fmt too, as the page does), and in a dialog's format as printf
// does.
TEST_F(DialogTest, NumbersReadAndShownAsTheCLibraryDoes)
{
    // A fixed seed gives the same 20000 random texts on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::vector<std::string> texts = {"+1.5", "-0", "1e-320", "4.9e-324", "2e-400", "1.7976931348623157e308",
                                      "1.7976931348623159e308", "0.30000000000000004", "9007199254740993",
                                      "1200", "100", "1e16", "99999999999999999", "123456789012345680000",
                                      "0.003", "0.00001", "0", "250000"};
    for (int n = 0; n < 20000; ++n) {
        char text[64];
        // Up to 11 integer digits, up to 12 fraction digits, an exponent from -350 to 349 and
        // alternating signs, so the texts reach past both ends of the double range.
        std::snprintf(text, sizeof text, "%s%llu.%llue%d", n % 2 ? "-" : "+",
                      static_cast<unsigned long long>(random() % 100000000000ULL),
                      static_cast<unsigned long long>(random() % 1000000000000ULL),
                      static_cast<int>(random() % 700) - 350);
        texts.push_back(text);
    }
    for (int e = -1074; e <= 1023; e += 7) {
        char power[40];  // powers of two, whose gap below is half the one above
        // Every seventh power of two from the smallest subnormal 2^-1074 up to 2^1023, printed to
        // 17 digits so that each text reads back to that power.
        std::snprintf(power, sizeof power, "%.17g", std::ldexp(1.0, e));
        texts.push_back(power);
    }
#if __has_include(<fmt/format.h>)
    int by_fmt_count = 0;
#endif
    for (const std::string& text : texts) {
        double read = 0.0;
        const double expected = nearest_double(text.c_str());
        // A text whose nearest double is infinite must be refused, and nothing more is checked on
        // it.
        if (!std::isfinite(expected)) {
            EXPECT_FALSE(parse_decimal(text.c_str(), read)) << text;
            continue;
        }
        ASSERT_TRUE(parse_decimal(text.c_str(), read)) << text;
        // memcmp compares bits, so -0 must read as -0, which == would not tell from 0.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text;

        char shortest[32];
        format_shortest(shortest, sizeof shortest, read);
        int precision = 1;
        char reference[32];
        // The reference is '%.*g' at the smallest precision that reads back to the same double;
        // 0.30000000000000004 needs all 17.
        for (double back = 0.0;; ++precision) {
            std::snprintf(reference, sizeof reference, "%.*g", precision, read);
            if ((back = nearest_double(reference)) == read) {
                break;
            }
        }
        const char* e = std::strchr(reference, 'e');
        const int exponent = e != nullptr ? std::atoi(e + 1) : -1;
        // '%g' turns to an exponent once the exponent reaches the precision, so 1200 at its
        // shortest precision 2 prints '1.2e+03'. Below exponent 17 it is reprinted at exponent+1
        // digits to give the plain '1200', which format_shortest must match. 1e16 becomes
        // seventeen digits, while 1e17 stays '1e+17'. A text without 'e' keeps -1 and is left as
        // it is.
        if (exponent >= precision && exponent < 17) {
            std::snprintf(reference, sizeof reference, "%.*g", exponent + 1, read);
        }
        EXPECT_STREQ(shortest, reference) << text;
#if __has_include(<fmt/format.h>)
        // The page's way to the same text (it leaves powers of two to the
        // search).
        char by_fmt[32];
        // False where the fmt path leaves the value to the search, so only the texts it produces
        // are compared and counted.
        if (format_shortest_with_fmt(by_fmt, sizeof by_fmt, read)) {
            ++by_fmt_count;
            EXPECT_STREQ(by_fmt, reference) << text;
        }
#endif

        for (const char* format : {"%6.2f", "%7.2f", "%8.2f", "%6.3f", "%12.5g"}) {
            char shown[DIALOG_TEXT_BUFFER_SIZE], printed[512];
            format_value(shown, sizeof shown, format, read);
            // printf's text is compared only when it fits the dialog's buffer; a wider one, such
            // as 1e300 in '%6.2f', is not compared.
            if (std::snprintf(printed, sizeof printed, format, read) < DIALOG_TEXT_BUFFER_SIZE) {
                EXPECT_STREQ(shown, printed) << format << " of " << text;
            }
        }
    }
#if __has_include(<fmt/format.h>)
    EXPECT_GT(by_fmt_count, 15000);  // all but the powers of two and what overflows
#endif
}

TEST_F(DialogTest, RefusedOkStoresNothingAndCancelThenChangesNothing)
{
    // A later entry fails: the earlier ones must not be half-applied.
    open(main_parameters_dialog, {{IDC_BASIC_REPRODUCTION, "4"},
                                  {IDC_LATENT_PERIOD, "7"},
                                  {IDC_T_MAX, "x"}});
    // 'x' for T_max fails to parse, so OK is refused and r0 and the latent period keep their
    // defaults, although '4' and '7' parsed.
    EXPECT_FALSE(press(IDC_OK));
    EXPECT_EQ(SimulationSettings.r0, 2.5);
    EXPECT_EQ(SimulationSettings.latent_period, 4.6);

    // A negative compartment is refused after everything parsed.
    controls_.texts[IDC_T_MAX] = "100";
    // The dialog stays open between presses, so this OK still carries r0 4 and latent period 7;
    // only the negative E(0) is refused.
    controls_.texts[IDC_E_INITIAL] = "-1";
    EXPECT_FALSE(press(IDC_OK));
    EXPECT_EQ(SimulationSettings.initial_state.E, 1.0);
    // step_count stays 800 although T_max now reads 100, which would give 400 steps: a refusal
    // after parsing stores nothing either.
    EXPECT_EQ(SimulationSettings.step_count, 800);

    EXPECT_TRUE(press(IDC_CANCEL));
    EXPECT_EQ(controls_.ended_with, DIALOG_RESULT_CANCEL);
    EXPECT_EQ(SimulationSettings.r0, 2.5);
    EXPECT_EQ(SimulationSettings.initial_state.E, 1.0);
}

TEST_F(DialogTest, ZeroPeriodsAreRefusedNegativeOnesAccepted)
{
    for (const char* id_and_text : {"206:0", "207:0.0", "206:-0", "206:1e-310", "207:-4e-320"}) {
        // stoi reads the digits before the colon as the control id and substr(4) takes the text
        // after it, so '206:0' types '0' into control 206. Zero, -0 and subnormals such as 1e-310
        // are refused, since 1/1e-310 overflows.
        const int id = std::stoi(id_and_text);
        open(main_parameters_dialog, {{id, std::string(id_and_text).substr(4)}});
        EXPECT_FALSE(press(IDC_OK)) << id_and_text;
    }
    // A negative period passes the period check and is stored as typed.
    open(main_parameters_dialog, {{IDC_LATENT_PERIOD, "-2"}});
    EXPECT_TRUE(press(IDC_OK));
    EXPECT_EQ(SimulationSettings.latent_period, -2.0);

    // A period too short for "%6.2f" is shown exactly, so that OK on the
    // dialog's own display is not refused as a zero period.
    open(main_parameters_dialog, {{IDC_INFECTIOUS_PERIOD, "0.004"}});
    ASSERT_TRUE(press(IDC_OK));
    open(main_parameters_dialog);
    EXPECT_EQ(controls_.texts[IDC_INFECTIOUS_PERIOD], "0.004");
    EXPECT_EQ(controls_.texts[IDC_LATENT_PERIOD], " -2.00");
    EXPECT_TRUE(press(IDC_OK));
    EXPECT_EQ(SimulationSettings.infectious_period, 0.004);
}

TEST_F(DialogTest, CancelAndHelp)
{
    open(axis_scale_dialog, {{IDC_X_MAX, "50"}});
    EXPECT_FALSE(press(IDC_HELP_BUTTON));
    EXPECT_FALSE(press(IDC_X_MAX));  // an edit control's notification
    EXPECT_EQ(controls_.ended_with, -1);
    // The typed x_max of 50 is lost: neither Help nor the notification ended the dialog, and
    // Cancel stores nothing.
    EXPECT_TRUE(press(IDC_CANCEL));
    EXPECT_EQ(controls_.ended_with, DIALOG_RESULT_CANCEL);
    EXPECT_EQ(SimulationSettings.x_max, 200.0);
}

TEST_F(DialogTest, SusceptiblesAreDerivedAndExcessTakenFromRThenIThenE)
{
    const struct { const char *e, *i, *r; SeirState expected; } cases[] = {
        {"1", "0", "0", {99999, 1, 0, 0}},
        {"100", "200", "300", {99400, 100, 200, 300}},
        {"60000", "30000", "30000", {0, 60000, 30000, 10000}},
        {"60000", "50000", "7", {0, 60000, 40000, 0}},
        {"200000", "5", "7", {0, 100000, 0, 0}},
    };
    for (const auto& c : cases) {
        open(main_parameters_dialog,
             {{IDC_E_INITIAL, c.e}, {IDC_I_INITIAL, c.i}, {IDC_R_INITIAL, c.r}});
        ASSERT_TRUE(press(IDC_OK));
        const SeirState& s = SimulationSettings.initial_state;
        EXPECT_EQ((std::vector<double>{s.S, s.E, s.I, s.R}),
                  (std::vector<double>{c.expected.S, c.expected.E, c.expected.I, c.expected.R}))
            << c.e << " " << c.i << " " << c.r;
    }
}

TEST_F(DialogTest, StepCountFromTMax)
{
    // With a step of 0.25, T_max is truncated to whole days first: 100.9 gives 100 and 400 steps,
    // reshown as 100.00. 20000 days would be 80000 steps, cut to 40000 and reshown as 10000.00.
    // -1e300 is held at INT_MIN, and INT_MIN × 0.25 reshows as -536870912.00.
    const struct { const char* t_max; int steps; const char* reopens; } cases[] = {
        {"100.9", 400, "  100.00"}, {"0.5", 0, "    0.00"},      {"-3", -12, "   -3.00"},
        {"20000", 40000, "10000.00"}, {"1e300", 40000, "10000.00"},
        {"-1e300", -2147483647 - 1, "-536870912.00"},
    };
    for (const auto& c : cases) {
        open(main_parameters_dialog, {{IDC_T_MAX, c.t_max}});
        ASSERT_TRUE(press(IDC_OK)) << c.t_max;
        EXPECT_EQ(SimulationSettings.step_count, c.steps) << c.t_max;
        open(main_parameters_dialog);
        EXPECT_EQ(controls_.texts[IDC_T_MAX], c.reopens) << c.t_max;
    }
}

// A value too wide for the field is shown in its shortest exact form, so
// OK without a change keeps it; one that fits shows in its own format.
TEST_F(DialogTest, RedisplayOfAWideValueKeepsItExactly)
{
    // 1e60, whose double is just under 10^60, prints as 60 digits plus '.00' and still fits; 1e61
    // does not, so it shows in its shortest form.
    const struct { double value; const char* shown; } cases[] = {
        {1e300, "1e+300"},
        {-1.2345678901234567e200, "-1.2345678901234567e+200"},
        {1e61, "1e+61"},
        {1e60, "999999999999999949387135297074018866963645011013410073083904.00"},
    };
    for (const auto& c : cases) {
        SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
        SimulationSettings.r0 = c.value;
        // The same value goes through the one-time dialog's own format.
        SimulationSettings.one_time_windows[1].reduction = c.value;
        open(main_parameters_dialog);
        EXPECT_EQ(controls_.texts[IDC_BASIC_REPRODUCTION], c.shown);
        ASSERT_TRUE(press(IDC_OK));
        EXPECT_EQ(SimulationSettings.r0, c.value) << c.shown;
        open(one_time_dialog);
        ASSERT_TRUE(press(IDC_OK));
        EXPECT_EQ(SimulationSettings.one_time_windows[1].reduction, c.value) << c.shown;
    }
}

// Flattens the windows as reduction, start and stop of each in turn, the order in which the test
// types them from IDC_REDCT1 upward.
std::vector<double> windows_of(const SimulationSettingsRecord& s)
{
    std::vector<double> values;
    for (const OneTimeWindow& w : s.one_time_windows) {
        values.insert(values.end(), {w.reduction, w.start, w.stop});
    }
    return values;
}

TEST_F(DialogTest, OneTimeWindowsArePutInOrder)
{
    // Each start is raised to the previous stop and each stop to its own start: in the first case,
    // stop 20 becomes 30, the second start 10 becomes 30 and the third start 35 becomes 40. A
    // start of -5 becomes 0, while reductions, even 1.5 or -0.2, are kept.
    const struct { std::vector<std::string> typed; std::vector<double> stored; } cases[] = {
        {{"0.5", "30", "20", "0.3", "10", "40", "0.2", "35", "50"},
         {0.5, 30, 30, 0.3, 30, 40, 0.2, 40, 50}},
        {{"0.8", "-5", "70", "0", "70", "70", "0", "70", "500"},
         {0.8, 0, 70, 0, 70, 70, 0, 70, 500}},
        {{"0.8", "10", "70", "1.5", "70", "80", "-0.2", "90", "100"},
         {0.8, 10, 70, 1.5, 70, 80, -0.2, 90, 100}},
    };
    for (const auto& c : cases) {
        std::map<int, std::string> typed;
        for (int n = 0; n < 9; ++n) {
            typed[IDC_REDCT1 + n] = c.typed[n];
        }
        open(one_time_dialog, typed);
        ASSERT_TRUE(press(IDC_OK));
        EXPECT_EQ(windows_of(SimulationSettings), c.stored) << c.typed[1];
    }
}

TEST_F(DialogTest, IntermittentDialogKeepsTheFirstWindowInsideTheSpan)
{
    const struct { double start, stop; int steps; double new_start, new_stop; } cases[] = {
        {10, 70, 800, 10, 70},     // defaults: nothing changes
        {30, 30, 800, 30, 29.75},  // an empty window ends one step before it starts
        {10, 70, 200, 10, 50},     // T_max 50: the window ends with the span
        {-4, 70, 800, 0, 70},
    };
    for (const auto& c : cases) {
        SimulationSettings.one_time_windows[0] = {0.8, c.start, c.stop};
        // T_max is step_count × 0.25, so 200 steps give 50 and a stop of 70 is cut to 50.
        SimulationSettings.step_count = c.steps;
        open(intermittent_dialog, {{IDC_ON_THRESHOLD, "20"}, {IDC_OFF_THRESHOLD, "50"}});
        ASSERT_TRUE(press(IDC_OK));
        EXPECT_EQ(SimulationSettings.one_time_windows[0].start, c.new_start);
        EXPECT_EQ(SimulationSettings.one_time_windows[0].stop, c.new_stop) << c.start;
        EXPECT_EQ(SimulationSettings.on_threshold, 20.0);  // below off: taken as typed
        EXPECT_EQ(SimulationSettings.one_time_windows[1].stop, 70.0);
    }
}

TEST_F(DialogTest, AxisLimitsAreStoredAsTypedEvenReversedOrEqual)
{
    // Axis limits are stored as typed: min 200 above max 0 is accepted, and so are equal y limits.
    open(axis_scale_dialog, {{IDC_X_MIN, "200"}, {IDC_X_MAX, "0"}, {IDC_Y_MIN, "5"},
                             {IDC_Y_MAX, "5"}});
    ASSERT_TRUE(press(IDC_OK));
    EXPECT_EQ(SimulationSettings.x_min, 200.0);
    EXPECT_EQ(SimulationSettings.x_max, 0.0);
    EXPECT_EQ(SimulationSettings.y_max, 5.0);
}

}  // namespace
