/*
 * Reads one JSON text into a record described by a list of fields, returning one optional value
 * per field or a message placed at a line and column. read drives nlohmann's SAX parser over
 * TrackedChars, which keep a count of bytes consumed that RecordSax reads whenever it refuses
 * something. RecordSax accepts the record either as an object keyed by field name or as an array
 * in field order, checks each scalar against its field's type, and skips the values of unknown
 * keys. On the record's closing bracket it checks the array length and the required fields. Parser
 * refusals are trimmed by parser_words and reader_words before placement.
 */
#include "common/strict_record.hpp"

#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/text.hpp"

namespace marvane::strict_record {

namespace {

using nlohmann::json;

// The slot of a value that belongs to no field, such as that of an unrecognised key.
constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max();

// Walks the text for the parser and keeps the number of bytes handed out, so
// that a refusal from inside a callback can be placed in the text.
class TrackedChars {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackedChars() = default;
  // The count written through read_ is the offset of the next byte to be handed out; the end
  // iterator has a null read_ and writes nothing.
  TrackedChars(const char* at, const char* start, std::size_t* read) : at_(at), start_(start), read_(read) {}

  reference operator*() const { return *at_; }
  TrackedChars& operator++() {
    ++at_;
    if (read_ != nullptr) *read_ = static_cast<std::size_t>(at_ - start_);
    return *this;
  }
  TrackedChars operator++(int) {
    TrackedChars before = *this;
    ++*this;
    return before;
  }
  // Only positions are compared, so the counting iterator equals the end iterator once it reaches
  // the text's end.
  bool operator==(const TrackedChars& other) const { return at_ == other.at_; }
  bool operator!=(const TrackedChars& other) const { return at_ != other.at_; }

 private:
  const char* at_ = nullptr;
  const char* start_ = nullptr;
  std::size_t* read_ = nullptr;
};

// The words that follow "expected" in type messages; the last return covers a value outside the
// listed enumerators.
std::string type_name(FieldType type) {
  switch (type) {
    case FieldType::F64:
      return "f64";
    case FieldType::I32:
      return "i32";
    case FieldType::Text:
      return "a string";
    case FieldType::Boolean:
      return "a boolean";
  }
  return "a value";
}

// The parser's own words without its exception prefix and without the echo
// of the text it last read.
std::string parser_words(const std::string& what) {
  std::string words = reader_words(what);
  // The head up to the first ": " is dropped, since placed adds its own line and column.
  if (words.rfind("parse error", 0) == 0) {
    const std::size_t colon = words.find(": ");
    if (colon != std::string::npos) words.erase(0, colon + 2);
  }
  // The echo is cut out up to any later "; expected …", which is kept: "x; last read: 'ab';
  // expected value" becomes "x; expected value".
  const std::size_t echo = words.find("; last read: '");
  if (echo != std::string::npos) {
    const std::size_t expected = words.rfind("; expected ");
    words = words.substr(0, echo) + (expected != std::string::npos && expected > echo ? words.substr(expected) : "");
  }
  // Text after the value ("…; expected end of input"), not a text that ends
  // too soon ("unexpected end of input; expected …").
  if (words.ends_with("; expected end of input")) return "trailing characters";
  return words;
}

// What the parser met, in the words of a type mismatch message.
struct Met {
  // Kind picks which of the later members holds the value; `words` names it in messages, e.g.
  // "integer `7`".
  enum class Kind { Null, Boolean, Number, Text };
  Kind kind = Kind::Null;
  std::string words;
  bool boolean = false;
  double number = 0.0;
  bool integer = false;  // a number written without fraction or exponent
  bool fits_i32 = false;
  std::int32_t as_i32 = 0;
  std::string* text = nullptr;  // the parser's string, moved out when stored
};

// Handler for json::sax_parse, where each callback returns false to stop the parse. The first
// container fixes shape_; each later container is either skipped whole or refused, because fields
// hold only scalars, so a close with no skip under way is the record's own close.
class RecordSax {
 public:
  RecordSax(std::string_view text, std::string_view record_name, std::span<const Field> fields,
            const std::size_t* read)
      : text_(text),
        record_name_(record_name), fields_(fields), read_(read), values_(fields.size()), seen_(fields.size(), false) {}

  // One entry per field, moved out by read after a successful parse.
  std::vector<std::optional<Value>>& values() { return values_; }
  const std::string& failure() const { return failure_; }
  std::size_t failure_at() const { return failure_at_; }

  bool null() { return scalar(Met{Met::Kind::Null, "null"}); }
  bool boolean(bool v) {
    Met met{Met::Kind::Boolean, std::string("boolean `") + (v ? "true" : "false") + "`"};
    met.boolean = v;
    return scalar(met);
  }
  bool number_integer(json::number_integer_t v) {
    const bool fits = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
    // as_i32 is zero when the value does not fit and is then never read; an F64 field still gets
    // the double.
    return integer(static_cast<double>(v), fits, static_cast<std::int32_t>(fits ? v : 0), std::to_string(v));
  }
  bool number_unsigned(json::number_unsigned_t v) {
    // An unsigned value is never below zero, so only the upper bound is checked: 2147483647 fits,
    // 2147483648 does not.
    const bool fits = v <= static_cast<json::number_unsigned_t>(std::numeric_limits<std::int32_t>::max());
    return integer(static_cast<double>(v), fits, static_cast<std::int32_t>(fits ? v : 0), std::to_string(v));
  }
  bool number_float(json::number_float_t v, const json::string_t& token) {
    // The token is the number as written, so messages show "1.50" rather than a reformatted value.
    Met met{Met::Kind::Number, "floating point `" + token + "`"};
    met.number = v;
    return scalar(met);
  }
  bool string(json::string_t& v) {
    Met met{Met::Kind::Text, "string " + debug_quote(v)};
    // Only a pointer is kept; scalar moves the string out when it is stored in a Text field.
    met.text = &v;
    return scalar(met);
  }
  bool binary(json::binary_t&) { return fail("invalid type: bytes, expected " + record_words()); }

  bool start_object(std::size_t) { return open("map", Shape::Object); }
  bool start_array(std::size_t) { return open("sequence", Shape::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }


  // Keys inside a skipped value are ignored. An unknown name leaves slot_ at kUnknown, so its
  // value is skipped; a repeated known name fails even if its first value was null.
  bool key(json::string_t& name) {
    after_number_ = false;
    if (skipping_ > 0) return true;
    slot_ = kUnknown;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].name != name) continue;
      if (seen_[i]) return fail("duplicate field `" + name + "`");
      seen_[i] = true;
      slot_ = i;
      break;
    }
    return true;
  }

  // Returning false ends the parse; unlike fail, the parser's own position is used as it stands.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    failure_ = parser_words(error.what());
    failure_at_ = position;
    return false;
  }

 private:
  enum class Shape { None, Object, Array };

  std::string record_words() const { return "struct " + std::string(record_name_); }

  // The number of values an array must give: up to the last required field.
  std::size_t required_prefix() const {
    std::size_t prefix = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].presence == Presence::Required) prefix = i + 1;
    }
    return prefix;
  }

  bool fail(std::string words) {
    failure_ = std::move(words);
    // The offset is the count of bytes the parser has taken, read through read's counter.
    failure_at_ = *read_;
    // The parser reads one character past a number to see where it ends;
    // the fault lies with the number itself.
    if (after_number_ && failure_at_ > 0 && failure_at_ <= text_.size() &&
        std::string_view("0123456789.eE+-").find(text_[failure_at_ - 1]) == std::string_view::npos) {
      // Example: in `{"n":1.5,` a refusal of 1.5 arrives after the ',' has been read, and stepping
      // back puts the offset on the ','. A number that ends the text has no extra byte read, and
      // its last byte is a digit, so nothing moves.
      --failure_at_;
    }
    return false;
  }

  // The field the next value of the record belongs to (kUnknown: skip it).
  bool next_slot(std::size_t& slot) {
    if (shape_ == Shape::Object) {
      slot = slot_;
      return true;
    }
    // With four fields, a fifth array value gives "invalid length 5, expected struct R with 4
    // elements". seen_ is set by position, so close treats array values as given.
    if (given_ == fields_.size()) {
      return fail("invalid length " + std::to_string(given_ + 1) + ", expected " + record_words() + " with " +
                  std::to_string(fields_.size()) + " elements");
    }
    seen_[given_] = true;
    slot = given_++;
    return true;
  }

  bool open(const char* words, Shape shape) {
    after_number_ = false;
    // Inside a skipped value a container only deepens the skip; for an unknown key's value it
    // starts a skip at depth 1.
    if (skipping_ > 0) {
      ++skipping_;
      return true;
    }
    if (shape_ == Shape::None) {
      shape_ = shape;
      return true;
    }
    std::size_t slot = kUnknown;
    if (!next_slot(slot)) return false;
    if (slot == kUnknown) {
      skipping_ = 1;
      return true;
    }
    return fail(std::string("invalid type: ") + words + ", expected " + type_name(fields_[slot].type));
  }

  bool close() {
    after_number_ = false;
    if (skipping_ > 0) {
      --skipping_;
      return true;
    }
    // The length check comes first: with fields Required a, Optional b, Required c the prefix is
    // 3, so "[1,2]" reports "invalid length 2" rather than a missing `c`.
    if (shape_ == Shape::Array && given_ < required_prefix()) {
      return fail("invalid length " + std::to_string(given_) + ", expected " + record_words() + " with " +
                  std::to_string(fields_.size()) + " elements");
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].presence == Presence::Required && !seen_[i]) {
        return fail("missing field `" + std::string(fields_[i].name) + "`");
      }
    }
    return true;
  }

  bool integer(double v, bool fits_i32, std::int32_t as_i32, const std::string& digits) {
    Met met{Met::Kind::Number, "integer `" + digits + "`"};
    met.number = v;
    met.integer = true;
    met.fits_i32 = fits_i32;
    met.as_i32 = as_i32;
    return scalar(met);
  }

  bool scalar(const Met& met) {
    // after_number_ is set before the skip test, so it always reflects the last value read.
    after_number_ = met.kind == Met::Kind::Number;
    if (skipping_ > 0) return true;
    if (shape_ == Shape::None) return fail("invalid type: " + met.words + ", expected " + record_words());
    std::size_t slot = kUnknown;
    if (!next_slot(slot)) return false;
    if (slot == kUnknown) return true;
    const Field& field = fields_[slot];
    // Null fits only Optional fields and leaves the value absent, though the field still counts as
    // seen.
    if (met.kind == Met::Kind::Null) {
      if (field.presence != Presence::Optional) return fail("invalid type: null, expected " + type_name(field.type));
      return true;
    }
    std::optional<Value>& stored = values_[slot];
    // An unsuitable kind breaks out to the shared type message. F64 accepts integers too; I32
    // refuses "1.0" as a type and "3000000000" as an invalid value.
    switch (field.type) {
      case FieldType::F64:
        if (met.kind != Met::Kind::Number) break;
        stored.emplace(std::in_place_type<double>, met.number);
        return true;
      case FieldType::I32:
        if (!met.integer) break;
        if (!met.fits_i32) return fail("invalid value: " + met.words + ", expected i32");
        stored.emplace(std::in_place_type<std::int32_t>, met.as_i32);
        return true;
      case FieldType::Text:
        if (met.kind != Met::Kind::Text) break;
        stored.emplace(std::in_place_type<std::string>, std::move(*met.text));
        return true;
      case FieldType::Boolean:
        if (met.kind != Met::Kind::Boolean) break;
        stored.emplace(std::in_place_type<bool>, met.boolean);
        return true;
    }
    return fail("invalid type: " + met.words + ", expected " + type_name(field.type));
  }


  std::string_view text_;
  std::string_view record_name_;
  std::span<const Field> fields_;
  // read's counter, advanced by TrackedChars as the parser reads.
  const std::size_t* read_;
  std::vector<std::optional<Value>> values_;
  // Fields given so far, by key or by position, nulls included.
  std::vector<bool> seen_;
  Shape shape_ = Shape::None;
  std::size_t slot_ = kUnknown;     // object form: field of the current key
  std::size_t given_ = 0;           // array form: values given so far
  std::size_t skipping_ = 0;        // depth inside a value that is skipped
  bool after_number_ = false;       // the last value read was a number
  // read reports "invalid JSON" when this is still empty after a failed parse.
  std::string failure_;
  std::size_t failure_at_ = 0;
};

std::string placed(std::string words, std::string_view text, std::size_t at) {
  if (at > text.size()) at = text.size();
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return std::move(words) + " at line " + std::to_string(line) + " column " + std::to_string(at - line_start);
}

}  // namespace

Result<std::vector<std::optional<Value>>, std::string> read(std::string_view text, std::string_view record_name,
                                                            std::span<const Field> fields) {
  std::size_t read_so_far = 0;
  RecordSax sax(text, record_name, fields, &read_so_far);
  const TrackedChars first(text.data(), text.data(), &read_so_far);
  const TrackedChars last(text.data() + text.size(), text.data(), nullptr);
  // Strict mode makes any text after the value a parse error, and the last argument leaves
  // comments refused.
  if (!json::sax_parse(first, last, &sax, json::input_format_t::json, true, false)) {
    return make_err(placed(sax.failure().empty() ? std::string("invalid JSON") : sax.failure(), text,
                           sax.failure_at()));
  }
  return std::move(sax.values());
}

std::string reader_words(const std::string& what) {
  const std::size_t tag_end = what.find("] ");
  // Text without the "[json.exception." head or without "] " comes back unchanged;
  // "[json.exception.x.1] words" becomes "words".
  if (what.rfind("[json.exception.", 0) != 0 || tag_end == std::string::npos) return what;
  return what.substr(tag_end + 2);
}

}  // namespace marvane::strict_record
