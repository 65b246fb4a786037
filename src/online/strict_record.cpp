/*
 * Reads one JSON record into a fixed list of typed fields, given either as an object keyed by
 * field name or as an array holding the fields in order. `read` runs nlohmann's SAX parser in
 * strict mode over TrackedChars, which counts the bytes handed out. RecordSax takes each parser
 * event, stores matching values by field index and stops the parse at the first refusal. `placed`
 * then turns the refusal's words and byte count into a line and a column. Unknown keys are skipped
 * along with everything nested under them, while a container at a known field is refused.
 */
#include "online/strict_record.hpp"

#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/text.hpp"

namespace marvane::strict_record {

namespace {

using nlohmann::json;

// Slot of a value that belongs to no field; such a value is skipped.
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
  // The end iterator is built with a null counter, and equality compares only the position, so it
  // still matches the counting iterator.
  TrackedChars(const char* at, const char* start, std::size_t* read) : at_(at), start_(start), read_(read) {}

  reference operator*() const { return *at_; }
  // The parser reads a character and then steps past it, so the count is the offset just after the
  // last character read.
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
  bool operator==(const TrackedChars& other) const { return at_ == other.at_; }
  bool operator!=(const TrackedChars& other) const { return at_ != other.at_; }

 private:
  const char* at_ = nullptr;
  const char* start_ = nullptr;
  std::size_t* read_ = nullptr;
};

// Type words used in mismatch messages; the final return covers a value outside the enumeration.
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
  std::string words = what;
  // Drops the exception tag and then the "parse error …: " lead-in with the parser's own position,
  // since `placed` adds a position of its own.
  const std::size_t tag_end = words.find("] ");
  if (tag_end != std::string::npos) words.erase(0, tag_end + 2);
  if (words.rfind("parse error", 0) == 0) {
    const std::size_t colon = words.find(": ");
    if (colon != std::string::npos) words.erase(0, colon + 2);
  }
  // Cuts the quoted echo but keeps a later "; expected …" hint, so the expectation survives while
  // the echoed bytes do not.
  const std::size_t echo = words.find("; last read: '");
  if (echo != std::string::npos) {
    const std::size_t expected = words.rfind("; expected ");
    words = words.substr(0, echo) + (expected != std::string::npos && expected > echo ? words.substr(expected) : "");
  }
  if (words.find("expected end of input") != std::string::npos) return "trailing characters";
  return words;
}

// What the parser met, in the words of a type mismatch message.
struct Met {
  std::string words;
  std::optional<Value> value;  // none for null
  bool number = false;
  bool integer = false;        // written without fraction or exponent
  // Only `integer` fills these two; as_i32 is 0 when the value does not fit.
  bool fits_i32 = false;
  std::int32_t as_i32 = 0;
};

// The first container fixes the form, and its values go to fields by key or by position. Each
// refusal records its words and a byte offset, then returns false, which ends the parse.
class RecordSax {
 public:
  RecordSax(std::string_view text, std::string_view record_name, std::span<const Field> fields,
            const std::size_t* read)
      : text_(text),
        record_name_(record_name), fields_(fields), read_(read), values_(fields.size()), seen_(fields.size(), false) {}

  std::vector<std::optional<Value>>& values() { return values_; }
  const std::string& failure() const { return failure_; }
  std::size_t failure_at() const { return failure_at_; }

  bool null() { return scalar(Met{"null", std::nullopt}); }
  bool boolean(bool v) { return scalar(Met{std::string("boolean `") + (v ? "true" : "false") + "`", Value{v}}); }
  bool number_integer(json::number_integer_t v) {
    const bool fits = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
    // An F64 field takes the double; an I32 field takes as_i32, and a value that does not fit is
    // refused before as_i32 is used.
    return integer(static_cast<double>(v), fits, static_cast<std::int32_t>(fits ? v : 0), std::to_string(v));
  }
  bool number_unsigned(json::number_unsigned_t v) {
    // An unsigned value is never negative, so only the upper bound needs checking.
    const bool fits = v <= static_cast<json::number_unsigned_t>(std::numeric_limits<std::int32_t>::max());
    return integer(static_cast<double>(v), fits, static_cast<std::int32_t>(fits ? v : 0), std::to_string(v));
  }
  bool number_float(json::number_float_t v, const json::string_t& token) {
    // Marked as a number but not as an integer, so an I32 field refuses `1.0` or `1e2` as a type
    // mismatch.
    return scalar(Met{"floating point `" + token + "`", Value{static_cast<double>(v)}, true});
  }
  bool string(json::string_t& v) {
    // The words are built before `v` is moved into the value.
    std::string words = "string " + debug_quote(v);
    return scalar(Met{std::move(words), Value{std::move(v)}});
  }
  bool binary(json::binary_t&) { return fail("invalid type: bytes, expected " + record_words()); }

  bool start_object(std::size_t) { return open("map", Shape::Object); }
  bool start_array(std::size_t) { return open("sequence", Shape::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }


  // Keys inside a skipped value are ignored. A key naming no field leaves slot_ at kUnknown, so
  // its value is skipped. Duplicates are refused only for known fields.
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

  // Uses the parser's own position rather than the tracked count.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    failure_ = parser_words(error.what());
    failure_at_ = position;
    return false;
  }

 private:
  enum class Shape { None, Object, Array };

  std::string record_words() const { return "struct " + std::string(record_name_); }

  bool fail(std::string words) {
    failure_ = std::move(words);
    failure_at_ = *read_;
    // The parser reads one character past a number to see where it ends;
    // the fault lies with the number itself.
    if (after_number_ && failure_at_ > 0 && failure_at_ <= text_.size() &&
        std::string_view("0123456789.eE+-").find(text_[failure_at_ - 1]) == std::string_view::npos) {
      // For `{"n":3000000000}` into an I32 field, the parser has already read the closing brace,
      // so the count is 16; it drops to 15, just after the last digit.
      --failure_at_;
    }
    return false;
  }

  // The field the next value of the record belongs to (kUnknown: skip it).
  bool next_slot(std::size_t& slot) {
    // In object form the key has already chosen the field, kUnknown included. In array form the
    // n-th value fills the n-th field. With two fields, a third element gives "invalid length 3,
    // expected struct R with 2 elements".
    if (shape_ == Shape::Object) {
      slot = slot_;
      return true;
    }
    if (given_ == fields_.size()) {
      return fail("invalid length " + std::to_string(given_ + 1) + ", expected " + record_words() + " with " +
                  std::to_string(fields_.size()) + " elements");
    }
    seen_[given_] = true;
    slot = given_++;
    return true;
  }

  // The outermost container sets the form. A later container at a known field is a type mismatch,
  // and one under an unknown key starts skipping at depth 1.
  bool open(const char* words, Shape shape) {
    after_number_ = false;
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
    // Outside skipping, only the outermost container reaches here, because a nested one at a known
    // field fails when it opens. The length check and the required-field check therefore run once,
    // at the end.
    if (shape_ == Shape::Array && given_ < fields_.size()) {
      return fail("invalid length " + std::to_string(given_) + ", expected " + record_words() + " with " +
                  std::to_string(fields_.size()) + " elements");
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].required && !seen_[i]) return fail("missing field `" + std::string(fields_[i].name) + "`");
    }
    return true;
  }

  bool integer(double v, bool fits_i32, std::int32_t as_i32, const std::string& digits) {
    return scalar(Met{"integer `" + digits + "`", Value{v}, true, true, fits_i32, as_i32});
  }

  // A top-level scalar is refused. A null leaves an optional field empty but is refused for a
  // required one. Integers reach an F64 field as doubles, because `integer` stores a double.
  bool scalar(Met met) {
    after_number_ = met.number;
    if (skipping_ > 0) return true;
    if (shape_ == Shape::None) return fail("invalid type: " + met.words + ", expected " + record_words());
    std::size_t slot = kUnknown;
    if (!next_slot(slot)) return false;
    if (slot == kUnknown) return true;
    const Field& field = fields_[slot];
    if (!met.value) {
      if (field.required) return fail("invalid type: null, expected " + type_name(field.type));
      return true;
    }
    Value& value = *met.value;
    switch (field.type) {
      case FieldType::F64:
        if (!std::holds_alternative<double>(value)) break;
        values_[slot] = std::move(value);
        return true;
      case FieldType::I32:
        if (!met.integer) break;
        // A whole number out of range counts as an invalid value, not an invalid type: "invalid
        // value: integer `3000000000`, expected i32".
        if (!met.fits_i32) return fail("invalid value: " + met.words + ", expected i32");
        values_[slot] = Value{met.as_i32};
        return true;
      case FieldType::Text:
        if (!std::holds_alternative<std::string>(value)) break;
        values_[slot] = std::move(value);
        return true;
      case FieldType::Boolean:
        if (!std::holds_alternative<bool>(value)) break;
        values_[slot] = std::move(value);
        return true;
    }
    return fail("invalid type: " + met.words + ", expected " + type_name(field.type));
  }

  std::string_view text_;
  std::string_view record_name_;
  std::span<const Field> fields_;
  // Points to the TrackedChars counter, which is read whenever a refusal is recorded.
  const std::size_t* read_;
  std::vector<std::optional<Value>> values_;
  std::vector<bool> seen_;
  Shape shape_ = Shape::None;
  std::size_t slot_ = kUnknown;     // object form: field of the current key
  std::size_t given_ = 0;           // array form: values given so far
  std::size_t skipping_ = 0;        // depth inside a value that is skipped
  bool after_number_ = false;       // the last value read was a number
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
  // In strict mode anything after the first value is refused, and comments remain disallowed.
  if (!json::sax_parse(first, last, &sax, json::input_format_t::json, true, false)) {
    return make_err(placed(sax.failure(), text, sax.failure_at()));
  }
  // Fields never given stay empty; required ones were already checked when the outermost container
  // closed.
  return std::move(sax.values());
}

}  // namespace marvane::strict_record
