#pragma once
#include <QString>

// Persian words of a whole number 0..999; the empty text for 0.
QString ThreeDigitsToWords(int n);
// Persian words of an amount, rounded to a whole number (ties to even), in groups of
// billions, millions, thousands and units. Empty for 0, negative or non-finite amounts;
// digits above the billions group are dropped.
QString NumberToWords(double x);
// True when every character is one of the digits 0..9; the empty text counts as digits.
bool IsAllDigits(const QString& s);
