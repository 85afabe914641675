#include "rules/TextoConEnteros.h"

#include <gtest/gtest.h>

TEST(TextoConEnteros, FillsOnlyDecimalPlacesInOrder) {
    EXPECT_EQ(textoConEnteros("Hit the %d ball first. Money ball: %d", {3, 9}), "Hit the 3 ball first. Money ball: 9");
    // Text from a language file is never a format: other sequences stay as written, places
    // without a number stay, "%%" is one "%".
    EXPECT_EQ(textoConEnteros("%s %n %d%% %x", {7}), "%s %n 7% %x");
    EXPECT_EQ(textoConEnteros("%d %d %d", {1}), "1 %d %d");
    EXPECT_EQ(textoConEnteros("ends with %", {1}), "ends with %");
    EXPECT_EQ(textoConEnteros("", {1, 2}), "");
}

TEST(TextoConEnteros, CutsAtACharacterBoundary) {
    EXPECT_EQ(recortarUtf8("abc", 3), "abc");
    EXPECT_EQ(recortarUtf8("abcd", 3), "abc");
    // "é" is two bytes: a cut through it drops the whole character.
    EXPECT_EQ(recortarUtf8("ab\xC3\xA9z", 3), "ab");
    EXPECT_EQ(recortarUtf8("ab\xC3\xA9z", 4), "ab\xC3\xA9");
}
