// The float trigonometry of the game and of Box2D, computed by the game itself: C libraries round
// these differently (glibc picks an FMA variant by CPU, musl in WebAssembly has its own), about
// one call in a hundred, and a swimming creature turns that into a different path within
// seconds. Defined here with the C library's names, these replace the library's in the game's
// executables, so a seed gives the same swim on every machine and in the browser.
//
// Each is evaluated in double precision with plain IEEE operations (no fused multiply-add: the
// file is built with -ffp-contract=off) and rounded once to float, which makes the results
// identical wherever they are compiled and almost always correctly rounded.
//
// No math header is included: the library's own declarations of these names would clash.
#include <cstdint>
#include <cstring>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kSixthPi = 0.5235987755982989;
constexpr double kThreeQuarterPi = 2.356194490192345;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kTanTwelfthPi = 0.2679491924311227;  // 2 - sqrt(3)

// pi/2 in three parts of at most 33 significant bits: k * part is exact for the k used below.
constexpr double kHalfPi1 = 1.5707963267341256;
constexpr double kHalfPi2 = 6.077100506303966e-11;
constexpr double kHalfPi3 = 2.0222662487111665e-21;

// The first 352 bits of the binary fraction of 2/pi, for reducing large arguments exactly.
constexpr uint32_t kTwoOverPiBits[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041,
                                       0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0, 0x06492EEA};

uint32_t BitsOf(float x) {
  uint32_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

bool IsNan(float x) { return (BitsOf(x) & 0x7FFFFFFF) > 0x7F800000; }
bool IsInf(float x) { return (BitsOf(x) & 0x7FFFFFFF) == 0x7F800000; }
bool SignBit(float x) { return (BitsOf(x) >> 31) != 0; }

// Bit i (counting from 1) of the fraction of 2/pi; 0 before it.
unsigned TwoOverPiBit(int i) {
  if (i < 1) return 0;
  const int word = (i - 1) / 32, bit = (i - 1) % 32;
  return (kTwoOverPiBits[word] >> (31 - bit)) & 1u;
}

// x = r + n * pi/2 with |r| <= pi/4 (n modulo 4 only).
double Reduce(float x, int& n) {
  const double d = x;
  if ((BitsOf(x) & 0x7FFFFFFF) < 0x49000000) {  // |x| < 2^19: Cody-Waite with pi/2 in three parts
    const double k = __builtin_floor(d * kTwoOverPi + 0.5);
    n = static_cast<int>(static_cast<int64_t>(k) & 3);
    return ((d - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
  }
  // Payne-Hanek on |x| = m * 2^e: only the 96 bits of 2/pi from bit e-1 on matter for |x|*2/pi
  // mod 4 (earlier ones add multiples of 4, later ones less than 2^-70).
  const uint32_t u = BitsOf(x);
  const int e = static_cast<int>((u >> 23) & 0xFF) - 127 - 23;
  const uint64_t m = (u & 0x7FFFFF) | 0x800000;
  unsigned __int128 window = 0;
  for (int j = 0; j < 96; ++j) window = (window << 1) | TwoOverPiBit(e - 1 + j);
  const unsigned __int128 p = window * m;  // x * 2/pi mod 4, with 94 bits of fraction
  const unsigned __int128 one = static_cast<unsigned __int128>(1) << 94;
  int quadrant = static_cast<int>((p >> 94) & 3);
  __int128 fraction = static_cast<__int128>(p & (one - 1));
  if (fraction >= static_cast<__int128>(one >> 1)) {  // nearer the next quadrant
    fraction -= static_cast<__int128>(one);
    quadrant += 1;
  }
  const bool negative = fraction < 0;
  const unsigned __int128 magnitude = static_cast<unsigned __int128>(negative ? -fraction : fraction);
  const double f = static_cast<double>(static_cast<uint64_t>(magnitude >> 30)) * 0x1p-64 +
                   static_cast<double>(static_cast<uint64_t>(magnitude & ((1u << 30) - 1))) * 0x1p-94;
  const double r = f * kHalfPi;
  // |x| = r + quadrant * pi/2; for a negative x both turn round.
  n = (SignBit(x) ? -quadrant : quadrant) & 3;
  return SignBit(x) != negative ? -r : r;
}

// Taylor series to the degree where the next term is below double precision on [-pi/4, pi/4].
double SinPoly(double r) {
  const double z = r * r;
  const double p = -1.0 / 6 +
                   z * (1.0 / 120 +
                        z * (-1.0 / 5040 +
                             z * (1.0 / 362880 +
                                  z * (-1.0 / 39916800 +
                                       z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0 +
                                                                      z * (1.0 / 355687428096000.0)))))));
  return r + r * z * p;
}

double CosPoly(double r) {
  const double z = r * r;
  const double p =
      -1.0 / 2 +
      z * (1.0 / 24 +
           z * (-1.0 / 720 +
                z * (1.0 / 40320 +
                     z * (-1.0 / 3628800 +
                          z * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0 +
                                                       z * (1.0 / 20922789888000.0 +
                                                            z * (-1.0 / 6402373705728000.0))))))));
  return 1.0 + z * p;
}

void SinCos(float x, double& s, double& c) {
  int n = 0;
  const double r = Reduce(x, n);
  const double sr = SinPoly(r), cr = CosPoly(r);
  switch (n) {
    case 0: s = sr, c = cr; break;
    case 1: s = cr, c = -sr; break;
    case 2: s = -sr, c = -cr; break;
    default: s = -cr, c = sr; break;
  }
}

// atan for t >= 0, in double.
double AtanPositive(double t) {
  bool inverted = false, shifted = false;
  if (t > 1) {
    t = 1 / t;
    inverted = true;
  }
  if (t > kTanTwelfthPi) {  // atan(t) = pi/6 + atan((sqrt3 t - 1) / (sqrt3 + t))
    t = (kSqrt3 * t - 1) / (kSqrt3 + t);
    shifted = true;
  }
  // |t| <= 2 - sqrt(3): the odd series converges by t^2 < 0.072 a term.
  const double z = t * t;
  double p = 0;
  for (int k = 19; k >= 1; --k) p = (k % 2 ? -1.0 : 1.0) / (2 * k + 1) + z * p;
  double a = t + t * z * p;
  if (shifted) a += kSixthPi;
  if (inverted) a = kHalfPi - a;
  return a;
}

}  // namespace

extern "C" {

float sinf(float x) {
  if (IsNan(x) || IsInf(x)) return x - x;
  double s, c;
  SinCos(x, s, c);
  return static_cast<float>(s);
}

float cosf(float x) {
  if (IsNan(x) || IsInf(x)) return x - x;
  double s, c;
  SinCos(x, s, c);
  return static_cast<float>(c);
}

void sincosf(float x, float* s, float* c) {
  if (IsNan(x) || IsInf(x)) {
    *s = *c = x - x;
    return;
  }
  double sd, cd;
  SinCos(x, sd, cd);
  *s = static_cast<float>(sd);
  *c = static_cast<float>(cd);
}

float acosf(float x) {
  if (IsNan(x)) return x;
  const double d = x;
  if (d > 1 || d < -1) return (x - x) / (x - x);  // NaN, raising invalid
  if (d == -1) return static_cast<float>(kPi);
  // acos(x) = 2 atan(sqrt((1 - x) / (1 + x))): no cancellation near either end.
  return static_cast<float>(2 * AtanPositive(__builtin_sqrt((1 - d) / (1 + d))));
}

float atan2f(float y, float x) {
  if (IsNan(x) || IsNan(y)) return x + y;
  const bool ny = SignBit(y), nx = SignBit(x);
  double a;
  if (IsInf(y)) {
    a = IsInf(x) ? (nx ? kThreeQuarterPi : kQuarterPi) : kHalfPi;
  } else if (IsInf(x)) {
    a = nx ? kPi : 0;
  } else if (y == 0) {
    a = nx ? kPi : 0;  // atan2(+-0, -0) = +-pi, atan2(+-0, +0) = +-0
  } else if (x == 0) {
    a = kHalfPi;
  } else {
    const double t = static_cast<double>(y) / static_cast<double>(x);
    a = AtanPositive(t < 0 ? -t : t);
    if (nx) a = kPi - a;
  }
  return static_cast<float>(ny ? -a : a);
}

}  // extern "C"
