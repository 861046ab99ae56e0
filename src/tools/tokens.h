// The values of one notation found inside a line, for the sed mode: whole tokens of the
// notation's shape, bounded by characters that cannot continue them.
#ifndef TIMECONV_TOKENS_H
#define TIMECONV_TOKENS_H

#include <cstddef>
#include <string_view>

#include "notations.h"

namespace timeconv {

// A token is a longest run of the characters that may continue a text of the notation:
// letters, digits and '_' (so that a value glued to a word, "x495c0781", is part of that
// word and no value), and the punctuation of the notation's own texts ("." and ":" of a
// time string, "-", ":", "+" and "." of ISO 8601, "-" of a negative number). Punctuation
// at either end of a run (a full stop after a value) is no part of its token.
class TokenFinder {
 public:
  explicit TokenFinder(const Notation& n);

  // False for a notation whose texts hold a blank (db), which no run can hold.
  bool usable() const { return usable_; }

  // The first token of `line` at or after `from`, passing over the runs that hold no
  // character a value may start with (for a number: a digit or sign), which
  // may_be_value would refuse: true with [*begin, *end).
  bool next(std::string_view line, std::size_t from, std::size_t* begin, std::size_t* end) const;

  // Whether a token may be a value at all, told cheaply before it is read: it has the
  // notation's shape, or, for a number, starts as one.
  bool may_be_value(std::string_view token) const {
    switch (check_) {
      case Check::kShape:
        return fits_shape(notation_, token);
      case Check::kNumber: {
        const char c = token[0];
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
      }
      default:
        return true;
    }
  }

 private:
  const Notation& notation_;
  enum class Check { kAny, kShape, kNumber } check_ = Check::kAny;
  bool continues_[256] = {};
  // The characters of which a run that may hold a value holds one (a number's digits and
  // sign; any continuing one for the other checks): a run without one is passed over
  // without being cut into a token.
  bool may_start_[256] = {};
  bool usable_ = true;
};

}  // namespace timeconv

#endif  // TIMECONV_TOKENS_H
