// Field values of an open table: each dBase type read as text, integer or float, and
// written from them, as a dataset's fields convert.

#include "dbase/TableImpl.h"

#include <cmath>
#include <cstring>

#include "base/AnsiLiteral.h"
#include "base/Trim.h"
#include "dbase/DbfValues.h"
#include "winrules/Conversions.h"
#include "winrules/RegionalSettings.h"

namespace tto {

using namespace tables;

namespace {

// Returns an owned copy of text with IsSpace characters trimmed by Trimmed.
std::string TrimBlanks(std::string_view text) {
  return std::string(Trimmed(text, IsSpace));
}

// std::tm counts years from 1900 and months from 0. So year Y becomes Y - 1900, and month 3
// becomes tm_mon 2.
std::tm AsTm(const dbf::DateTimeParts& parts) {
  std::tm when{};
  when.tm_year = parts.year - 1900;
  when.tm_mon = parts.month - 1;
  when.tm_mday = parts.day;
  when.tm_hour = parts.hour;
  when.tm_min = parts.minute;
  when.tm_sec = parts.second;
  return when;
}

// Used only in error messages. Every type other than L, D, @ and C is called numeric, including N,
// F, I, + and O.
const char* TypeName(char type) {
  switch (type) {
    case 'L':
      return "lógico"_ansi;
    case 'D':
      return "fecha";
    case '@':
      return "fecha y hora";
    case 'C':
      return "texto";
    default:
      return "numérico"_ansi;
  }
}

}  // namespace

void Table::Impl::ThrowNotNumber(std::size_t field, const std::string& text) const {
  throw RunError("El campo " + layout.fields[field].name + " de la tabla " + Named(name, path) +
                 " contiene '" + text + "', que no es un número"_ansi);
}

// Names the row only in Browse with a current row, and one-based: current 0 gives ", fila 1".
// Otherwise it returns an empty string.
std::string Table::Impl::RowPlace() const {
  if (state != State::Browse || current == kNoRow) return {};
  return ", fila " + std::to_string(current + 1);
}

void Table::Impl::ThrowCannotRead(std::size_t field, const char* as) const {
  throw RunError("El campo " + layout.fields[field].name + " de la tabla " + Named(name, path) +
                 RowPlace() + ", de tipo " + TypeName(layout.fields[field].type) +
                 ", no se puede leer como " + as);
}

// Runs a text conversion such as StrToInt. Any RunError it throws is rethrown with the field,
// table and row appended, so the message says where the bad value was.
template <typename Convert>
auto Table::Impl::ConvertingField(std::size_t field, Convert&& convert) const {
  try {
    return convert();
  } catch (const RunError& error) {
    throw RunError(error.what() + std::string("\r\nEn el campo ") + layout.fields[field].name +
                   " de la tabla " + Named(name, path) + RowPlace() + ".");
  }
}

std::optional<double> Table::Impl::NumberOf(const std::uint8_t* row, std::size_t field) const {
  const auto bytes = FieldBytes(row, field);
  switch (layout.fields[field].type) {
    case 'N':
    case 'F': {
      const std::string text = dbf::NumericText(bytes);
      if (text.empty()) return std::nullopt;
      const std::optional<double> value = dbf::ParseNumericText(text);
      if (!value) ThrowNotNumber(field, text);
      return value;
    }
    case 'I':
    case '+': {
      const std::optional<std::int32_t> value = dbf::DecodeLong(bytes);
      if (!value) return std::nullopt;
      return static_cast<double>(*value);
    }
    case 'O':
      return dbf::DecodeDouble(bytes);
    default:
      return std::nullopt;
  }
}

// A blank N, F, O, I, + or L field gives an empty string. A D field that does not decode falls
// back to its raw bytes with the blanks trimmed.
std::string Table::Impl::TextOf(const std::uint8_t* row, std::size_t field) const {
  const auto bytes = FieldBytes(row, field);
  switch (layout.fields[field].type) {
    case 'N':
    case 'F':
    case 'O': {
      const std::optional<double> value = NumberOf(row, field);
      return value ? FloatToStr(*value) : std::string();
    }
    case 'I':
    case '+': {
      const std::optional<std::int32_t> value = dbf::DecodeLong(bytes);
      return value ? std::to_string(*value) : std::string();
    }
    case 'L': {
      const std::optional<bool> value = dbf::DecodeLogical(bytes[0]);
      return value ? (*value ? "True" : "False") : "";
    }
    case 'D': {
      const std::optional<double> date = dbf::DecodeDate(bytes);
      if (!date) return TrimBlanks(dbf::TextWithoutFill(bytes));
      return FormatDateTime(CurrentRegionalSettings().shortDateFormat,
                            AsTm(dbf::SplitDateTime(*date)));
    }
    case '@': {
      const std::optional<double> stamp = dbf::DecodeTimestamp(bytes);
      if (!stamp) return {};
      const dbf::DateTimeParts parts = dbf::SplitDateTime(*stamp);
      const RegionalSettings& settings = CurrentRegionalSettings();
      std::string text = FormatDateTime(settings.shortDateFormat, AsTm(parts));
      // A timestamp at exactly midnight prints as the date alone.
      if (parts.hour != 0 || parts.minute != 0 || parts.second != 0) {
        text += ' ' + FormatDateTime(settings.longTimeFormat, AsTm(parts));
      }
      return text;
    }
    default:
      return dbf::TextWithoutFill(bytes);
  }
}

// std::nearbyint follows the current rounding mode, which by default sends 2.5 to 2 and 3.5 to 4.
std::int32_t Table::Impl::RoundToInteger(std::size_t field, double value) const {
  // Delphi's Round: halves go to the even neighbour, as the default rounding mode does.
  const double rounded = std::nearbyint(value);
  // Written as a negated range test so that NaN also fails it and throws instead of being cast.
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max())) {
    throw RunError("El valor " + FloatToStr(value) + " del campo " + layout.fields[field].name +
                   " de la tabla " + Named(name, path) + " no cabe en un entero");
  }
  return static_cast<std::int32_t>(rounded);
}

// Blank numeric fields read as 0. L, D and @ fields are refused. Any other type is parsed from its
// trimmed text with StrToInt, and a parse error names the field.
std::int32_t Table::Impl::IntegerOf(const std::uint8_t* row, std::size_t field) const {
  const auto bytes = FieldBytes(row, field);
  const char type = layout.fields[field].type;
  if (dbf::ReadsAsNumber(type)) {
    const std::optional<double> value = NumberOf(row, field);
    return value ? RoundToInteger(field, *value) : 0;
  }
  switch (type) {
    case 'L':
    case 'D':
    case '@':
      ThrowCannotRead(field, "entero");
    default:
      return ConvertingField(field,
                             [&] { return StrToInt(TrimBlanks(dbf::TextWithoutFill(bytes))); });
  }
}

// D and @ fields give their decoded value, or 0.0 when blank. L is refused, and text types are
// parsed with StrToFloat.
double Table::Impl::FloatOf(const std::uint8_t* row, std::size_t field) const {
  const auto bytes = FieldBytes(row, field);
  const char type = layout.fields[field].type;
  if (dbf::ReadsAsNumber(type)) return NumberOf(row, field).value_or(0.0);
  switch (type) {
    case 'L':
      ThrowCannotRead(field, "número"_ansi);
    case 'D':
      return dbf::DecodeDate(bytes).value_or(0.0);
    case '@':
      return dbf::DecodeTimestamp(bytes).value_or(0.0);
    default:
      return ConvertingField(field,
                             [&] { return StrToFloat(TrimBlanks(dbf::TextWithoutFill(bytes))); });
  }
}

// Requires an Append or Edit in progress. Sets editTouched, so SettleRow will post the row.
// Returns the field's bytes inside editRow, at its layout offset and length.
std::span<std::uint8_t> Table::Impl::EditableField(std::size_t field) {
  if (state == State::Browse) {
    throw RunError("La tabla " + Named(name, path) +
                   " no está en modo de edición (falta Append o Edit)"_ansi);
  }
  editTouched = true;
  return {editRow.data() + layout.offsets[field], layout.fields[field].length};
}

void Table::Impl::ThrowCannotWrite(std::size_t field, const char* what) const {
  throw RunError("El campo " + layout.fields[field].name + " (tipo " + layout.fields[field].type +
                 ") de la tabla " + Named(name, path) + " no admite " + what);
}

void Table::Impl::PutBlank(std::size_t field) {
  auto out = EditableField(field);
  std::fill(out.begin(), out.end(), BlankByte(layout.fields[field].type));
}

// Text longer than the field is cut. Shorter text is padded with spaces, so "AB" in a 5-byte field
// becomes "AB   ".
void Table::Impl::PutText(std::size_t field, std::string_view text) {
  auto out = EditableField(field);
  const std::size_t n = std::min(text.size(), out.size());
  std::memcpy(out.data(), text.data(), n);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), std::uint8_t{' '});
}

void Table::Impl::PutNumber(std::size_t field, double value) {
  const dbf::FieldDescriptor& descriptor = layout.fields[field];
  auto out = EditableField(field);
  switch (descriptor.type) {
    case 'N':
    case 'F':
      if (!dbf::EncodeNumeric(value, descriptor.decimals, out)) {
        throw RunError("El valor " + FloatToStr(value) + " no cabe en el campo " + descriptor.name +
                       " (N(" + std::to_string(descriptor.length) + "," +
                       std::to_string(descriptor.decimals) + ")) de la tabla " + Named(name, path));
      }
      return;
    case 'I':
    case '+': {
      const std::int32_t integer = RoundToInteger(field, value);
      // The lowest long is stored as four zero bytes, which mean null.
      if (integer == std::numeric_limits<std::int32_t>::min()) {
        throw RunError("El valor " + std::to_string(integer) + " no cabe en el campo " +
                       descriptor.name + " (I) de la tabla " + Named(name, path));
      }
      dbf::EncodeLong(integer, out);
      return;
    }
    case 'O':
      if (!std::isfinite(value)) ThrowCannotWrite(field, "un valor no finito");
      dbf::EncodeDouble(value, out);
      return;
    default:
      ThrowCannotWrite(field, "números"_ansi);
  }
}

// C fields keep the text untouched. Other types trim it first, and blank text blanks the field.
// Numeric text goes through StrToFloat or StrToInt and then PutNumber. Types without a case here,
// D and @ among them, refuse.
void Table::Impl::SetText(std::size_t field, std::string_view text) {
  const char type = layout.fields[field].type;
  if (type == 'C') return PutText(field, text);
  const std::string trimmed = TrimBlanks(std::string(text));
  switch (type) {
    case 'N':
    case 'F':
    case 'O':
      if (trimmed.empty()) return PutBlank(field);
      return PutNumber(field, StrToFloat(trimmed));
    case 'I':
    case '+':
      if (trimmed.empty()) return PutBlank(field);
      return PutNumber(field, StrToInt(trimmed));
    case 'L': {
      if (trimmed.empty()) return PutBlank(field);
      // Only the first character of the trimmed text decides the logical value.
      const std::optional<bool> value = dbf::DecodeLogical(static_cast<std::uint8_t>(trimmed[0]));
      if (!value) {
        throw RunError("'" + std::string(text) + "' no es un valor lógico válido"_ansi);
      }
      EditableField(field)[0] = *value ? 'T' : 'F';
      return;
    }
    default:
      ThrowCannotWrite(field, "escritura");
  }
}

// A C field receives the one-letter text "T" or "F" rather than a logical byte.
void Table::Impl::SetBoolean(std::size_t field, bool value) {
  switch (layout.fields[field].type) {
    case 'L':
      EditableField(field)[0] = value ? 'T' : 'F';
      return;
    case 'C':
      return PutText(field, value ? "T" : "F");
    default:
      ThrowCannotWrite(field, "valores lógicos"_ansi);
  }
}

// C fields get the decimal text. Other types go through PutNumber, which converts the value to
// double; every int32 converts exactly.
void Table::Impl::SetInteger(std::size_t field, std::int32_t value) {
  if (layout.fields[field].type == 'C') return PutText(field, std::to_string(value));
  PutNumber(field, value);
}

void Table::Impl::SetFloat(std::size_t field, double value) {
  if (layout.fields[field].type == 'C') return PutText(field, FloatToStr(value));
  PutNumber(field, value);
}

}  // namespace tto
