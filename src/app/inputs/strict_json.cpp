/*
 * Reads one flat JSON record through the library's SAX parser, with RecordReader receiving the
 * events. RecordReader fills one value slot per FieldSpec, checks each scalar against its spec and
 * stops the parse at the first fault. CountingIterator advances a byte counter that it shares with
 * RecordReader. On failure, RecordReader keeps that count, and read_struct turns it into a line
 * and column with place. Values under unknown keys are skipped by counting nesting depth, while a
 * container in a known field's slot is a type error.
 */
#include "app/inputs/strict_json.hpp"

#include <iterator>
#include <nlohmann/json.hpp>

#include "common/number_text.hpp"
#include "common/text.hpp"

namespace marvane::strict_json {

namespace {

using nlohmann::json;

// A character iterator that records how far the parser has read, so that
// an error found in a SAX callback can be placed in the text.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* p, const char* base, std::size_t* consumed)
      : p_(p), base_(base), consumed_(consumed) {}

  reference operator*() const { return *p_; }
  CountingIterator& operator++() {
    ++p_;
    // Only the begin iterator carries a counter; the end sentinel is built with nullptr. Copies
    // made by post-increment share the pointer, so every copy advances the same count.
    if (consumed_ != nullptr) *consumed_ = static_cast<std::size_t>(p_ - base_);
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  // Equality compares position only, so the counting iterator equals the end sentinel once it
  // reaches the end of the text.
  bool operator==(const CountingIterator& other) const { return p_ == other.p_; }
  bool operator!=(const CountingIterator& other) const { return p_ != other.p_; }

 private:
  const char* p_ = nullptr;
  const char* base_ = nullptr;
  std::size_t* consumed_ = nullptr;
};

// Line (from 1) and column (bytes read on that line) after `consumed` bytes.
void place(std::string_view text, std::size_t consumed, std::size_t& line, std::size_t& column) {
  if (consumed > text.size()) consumed = text.size();
  line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < consumed; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  column = consumed - line_start;
}

std::string float_text(double value) {
  std::string s = format_number(value);
  // A text such as "3" becomes "3.0". A text already holding '.', 'N', 'I' or 'i' is kept as it
  // is.
  if (s.find_first_of(".NIi") == std::string::npos) s += ".0";
  return s;
}

std::string expected_text(FieldType type) {
  switch (type) {
    case FieldType::Number:
      return "f64";
    case FieldType::Text:
      return "a string";
    case FieldType::Boolean:
      return "a boolean";
  }
  // Reached only for a value outside the enum's three cases.
  return "a value";
}

// Every callback returns false to stop the parse. values_ has one slot per field and stays nullopt
// until that field is read. mode_ is set by the first container, which is the record itself.
class RecordReader : public nlohmann::json_sax<json> {
 public:
  RecordReader(std::string_view text, std::string_view struct_name,
               std::span<const FieldSpec> fields, std::size_t required_count,
               const std::size_t* consumed)
      : text_(text),
        struct_name_(struct_name),
        fields_(fields),
        required_count_(required_count),
        consumed_(consumed),
        values_(fields.size()) {}

  std::vector<std::optional<FieldValue>>& values() { return values_; }
  const std::optional<std::string>& failure() const { return failure_; }
  std::size_t failure_at() const { return failure_at_; }
  const std::optional<std::string>& syntax_failure() const { return syntax_failure_; }

  bool null() override {
    after_number_ = false;
    return scalar(Found{"null"}, FieldValue{std::monostate{}});
  }
  bool boolean(bool val) override {
    after_number_ = false;
    return scalar(Found{std::string("boolean `") + (val ? "true" : "false") + "`"}, FieldValue{val});
  }
  bool number_integer(number_integer_t val) override {
    after_number_ = true;
    return scalar(Found{"integer `" + std::to_string(val) + "`"},
                  FieldValue{static_cast<double>(val)});
  }
  bool number_unsigned(number_unsigned_t val) override {
    after_number_ = true;
    return scalar(Found{"integer `" + std::to_string(val) + "`"},
                  FieldValue{static_cast<double>(val)});
  }
  bool number_float(number_float_t val, const string_t&) override {
    after_number_ = true;
    return scalar(Found{"floating point `" + float_text(val) + "`"}, FieldValue{val});
  }
  bool string(string_t& val) override {
    after_number_ = false;
    Found found{"string " + debug_quote(val)};
    return scalar(std::move(found), FieldValue{std::move(val)});
  }
  // Any bytes value fails as a type error that names the whole record.
  bool binary(binary_t&) override { return fail("invalid type: bytes, expected " + wanted()); }

  bool start_object(std::size_t) override {
    after_number_ = false;
    return open("map", Mode::Object);
  }
  bool start_array(std::size_t) override {
    after_number_ = false;
    return open("sequence", Mode::Array);
  }

  bool key(string_t& val) override {
    after_number_ = false;
    // Keys inside a skipped value are ignored. Otherwise current_ becomes the matching field's
    // index, or kSkip, so the next value lands in that slot or is dropped.
    if (skip_depth_ > 0) return true;
    current_ = kSkip;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].name == val) {
        // A repeat fails even when the first value was null, since seen_ marks the key and not the
        // value.
        if (seen_[i]) return fail("duplicate field `" + val + "`");
        seen_[i] = true;
        current_ = i;
        break;
      }
    }
    return true;
  }

  bool end_object() override {
    after_number_ = false;
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    // Skipped objects return early, so only the record's own closing brace checks the first
    // required_count_ fields.
    for (std::size_t i = 0; i < required_count_ && i < fields_.size(); ++i) {
      if (!seen_[i]) return fail("missing field `" + std::string(fields_[i].name) + "`");
    }
    return true;
  }

  bool end_array() override {
    after_number_ = false;
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    // Example: with 3 fields of which 2 are required, [1] fails with "invalid length 1, expected
    // struct X with 3 elements".
    if (array_count_ < required_count_) {
      return fail("invalid length " + std::to_string(array_count_) + ", expected " + wanted() +
                  " with " + std::to_string(fields_.size()) + " elements");
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // The library's text reads "[json.exception...] parse error at line L,
    // column C: <what went wrong>"; the position is added back by the caller.
    std::string what = ex.what();
    const std::size_t head = what.find("parse error");
    if (head != std::string::npos) {
      const std::size_t colon = what.find(": ", head);
      if (colon != std::string::npos) what = what.substr(colon + 2);
    }
    // This is kept apart from failure_, so a callback's own message takes precedence in
    // read_struct.
    syntax_failure_ = what;
    failure_at_ = position;
    return false;
  }

 private:
  enum class Mode { None, Object, Array };
  static constexpr std::size_t kSkip = static_cast<std::size_t>(-1);

  struct Found {
    std::string text;
  };

  std::string wanted() const { return "struct " + std::string(struct_name_); }

  bool fail(std::string message) {
    failure_ = std::move(message);
    // This needs the counter pointer given at construction to be non-null; read_struct always
    // passes one.
    failure_at_ = *consumed_;
    // The parser reads one character past a number before it reports it;
    // the error belongs to the number's last digit.
    if (after_number_ && failure_at_ > 0 && failure_at_ <= text_.size()) {
      const char last = text_[failure_at_ - 1];
      const bool part_of_number = (last >= '0' && last <= '9') || last == '.' || last == 'e' ||
                                  last == 'E' || last == '+' || last == '-';
      // If the last counted byte is not part of a number, as with the ']' after the 4 in
      // [1,2,3,4], the position moves back one to end at the number.
      if (!part_of_number) --failure_at_;
    }
    return false;
  }

  // The field the next value at the record's own level belongs to, or kSkip.
  // Fails when an array holds more values than the record has fields.
  bool next_slot(std::size_t& slot) {
    if (mode_ == Mode::Object) {
      slot = current_;
      return true;
    }
    // In array form every element counts, containers included. With 3 fields, a 4th element fails
    // at once rather than at the closing bracket.
    ++array_count_;
    if (array_count_ > fields_.size()) {
      return fail("invalid length " + std::to_string(array_count_) + ", expected " + wanted() +
                  " with " + std::to_string(fields_.size()) + " elements");
    }
    slot = array_count_ - 1;
    return true;
  }

  bool open(const char* what, Mode mode) {
    if (skip_depth_ > 0) {
      ++skip_depth_;
      return true;
    }
    if (mode_ == Mode::None) {
      mode_ = mode;
      // seen_ is sized here, when the record opens, which is the point key and end_object start
      // relying on it.
      seen_.assign(fields_.size(), false);
      return true;
    }
    std::size_t slot = kSkip;
    if (!next_slot(slot)) return false;
    if (slot == kSkip) {
      // A container under an unknown key starts a skip. Nested opens and closes move the depth
      // until the container's own close brings it back to 0.
      skip_depth_ = 1;
      return true;
    }
    return fail(std::string("invalid type: ") + what + ", expected " +
                expected_text(fields_[slot].type));
  }

  bool scalar(Found found, FieldValue value) {
    if (skip_depth_ > 0) return true;
    // A bare scalar in place of the record is refused.
    if (mode_ == Mode::None) return fail("invalid type: " + found.text + ", expected " + wanted());
    std::size_t slot = kSkip;
    if (!next_slot(slot)) return false;
    if (slot == kSkip) return true;
    const FieldSpec& field = fields_[slot];
    if (std::holds_alternative<std::monostate>(value)) {
      // A null in a nullable field is stored as std::monostate, which tells it apart from a field
      // never given.
      if (!field.nullable) return fail("invalid type: null, expected " + expected_text(field.type));
      values_[slot] = std::move(value);
      return true;
    }
    // Integers arrive as double, so any JSON number fits a Number field. Strings and booleans
    // never convert.
    const bool fits = (field.type == FieldType::Number && std::holds_alternative<double>(value)) ||
                      (field.type == FieldType::Text && std::holds_alternative<std::string>(value)) ||
                      (field.type == FieldType::Boolean && std::holds_alternative<bool>(value));
    if (!fits) return fail("invalid type: " + found.text + ", expected " + expected_text(field.type));
    values_[slot] = std::move(value);
    return true;
  }

  std::string_view text_;
  std::string_view struct_name_;
  bool after_number_ = false;
  std::span<const FieldSpec> fields_;
  std::size_t required_count_;
  const std::size_t* consumed_;
  std::vector<std::optional<FieldValue>> values_;
  std::vector<bool> seen_;
  Mode mode_ = Mode::None;
  std::size_t current_ = kSkip;
  std::size_t array_count_ = 0;
  std::size_t skip_depth_ = 0;
  std::optional<std::string> failure_;
  std::optional<std::string> syntax_failure_;
  std::size_t failure_at_ = 0;
};

}  // namespace

std::string ReadError::display() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

Result<std::vector<std::optional<FieldValue>>, ReadError> read_struct(
    std::string_view text, std::string_view struct_name, std::span<const FieldSpec> fields,
    std::size_t required_count) {
  std::size_t consumed = 0;
  RecordReader reader(text, struct_name, fields, required_count, &consumed);
  const CountingIterator first(text.data(), text.data(), &consumed);
  const CountingIterator last(text.data() + text.size(), text.data(), nullptr);
  // The two flags are strict and ignore_comments. Strict mode makes trailing text after the record
  // an error, and comments are not accepted.
  const bool ok = json::sax_parse(first, last, &reader, json::input_format_t::json, true, false);
  if (!ok) {
    ReadError error;
    // The precedence is a callback's message, then the parser's syntax message, then a generic
    // text.
    error.message = reader.failure() ? *reader.failure()
                    : reader.syntax_failure() ? *reader.syntax_failure()
                                              : std::string("invalid JSON");
    place(text, reader.failure_at(), error.line, error.column);
    return make_err(std::move(error));
  }
  return std::move(reader.values());
}

}  // namespace marvane::strict_json
