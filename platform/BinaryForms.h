// Binary form files: the "TPF0" stream of a form design, and the file the IDE writes
// around it (a 16-bit resource header: FF 0A 00, the resource name, the flags word and
// the size of the stream). The design is the same TDfmObject the text form reads into,
// so a form converts between the two forms through it.
//
//   stream  = "TPF0" object
//   object  = [F0|flags [child position]] class name, object name, properties 00, children 00
//   value   = one type byte (00 end, 01 list, 02..04 and 13 integers of 1, 2, 4 and 8 bytes,
//             05 extended, 06 short string, 07 identifier, 08 False, 09 True, 0A binary,
//             0B set, 0C long string, 0D nil, 0E collection, 0F single, 10 currency,
//             11 date, 12 wide string, 14 UTF-8 string, 15 Unicode string, 16 unsigned
//             8-byte integer) and its data, little-endian.
#pragma once

#include <string>
#include <string_view>

#include "Streaming.h"

namespace rtl {

// A malformed binary form: the message is "<source>(offset <n>): <what>", the offset
// counting bytes from the start of the file.
class EBinaryFormError : public EReadError {
public:
    EBinaryFormError(const std::string& source, size_t offset, const std::string& what);
    ~EBinaryFormError() override;
    size_t Offset() const { return offset_; }

private:
    size_t offset_;
};

// True when the bytes are a binary form: a bare stream or one behind a resource header.
bool IsBinaryForm(std::string_view bytes);

// Reads a binary form, with or without its resource header. Raises EBinaryFormError.
TDfmObject ParseBinaryForm(std::string_view bytes, const std::string& source);
// The "TPF0" stream of a design, values in their smallest binary kind (integers in the
// fewest bytes, strings of more than 255 bytes as long strings). Raises EWriteError
// for what the stream cannot hold (a name or identifier of more than 255 bytes, a
// number that is no number).
std::string WriteBinaryStream(const TDfmObject& design);
// The stream behind its resource header, named by the upper-case class name of the
// design, as the IDE writes a binary form file.
std::string WriteBinaryForm(const TDfmObject& design);

// Reads a form file of either form (binary when IsBinaryForm says so).
TDfmObject ParseFormFile(std::string_view bytes, const std::string& source);

// Extended floats, the 10 bytes of the stream, to and from the text spelling: the
// shortest decimal that reads back to the same 10 bytes (at least one digit after the
// point, an exponent as "E-5"). ExtendedToText raises EConvertError for infinities and
// NaNs, which text cannot spell; TextToExtended rounds the decimal to the nearest.
std::string ExtendedToText(const unsigned char bytes[10]);
bool TextToExtended(std::string_view text, unsigned char bytes[10]);

}  // namespace rtl
