/*
 * Checks that integer fields read as decimal, accepting a sign and leading zeros, and that the
 * puzzle catalogue gives twelve lines for each numbered puzzle and none outside its range.
 */
#include "ModelSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Loader, IntegerFieldsReadAsDecimal)
{
    const std::pair<const char*, std::int32_t> cases[] = {
        {"0", 0}, {"81", 81}, {"-3", -3}, {"+7", 7}, {"007", 7}, {"2147483647", 2147483647},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(StrToInt(text), value) << text;
    }
}

TEST(Puzzles, NumbersOutsideTheCatalogueHaveNoLines)
{
    const TPuzzles puzzles;
    EXPECT_TRUE(puzzles.Puzzle(0).empty());
    EXPECT_TRUE(puzzles.Puzzle(11).empty());
    std::int32_t previousGrade = 0;
    for (std::int32_t n = 1; n <= TPuzzles::Count; ++n) {
        const auto& lines = puzzles.Puzzle(n);
        ASSERT_EQ(lines.size(), 12u) << "puzzle " << n;
        // The grade is the twelfth, last line; with previousGrade starting at 0, grades must be
        // positive and strictly rising.
        const std::int32_t grade = StrToInt(lines.back());
        EXPECT_GT(grade, previousGrade) << "puzzle " << n;
        previousGrade = grade;
    }
}

} // namespace
