/*
 * Runs one table of texts through both TryStrToInt, which gives an empty optional on refusal, and
 * StrToIntDef, which gives the caller's default. The throwing StrToInt is checked separately for
 * its message.
 */
#include "base/Errors.h"
#include "base/IntConversion.h"

#include <gtest/gtest.h>
#include <optional>

namespace {
struct Case {
    const char* text;
    // An empty optional means the text must be refused.
    std::optional<int32_t> value;
};

// Decimal texts must fit a signed 32-bit range, while hexadecimal ones are taken as 32-bit
// patterns: 2147483648 is refused, but $80000000 gives INT32_MIN.
const Case kCases[] = {
    {"0", 0},
    {"50", 50},
    {"-50", -50},
    {"+7", 7},
    {"   42", 42},
    {"2147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"00", 0},
    {"007", 7},
    {"$1F", 31},
    {"$1f", 31},
    {"x1F", 31},
    {"X1F", 31},
    {"0x1F", 31},
    {"0X1f", 31},
    {"  $FF", 255},
    {"$FFFFFFFF", -1},
    {"$80000000", INT32_MIN},
    {"$7FFFFFFF", INT32_MAX},
    {"$123456789", std::nullopt}, // nine digits
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"-$1F", std::nullopt}, // a sign before a hexadecimal form
    {"+0x1F", std::nullopt},
    {"$1G", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"5 ", std::nullopt}, // nothing may follow
    {"abc", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"--5", std::nullopt},
    {"5-0", std::nullopt},
    {"1.5", std::nullopt},
    {"\t5", std::nullopt}, // only blanks are skipped
};
} // namespace

TEST(IntConversion, TableOfCases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text)), c.value);
        // 600 is not a value in the table, so a returned default cannot pass for a parsed number.
        EXPECT_EQ(StrToIntDef(QString::fromLatin1(c.text), 600), c.value.value_or(600));
    }
}

TEST(IntConversion, FailureNamesTheText) {
    try {
        StrToInt(QStringLiteral("5-0"));
        // Reached only if nothing was thrown.
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'5-0' is not a valid integer value"));
        EXPECT_STREQ(e.what(), "'5-0' is not a valid integer value");
    }
    EXPECT_EQ(StrToInt(QStringLiteral("-50")), -50);
}
