/*
 * Pins the text of whole numbers: zero and above start with a blank, negatives with a minus.
 */
#include "text/text_primitives.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TextPrimitives, NumbersGetABlankOrASign) {
    EXPECT_EQ(number_text(1), u" 1");
    EXPECT_EQ(number_text(0), u" 0");
    EXPECT_EQ(number_text(-1), u"-1");
    EXPECT_EQ(number_text(16777215), u" 16777215");
}

}  // namespace
}  // namespace qv
