/*
 * Checks number conversion for the dialog fields in both directions: GetFieldValue from text to
 * number, NumberToText and PercentText from number to text. Tests whose result depends on the
 * decimal separator put a LocaleScope in place before the first conversion. Refused texts must
 * raise TRaisedError, and accepted ones are compared with exact values.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

#include "dialogs/PropertyDialog.h"
#include "platform/Errors.h"
#include "tests/DialogTestSupport.h"

namespace {

// Unequal limits pull the value to the nearer one, so 150 with 0 and 100 gives 100.
struct ValueCase {
    const char* text;
    double low;
    double high;
    double expected;
};

// Blank text counts as 0 instead of raising an error, and white space around a number is ignored.
TEST(FieldValueTest, GermanTextsReadWithCommaAndLimits) {
    LocaleScope german(QLocale::German, QLocale::Germany);
    const ValueCase cases[] = {
        {"12,5", 0, 0, 12.5},
        {"  7\t", 0, 0, 7},
        {"", 0, 0, 0},
        {"   ", 0, 100, 0},
        {"+5", 0, 0, 5},
        {"-0,25", 0, 0, -0.25},
        {"150", 0, 100, 100},
        {"-20", 0, 100, 0},
        {"135", 0, 90, 90},
        {"1000000", 0, 0, 1000000},  // equal limits: unlimited
        {"-3", 0, 8, 0},
        // The full stop is a decimal separator too, never grouping.
        {"12.5", 0, 0, 12.5},
        {"0.5", 0, 0, 0.5},
        {"1.000", 0, 0, 1},
        {"-.25", 0, 0, -0.25},
    };
    for (const ValueCase& c : cases) {
        // Exact comparison works because each expected value, such as 12.5 or -0.25, has an exact
        // binary form that a single also holds.
        EXPECT_EQ(GetFieldValue(QString::fromUtf8(c.text), c.low, c.high), c.expected)
            << "'" << c.text << "'";
    }
}

TEST(FieldValueTest, TextsThatAreNoNumberRaiseTheConversionError) {
    LocaleScope german(QLocale::German, QLocale::Germany);
    // Each pair is the input and the text quoted in the message, which leaves out the blanks
    // around 1,2,3.
    const char* const texts[][2] = {
        {"5-", "5-"},           {" 1,2,3 ", "1,2,3"}, {"-", "-"},
        {"1.000,5", "1.000,5"}, {"1,2.3", "1,2.3"},   {"abc", "abc"},
        {"inf", "inf"},         {"nan", "nan"},       {"1e999", "1e999"},
    };
    for (const auto& text : texts) {
        try {
            // The limits do not rescue these texts: inf and 1e999 must raise the error rather than
            // become 100.
            GetFieldValue(QString::fromUtf8(text[0]), 0, 100);
            ADD_FAILURE() << "no error for '" << text[0] << "'";
        } catch (const TRaisedError& error) {
            EXPECT_EQ(error.Message(),
                      QString::fromUtf8("'%1' ist kein gültiger Gleitkommawert").arg(text[1]));
        }
    }
}

// The fields are made for the comma; the full stop reads as well in every locale.
TEST(FieldValueTest, OtherLocalesReadTheirSeparatorAndTheComma) {
    for (const QLocale::Language language : {QLocale::English, QLocale::C}) {
        LocaleScope locale(language,
                           language == QLocale::C ? QLocale::AnyTerritory : QLocale::UnitedStates);
        const std::string name = QLocale().name().toStdString();
        EXPECT_EQ(GetFieldValue("12.5", 0, 0), 12.5) << name;
        EXPECT_EQ(GetFieldValue("-0,25", 0, 0), -0.25) << name;
        EXPECT_EQ(GetFieldValue("1,000", 0, 0), 1.0) << name;  // a comma is never grouping
        // With both separators present the text is refused, although English usage would read it
        // as 1000.5.
        EXPECT_THROW(GetFieldValue("1,000.5", 0, 0), TRaisedError) << name;
        EXPECT_EQ(NumberToText(-0.25), "-0.25") << name;
        EXPECT_EQ(NumberToText(1234567), "1234567") << name;
    }
}

// Every value ends as a single: a number beyond its range is no number, unless the limits
// pull it back.
TEST(FieldValueTest, NumbersASingleCannotHoldRaiseTheConversionError) {
    LocaleScope german(QLocale::German, QLocale::Germany);
    // About 1e40: beyond a single's range of roughly 3.4e38, yet an ordinary double, so limits of
    // 0 and 100 still turn it into 100.
    const QString fortyNines(40, QChar('9'));
    // The largest single is a whole number, so it needs no decimals; one more 0 at the end makes
    // it ten times too large.
    const QString floatMax = QString::number(double(std::numeric_limits<float>::max()), 'f', 0);
    for (const QString& text :
         {fortyNines, "-" + fortyNines, floatMax + "0", "-" + floatMax + "0"}) {
        EXPECT_THROW(GetFieldValue(text, 0, 0), TRaisedError) << text.toStdString();
    }
    EXPECT_EQ(GetFieldValue(floatMax, 0, 0), double(std::numeric_limits<float>::max()));
    EXPECT_EQ(GetFieldValue("-" + floatMax, 0, 0), -double(std::numeric_limits<float>::max()));
    EXPECT_EQ(GetFieldValue(fortyNines, 0, 100), 100);
    EXPECT_EQ(GetFieldValue("-" + fortyNines, 0, 90), 0);
}

TEST(FieldValueTest, GermanNumbersWriteWithCommaAndFifteenDigits) {
    LocaleScope german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(NumberToText(0.5), "0,5");
    EXPECT_EQ(NumberToText(-50), "-50");
    EXPECT_EQ(NumberToText(100), "100");
    EXPECT_EQ(NumberToText(1234567), "1234567");
    EXPECT_EQ(NumberToText(-0.0), "0");
    // The double sum is 0.30000000000000004; fifteen significant digits drop the tail.
    EXPECT_EQ(NumberToText(0.1 + 0.2), "0,3");
    EXPECT_EQ(NumberToText(double(0.3f)), "0,300000011920929");
    EXPECT_EQ(NumberToText(double(70.0f)), "70");
    // What a number of 0,3's single reads back as.
    EXPECT_EQ(float(GetFieldValue(NumberToText(double(0.3f)), 0, 0)), 0.3f);
}

// 0.125 and 0.375 give exactly 12.5 and 37.5, real ties, which go to the even neighbours 12 and
// 38.
TEST(FieldValueTest, PercentsRoundHalvesToEven) {
    const std::pair<float, const char*> cases[] = {
        {0.125f, "12"}, {0.375f, "38"}, {0.9f, "90"},  {0.123f, "12"},
        {1.0f, "100"},  {0.0f, "0"},    {0.005f, "0"}, {-0.2f, "-20"},
    };
    for (const auto& [component, text] : cases) {
        EXPECT_EQ(PercentText(component).toStdString(), text) << component;
    }
}

}  // namespace
