#pragma once
// The transcendental functions the generators draw and synthesise with, computed here from
// additions, multiplications, divisions and square roots alone. The C library's own `sin`, `exp`,
// `pow` … may differ in the last bit from one processor or library build to the next, and one
// such bit can flip a pixel or a sample; these give the same bits wherever IEEE double arithmetic
// is done without contraction (the generators are compiled with -ffp-contract=off), so the
// committed resources are the same on every machine that regenerates them. Accuracy is within a
// few units in the last place of a double over the ranges the generators use, which is far below
// what a byte per channel can show.

namespace tools {

double Sin(double x);
double Cos(double x);
// e^x; 0 below about -745, infinity above about 709.
double Exp(double x);
// The natural logarithm of x > 0 (negative infinity for 0, NaN below).
double Log(double x);
// x^y for x > 0, and for x == 0 (0 for y > 0, 1 for y == 0); NaN for x < 0.
double Pow(double x, double y);
double Tanh(double x);
// The angle of (x, y) in (-pi, pi], as the C library's atan2 for finite arguments.
double Atan2(double y, double x);

// Single-precision forms: computed in double and rounded once, so that float code keeps its types.
inline float Sin(float x) { return float(Sin(double(x))); }
inline float Cos(float x) { return float(Cos(double(x))); }
inline float Exp(float x) { return float(Exp(double(x))); }
inline float Log(float x) { return float(Log(double(x))); }
inline float Pow(float x, float y) { return float(Pow(double(x), double(y))); }
inline float Tanh(float x) { return float(Tanh(double(x))); }
inline float Atan2(float y, float x) { return float(Atan2(double(y), double(x))); }

}  // namespace tools
