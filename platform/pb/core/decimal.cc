// The runtime's decimal type: a signed 128-bit count of units and a power-of-ten scale.
//
// Values hold fewer than 10^28 units and at most 18 places after the point. Every operation is
// exact while its result fits; a result that needs more digits is rounded half away from zero at
// the last digit it can hold, and one too large for 28 integer digits saturates. Results are kept
// normalised (no trailing zeros after the point), so equal values have one representation.
// Nothing here throws or overflows: every scaling step checks before it multiplies. Text goes
// through std::from_chars / std::to_chars, which ignore the process locale.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/pb/core/value.h"

namespace pb {
namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr int kMaxScale = 18;
constexpr int kMaxDigits = 28;

// 10^0 .. 10^38; 10^38 still fits in a signed 128-bit integer (about 1.7e38).
constexpr int kPow10Count = 39;
struct Pow10Table {
  i128 v[kPow10Count];
  constexpr Pow10Table() : v() {
    v[0] = 1;
    for (int i = 1; i < kPow10Count; ++i) v[i] = v[i - 1] * 10;
  }
};
constexpr Pow10Table kPow10;
constexpr i128 kLimit = kPow10.v[kMaxDigits];  // magnitudes stay below 10^28

u128 Abs(i128 v) { return v < 0 ? u128(0) - u128(v) : u128(v); }

int DigitCount(u128 v) {
  int n = 1;
  while (n < kPow10Count && v >= u128(kPow10.v[n])) ++n;
  return n;
}

// v / 10^k rounded half away from zero. REQUIRES: k >= 0.
i128 DivPow10Round(i128 v, int k) {
  if (k <= 0) return v;
  if (k >= kPow10Count) return 0;  // |v| < 10^38.3: the quotient is below one half
  const i128 p = kPow10.v[k];
  i128 q = v / p;
  if (Abs(v % p) * 2 >= u128(p)) q += (v < 0 ? -1 : 1);
  return q;
}

// out = v * 10^k; false when that does not fit. REQUIRES: k >= 0.
bool MulPow10(i128 v, int k, i128& out) {
  if (v == 0) {
    out = 0;
    return true;
  }
  if (k >= kPow10Count) return false;
  return !__builtin_mul_overflow(v, kPow10.v[k], &out);
}

std::string DigitsOf(u128 v) {
  std::string s;
  do {
    s.push_back(char('0' + int(v % 10)));
    v /= 10;
  } while (v != 0);
  std::reverse(s.begin(), s.end());
  return s;
}

}  // namespace

Decimal Decimal::FromUnits(__int128 units, int scale) {
  Decimal d;
  const auto saturated = [&d, units] {
    d.units_ = units < 0 ? -(kLimit - 1) : kLimit - 1;
    d.scale_ = 0;
    return d;
  };
  if (scale < 0) {
    if (!MulPow10(units, -scale, units) || Abs(units) >= u128(kLimit)) return saturated();
    scale = 0;
  }
  if (scale > kMaxScale) {
    units = DivPow10Round(units, scale - kMaxScale);
    scale = kMaxScale;
  }
  // Too many digits: drop places after the point. Rounding 99..9|5 up can add a digit, hence
  // the loop (its second round only removes a zero).
  while (Abs(units) >= u128(kLimit) && scale > 0) {
    const int drop = std::min(DigitCount(Abs(units)) - kMaxDigits, scale);
    units = DivPow10Round(units, drop);
    scale -= drop;
  }
  if (Abs(units) >= u128(kLimit)) return saturated();
  while (scale > 0 && units % 10 == 0) {
    units /= 10;
    --scale;
  }
  d.units_ = units;
  d.scale_ = static_cast<std::int8_t>(scale);
  return d;
}

Decimal Decimal::FromLong(std::int64_t v) { return FromUnits(v, 0); }

Decimal Decimal::FromDouble(double v) {
  if (std::isnan(v) || v == 0) return Decimal();
  if (std::isinf(v)) return FromUnits(v < 0 ? -kLimit : kLimit, 0);
  // 15 significant digits, as the runtime keeps of a double: "1.49999999999999e-02".
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  std::u16string text(buf, res.ptr);
  if (auto d = Parse(text)) return *d;
  return FromUnits(v < 0 ? -kLimit : kLimit, 0);  // beyond 28 integer digits
}

std::optional<Decimal> Decimal::Parse(std::u16string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::string digits;  // every mantissa digit, leading zeros dropped
  int fraction_digits = 0;
  bool any_digit = false;
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    any_digit = true;
    if (!digits.empty() || text[i] != u'0') digits.push_back(char(text[i]));
  }
  if (i < n && text[i] == u'.') {
    for (++i; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
      any_digit = true;
      ++fraction_digits;
      if (!digits.empty() || text[i] != u'0') digits.push_back(char(text[i]));
    }
  }
  if (!any_digit) return std::nullopt;
  long exponent = 0;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    bool exp_negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) exp_negative = text[i++] == u'-';
    if (i == n || text[i] < u'0' || text[i] > u'9') return std::nullopt;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - u'0');
    }
    if (exp_negative) exponent = -exponent;
  }
  if (i != n) return std::nullopt;
  if (digits.empty()) return Decimal();

  // value = digits * 10^e; `scale` places after the point.
  const long nd = static_cast<long>(digits.size());
  const long scale = fraction_digits - exponent;
  if (nd - scale > kMaxDigits) return std::nullopt;  // integer part too wide
  // Digits to keep: at most kMaxDigits, and none beyond kMaxScale places.
  const long keep = std::min<long>(kMaxDigits, nd - std::max<long>(0, scale - kMaxScale));
  i128 units = 0;
  for (long k = 0; k < keep; ++k) units = units * 10 + (digits[k] - '0');
  if (keep < nd && keep >= 0 && digits[keep] >= '5') ++units;  // half away from zero
  const long new_scale = scale - (nd - std::max<long>(keep, 0));
  if (keep < 0) units = 0;
  return FromUnits(negative ? -units : units, static_cast<int>(new_scale));
}

double Decimal::ToDouble() const {
  const std::u16string s = ToString();
  const std::string ascii(s.begin(), s.end());
  double v = 0;
  std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  return v;
}

std::int64_t Decimal::Truncate() const {
  const i128 q = units_ / kPow10.v[scale_];
  if (q > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (q < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(q);
}

Decimal Decimal::Round(int places) const {
  if (places >= scale_) return *this;
  places = std::max(places, -kPow10Count);
  return FromUnits(DivPow10Round(units_, scale_ - places), places);
}

std::u16string Decimal::ToString() const {
  std::string digits = DigitsOf(Abs(units_));
  if (scale_ > 0) {
    if (static_cast<int>(digits.size()) <= scale_) {
      digits.insert(0, static_cast<std::size_t>(scale_ + 1) - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(scale_), 1, '.');
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  std::u16string out;
  if (units_ < 0) out.push_back(u'-');
  out.append(digits.begin(), digits.end());
  return out;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  const Decimal& lo = a.scale_ <= b.scale_ ? a : b;  // fewer places
  const Decimal& hi = a.scale_ <= b.scale_ ? b : a;
  // Bring `lo` up to hi's scale; when that would leave too few bits for the sum (beyond 10^37),
  // meet at a smaller scale and round `hi` down to it once.
  int scale = hi.scale_;
  i128 lo_units = 0;
  while (!MulPow10(lo.units_, scale - lo.scale_, lo_units) || Abs(lo_units) >= u128(kLimit) * 1000000000) {
    --scale;
  }
  const i128 hi_units = DivPow10Round(hi.units_, hi.scale_ - scale);
  return Decimal::FromUnits(lo_units + hi_units, scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal Decimal::operator-() const { return FromUnits(-units_, scale_); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  i128 ua = a.units_, ub = b.units_;
  int sa = a.scale_, sb = b.scale_;
  i128 product;
  // Operands of 19+ digits each can overflow 128 bits; give up places of the wider operand
  // until the product fits (the result keeps 28 digits anyway).
  while (__builtin_mul_overflow(ua, ub, &product)) {
    const bool take_a = sb == 0 || (sa > 0 && DigitCount(Abs(ua)) >= DigitCount(Abs(ub)));
    if (take_a && sa > 0) {
      ua = DivPow10Round(ua, 1);
      --sa;
    } else if (sb > 0) {
      ub = DivPow10Round(ub, 1);
      --sb;
    } else {
      const bool negative = (ua < 0) != (ub < 0);
      return Decimal::FromUnits(negative ? -kLimit : kLimit, 0);
    }
  }
  return Decimal::FromUnits(product, sa + sb);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
  if (b.units_ == 0 || a.units_ == 0) return Decimal();
  // a/b = (ua/ub) * 10^(sb-sa). Long division of |ua| by |ub| yields the quotient to
  // kMaxScale places: 18 + sb - sa further digits after the integer quotient.
  const u128 num = Abs(a.units_), den = Abs(b.units_);
  u128 q = num / den, r = num % den;
  int digits = kMaxScale + b.scale_ - a.scale_;
  int produced = 0;
  // Stop once the quotient is far wider than 28 digits; FromUnits rounds the rest away.
  const u128 wide = u128(kPow10.v[36]);
  for (; produced < digits && q < wide; ++produced) {
    r *= 10;
    q = q * 10 + r / den;
    r %= den;
  }
  // Round here only when FromUnits will not round again (a second rounding could carry a
  // digit that was just below one half). Digits dropped above only ever lower the value, which
  // half-away-from-zero rounding in FromUnits tolerates.
  if (DigitCount(q) <= kMaxDigits && produced == digits && r * 2 >= den) ++q;
  const bool negative = (a.units_ < 0) != (b.units_ < 0);
  const i128 units = static_cast<i128>(q);
  return Decimal::FromUnits(negative ? -units : units, kMaxScale - (digits - produced));
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  if (a.scale_ == b.scale_) return a.units_ <=> b.units_;
  if ((a.units_ < 0) != (b.units_ < 0)) return a.units_ <=> b.units_;
  // Same sign: align the one with fewer places. If that overflows it is the larger magnitude.
  const bool a_lo = a.scale_ < b.scale_;
  const Decimal& lo = a_lo ? a : b;
  const Decimal& hi = a_lo ? b : a;
  i128 scaled;
  std::strong_ordering lo_vs_hi = std::strong_ordering::equal;
  if (!MulPow10(lo.units_, hi.scale_ - lo.scale_, scaled)) {
    lo_vs_hi = lo.units_ < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  } else {
    lo_vs_hi = scaled <=> hi.units_;
  }
  if (a_lo) return lo_vs_hi;
  return 0 <=> lo_vs_hi;
}

bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

}  // namespace pb
