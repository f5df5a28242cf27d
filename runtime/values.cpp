#include "runtime/values.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <system_error>

namespace runtime {

namespace {

bool IsSkipped(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the characters of a number from `text`, skipping blanks, and hands them out one at a
// time; the end of the text reads as '\0', which no rule accepts.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  char Peek() {
    while (pos_ < text_.size() && IsSkipped(text_[pos_])) {
      ++pos_;
    }
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void Next() { ++pos_; }
  std::size_t Pos() const { return pos_; }
  void Rewind(std::size_t pos) { pos_ = pos; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

double Val(std::string_view text) {
  Reader in(text);
  bool negative = false;
  if (in.Peek() == '+' || in.Peek() == '-') {
    negative = in.Peek() == '-';
    in.Next();
  }

  // The mantissa, without blanks, as from_chars wants it.
  std::string number;
  bool seenDot = false;
  bool seenDigit = false;
  long long intDigits = 0;         // significant digits before the point
  long long leadingFracZeros = 0;  // zeros after the point before the first non-zero digit
  bool seenNonZero = false;
  for (char c = in.Peek();; c = in.Peek()) {
    if (IsDigit(c)) {
      seenDigit = true;
      if (c != '0') {
        seenNonZero = true;
      }
      if (!seenDot && seenNonZero) {
        ++intDigits;
      } else if (seenDot && !seenNonZero) {
        ++leadingFracZeros;
      }
      number += c;
    } else if (c == '.' && !seenDot) {
      seenDot = true;
      number += '.';
    } else {
      break;
    }
    in.Next();
  }
  if (!seenDigit) {
    return 0.0;
  }

  // The exponent counts only when a digit follows its letter (and sign); otherwise the number
  // ends before the letter.
  long long exponent = 0;
  char c = in.Peek();
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    const std::size_t letter = in.Pos();
    in.Next();
    bool expNegative = false;
    if (in.Peek() == '+' || in.Peek() == '-') {
      expNegative = in.Peek() == '-';
      in.Next();
    }
    std::string digits;
    for (c = in.Peek(); IsDigit(c); c = in.Peek()) {
      digits += c;
      // Saturate: anything this large is out of range either way.
      if (exponent < 1'000'000'000) {
        exponent = exponent * 10 + (c - '0');
      }
      in.Next();
    }
    if (digits.empty()) {
      in.Rewind(letter);
      exponent = 0;
    } else {
      number += expNegative ? "e-" : "e";
      number += digits;
      if (expNegative) {
        exponent = -exponent;
      }
    }
  }

  double value = 0.0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                         std::chars_format::general);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    // Order of magnitude of the first significant digit decides: too large or too small.
    const long long order =
        intDigits > 0 ? intDigits - 1 + exponent : exponent - leadingFracZeros - 1;
    value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

std::string Format000(long n) {
  // Through unsigned, so that the most negative long has a magnitude too.
  const unsigned long magnitude =
      n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 3) {
    digits.insert(0, 3 - digits.size(), '0');
  }
  return n < 0 ? "-" + digits : digits;
}

std::string FormatDateTime(const LocalTime& t) {
  char text[96];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::vector<std::string> Split(std::string_view text, std::string_view sep) {
  std::vector<std::string> fields;
  if (text.empty()) {
    return fields;
  }
  if (sep.empty()) {
    fields.emplace_back(text);
    return fields;
  }
  std::size_t start = 0;
  for (std::size_t at = text.find(sep); at != std::string_view::npos; at = text.find(sep, start)) {
    fields.emplace_back(text.substr(start, at - start));
    start = at + sep.size();
  }
  fields.emplace_back(text.substr(start));
  return fields;
}

std::string DecimalText(long n) {
  return std::to_string(n);
}

}  // namespace runtime
