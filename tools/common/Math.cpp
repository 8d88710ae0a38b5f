#include "tools/common/Math.h"

#include <cmath>
#include <cstddef>
#include <limits>

// Range reduction splits constants into a head with few enough bits that the products k * head are
// exact and a tail that carries the rest; the reduced arguments then go through series in Horner
// form. floor, ldexp, frexp and sqrt are exact (or correctly rounded) everywhere.

namespace tools {

namespace {

constexpr double PI = 3.14159265358979323846;
// pi/2 in three pieces of 33, 33 and 53 bits.
constexpr double PIO2_1 = 1.57079632673412561417e+00;
constexpr double PIO2_2 = 6.07710050630396597660e-11;
constexpr double PIO2_3 = 2.02226624879595063154e-21;
constexpr double TWO_OVER_PI = 6.36619772367581382433e-01;
// ln 2 in two pieces (the head has 32 significant bits).
constexpr double LN2_HI = 6.93147180369123816490e-01;
constexpr double LN2_LO = 1.90821492927058770002e-10;
constexpr double LN2 = 6.93147180559945309417e-01;
constexpr double SQRT_HALF = 7.07106781186547524401e-01;

double Nearest(double x) { return std::floor(x + 0.5); }

// p(z) for the coefficients from the highest power down.
template <std::size_t N>
double Horner(double z, const double (&coefficients)[N]) {
    double p = 0.0;
    for (double c : coefficients) p = p * z + c;
    return p;
}

// sin r and cos r for |r| <= pi/4 + a little: Taylor series, the first omitted term below 1e-17.
// sin r = r + r^3 (-1/3! + r^2/5! - …), cos r = 1 - r^2/2 + r^4 (1/4! - r^2/6! + …).
constexpr double SIN_TAIL[] = {1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0,
                               1.0 / 362880.0,          -1.0 / 5040.0,          1.0 / 120.0,        -1.0 / 6.0};
constexpr double COS_TAIL[] = {-1.0 / 6402373705728000.0, 1.0 / 20922789888000.0, -1.0 / 87178291200.0, 1.0 / 479001600.0,
                               -1.0 / 3628800.0,          1.0 / 40320.0,          -1.0 / 720.0,         1.0 / 24.0};

double SinSeries(double r) {
    const double z = r * r;
    return r + r * z * Horner(z, SIN_TAIL);
}

double CosSeries(double r) {
    const double z = r * r;
    return 1.0 - 0.5 * z + z * z * Horner(z, COS_TAIL);
}

// x = k * pi/2 + r with |r| <= about pi/4; the quadrant k modulo 4 is returned.
int ReduceQuadrant(double x, double& r) {
    const double k = Nearest(x * TWO_OVER_PI);
    r = ((x - k * PIO2_1) - k * PIO2_2) - k * PIO2_3;
    const double m = k - 4.0 * std::floor(k / 4.0);
    return int(m);
}

// atan t for 0 <= t <= 1: two halvings of the angle (atan t = 2 atan(t / (1 + sqrt(1 + t^2))))
// bring t below 0.2, where the series converges fast.
double AtanUnit(double t) {
    for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double z = t * t;
    double p = 0.0;
    for (int n = 31; n >= 3; n -= 2) p = p * z + ((n / 2) % 2 == 0 ? 1.0 : -1.0) / n;
    return 4.0 * (t + t * z * p);
}

}  // namespace

double Sin(double x) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    double r = 0.0;
    switch (ReduceQuadrant(x, r)) {
        case 0: return SinSeries(r);
        case 1: return CosSeries(r);
        case 2: return -SinSeries(r);
        default: return -CosSeries(r);
    }
}

double Cos(double x) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    double r = 0.0;
    switch (ReduceQuadrant(x, r)) {
        case 0: return CosSeries(r);
        case 1: return -SinSeries(r);
        case 2: return -CosSeries(r);
        default: return SinSeries(r);
    }
}

double Exp(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.8) return std::numeric_limits<double>::infinity();
    if (x < -745.2) return 0.0;
    // x = k ln2 + r, |r| <= ln2 / 2; e^r by its series (the first omitted term below 1e-17).
    const double k = Nearest(x / LN2);
    const double r = (x - k * LN2_HI) - k * LN2_LO;
    double p = 1.0;
    for (double n = 13.0; n >= 1.0; n -= 1.0) p = 1.0 + p * r / n;
    // p now holds 1 + r + r^2/2! + … + r^13/13!; 2^k in two steps keeps sub-normal results right.
    const int ki = int(k);
    return std::ldexp(std::ldexp(p, ki / 2), ki - ki / 2);
}

double Log(double x) {
    if (std::isnan(x) || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return -std::numeric_limits<double>::infinity();
    if (std::isinf(x)) return x;
    // x = m 2^e with sqrt(1/2) <= m < sqrt(2); ln m = 2 atanh f, f = (m - 1) / (m + 1), |f| < 0.172.
    int e = 0;
    double m = std::frexp(x, &e);
    if (m < SQRT_HALF) {
        m *= 2.0;
        --e;
    }
    const double f = (m - 1.0) / (m + 1.0);
    const double z = f * f;
    double p = 0.0;
    for (int n = 23; n >= 3; n -= 2) p = p * z + 1.0 / n;
    const double lnM = 2.0 * (f + f * z * p);
    return e * LN2_HI + (e * LN2_LO + lnM);
}

double Pow(double x, double y) {
    if (y == 0.0) return 1.0;
    if (x == 0.0) return y > 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    if (x < 0.0 || std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 1.0) return 1.0;
    return Exp(y * Log(x));
}

double Tanh(double x) {
    if (std::isnan(x)) return x;
    if (x > 20.0) return 1.0;
    if (x < -20.0) return -1.0;
    const double e = Exp(2.0 * x);
    return (e - 1.0) / (e + 1.0);
}

double Atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0 && y == 0.0) return std::signbit(x) ? std::copysign(PI, y) : std::copysign(0.0, y);
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    // The angle of (ax, ay) in [0, pi/2], from the smaller over the larger.
    const double a = ay <= ax ? AtanUnit(ay / ax) : PI / 2.0 - AtanUnit(ax / ay);
    const double quadrant = x < 0.0 ? PI - a : a;
    return std::copysign(quadrant, y);
}

}  // namespace tools
