// SysUtils: the exception family and the run-time checks of the class library.
#pragma once

#include <array>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "System.h"

namespace rtl {

// The base of every error the class library and the add-in raise. The message is an
// 8-bit string as the source wrote it (the framework's own messages are code page 936).
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    ~Exception() override;
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A failed assertion: the message, the source unit and the line, as the IDE reports it:
// "<message> (<unit>, line <n>)".
class EAssertionFailed : public Exception {
public:
    ~EAssertionFailed() override;
    EAssertionFailed(std::string message, std::string unit, int line);
    const std::string& AssertMessage() const noexcept { return assertMessage_; }
    const std::string& Unit() const noexcept { return unit_; }
    int Line() const noexcept { return line_; }

private:
    std::string assertMessage_;
    std::string unit_;
    int line_;
};

// "List index out of bounds (%d)"
class EListError : public Exception {
public:
    using Exception::Exception;
    ~EListError() override;
    static EListError IndexOutOfBounds(long index);
};

// "Invalid class typecast"
class EInvalidCast : public Exception {
public:
    ~EInvalidCast() override;
    EInvalidCast() : Exception("Invalid class typecast") {}
    using Exception::Exception;
};

// "Interface not supported"
class EIntfCastError : public Exception {
public:
    ~EIntfCastError() override;
    EIntfCastError() : Exception("Interface not supported") {}
    using Exception::Exception;
};

// "Resource %s not found"
class EResNotFound : public Exception {
public:
    ~EResNotFound() override;
    using Exception::Exception;
    static EResNotFound Named(const std::string& name);
};

// Component naming and ownership errors.
class EComponentError : public Exception {
public:
    ~EComponentError() override;
    using Exception::Exception;
};

// Conversions of text to numbers and back ("'%s' is not a valid integer value").
class EConvertError : public Exception {
public:
    ~EConvertError() override;
    using Exception::Exception;
};

// Streams, files and the settings registry.
class EStreamError : public Exception {
public:
    ~EStreamError() override;
    using Exception::Exception;
};
class EReadError : public EStreamError {
public:
    ~EReadError() override;
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    ~EWriteError() override;
    using EStreamError::EStreamError;
};
// "Cannot open file %s" / "Cannot create file %s"
class EFOpenError : public EStreamError {
public:
    ~EFOpenError() override;
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
public:
    ~EFCreateError() override;
    using EStreamError::EStreamError;
};
class ERegistryException : public Exception {
public:
    ~ERegistryException() override;
    using Exception::Exception;
};

// Raises EAssertionFailed when `condition` is false. `unit` is the source file.
void Assert(bool condition, const std::string& message, const char* unit, int line);
#define FH_ASSERT(condition, message) ::rtl::Assert((condition), (message), __FILE__, __LINE__)

// The "as" cast of interfaces: raises EIntfCastError when the object lacks the interface.
template <class T>
IPtr<T> IntfCast(IInterface* obj) {
    IPtr<T> out;
    if (!Supports<T>(obj, out)) throw EIntfCastError();
    return out;
}

// ---- Format ---------------------------------------------------------------------------

// One argument of Format, as an open array of constants carries it: an integer (32 or
// 64 bits wide, which decides how %u and %x show a negative value), a floating-point
// value, a string, a character or a pointer. A truth value is not an argument.
class TVarRec {
public:
    enum TVarType { vtInteger, vtInt64, vtExtended, vtString, vtChar, vtPointer };

    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) TVarRec(T v)
    noexcept
        : VType(sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>) ? vtInteger : vtInt64),
          VInteger(static_cast<int64_t>(v)) {}
    TVarRec(bool) = delete;
    TVarRec(char c) noexcept : VType(vtChar), VChar(c) {}
    TVarRec(float v) noexcept : VType(vtExtended), VExtended(v) {}
    TVarRec(double v) noexcept : VType(vtExtended), VExtended(v) {}
    TVarRec(long double v) noexcept : VType(vtExtended), VExtended(v) {}
    TVarRec(std::string s) noexcept : VType(vtString), VString(std::move(s)) {}
    TVarRec(std::string_view s) : VType(vtString), VString(s) {}
    TVarRec(const char* s) : VType(vtString), VString(s ? s : "") {}
    TVarRec(char* s) : TVarRec(static_cast<const char*>(s)) {}
    template <class T>
    TVarRec(T* p) noexcept : VType(vtPointer), VPointer(reinterpret_cast<const void*>(p)) {}
    TVarRec(std::nullptr_t) noexcept : VType(vtPointer) {}

    TVarType VType;
    int64_t VInteger = 0;            // vtInteger, vtInt64
    long double VExtended = 0;       // vtExtended
    std::string VString;             // vtString
    char VChar = 0;                  // vtChar
    const void* VPointer = nullptr;  // vtPointer
};

// Formats the arguments by the format string, as the class library's Format does:
// "%" ["index:"] ["-"] [width] ["." precision] type, where type is one of d u x e f g n m
// p s (either letter case), "%%" stands for "%", and index, width and precision may be
// "*" (taken from the next argument). A bad format, a missing argument or an argument of
// the wrong kind raises EConvertError "Format '<format>' invalid or incompatible with
// argument".
std::string Format(std::string_view format, std::span<const TVarRec> args);
inline std::string Format(std::string_view format, std::initializer_list<TVarRec> args = {}) {
    return Format(format, std::span<const TVarRec>(args.begin(), args.size()));
}

// ---- numbers and text --------------------------------------------------------------------

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// The class library's float to text conversion with "." as the decimal separator and ","
// as the thousands separator; precision counts significant digits (at most 18), digits
// is the minimum exponent width (ffGeneral, ffExponent) or the decimals (the others).
std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits);
// The shortest general text with at most 15 significant digits: "0.1", "1E20", "-2.5".
std::string FloatToStr(long double value);
// The shortest text that StrToFloat reads back as the same double, laid out as FloatToStr
// lays out its digits ("0.1", "1E100", "0.6666666666666666"; "0" for either zero). The
// form files' and the property services' one text of a float.
std::string FloatToShortestStr(double value);
// Raises EConvertError "'<s>' is not a valid floating point value". Blanks around the
// number are allowed; "." is the decimal separator.
double StrToFloat(std::string_view s);
bool TryStrToFloat(std::string_view s, double& value);

std::string IntToStr(int64_t value);
std::string IntToHexBits(uint64_t value, int digits);
// Upper-case hex with at least `digits` digits; a negative value shows the bits of its
// own width (IntToHex(-1, 2) is "FFFFFFFF" for a 32-bit value).
template <std::integral T>
std::string IntToHex(T value, int digits) {
    using U = std::make_unsigned_t<T>;
    return IntToHexBits(static_cast<uint64_t>(static_cast<U>(value)), digits);
}
// Decimal, or hex after "$" or "0x", with an optional sign and leading blanks, within
// the 32-bit range (hex up to $FFFFFFFF, which wraps). Raises EConvertError
// "'<s>' is not a valid integer value".
int StrToInt(std::string_view s);
int StrToIntDef(std::string_view s, int defaultValue);
bool TryStrToInt(std::string_view s, int& value);

// Blanks are every character up to and including the space.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// Letter case of "a".."z" only; other bytes stay as they are.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
// Negative, zero or positive: CompareText ignores the case of "a".."z" (compares as
// upper case), CompareStr compares the bytes.
int CompareText(std::string_view a, std::string_view b);
int CompareStr(std::string_view a, std::string_view b);
// The 1-based position of the first `sub` in `s`, 0 when absent (or `sub` is empty).
int Pos(std::string_view sub, std::string_view s);

enum TReplaceFlags : unsigned { rfNone = 0, rfReplaceAll = 1, rfIgnoreCase = 2 };
constexpr TReplaceFlags operator|(TReplaceFlags a, TReplaceFlags b) {
    return static_cast<TReplaceFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// Replaces the first (or, with rfReplaceAll, every) occurrence of `oldPattern`.
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          TReplaceFlags flags);
// "it's" -> "'it''s'"
std::string QuotedStr(std::string_view s);
// Every line break (CR LF, a lone CR, a lone LF) becomes CR LF.
std::string AdjustLineBreaks(std::string_view s);

// ---- file names and files --------------------------------------------------------------
// File names may use "\" or "/" as the separator; a leading "X:" is a drive.

std::string ExtractFilePath(std::string_view name);  // with the trailing separator
std::string ExtractFileDir(std::string_view name);   // without it, unless it is a root
std::string ExtractFileName(std::string_view name);
std::string ExtractFileExt(std::string_view name);  // with the ".", or empty
std::string ChangeFileExt(std::string_view name, std::string_view extension);
// Adds the separator the name already uses ("/" when it has none) unless one ends it.
std::string IncludeTrailingPathDelimiter(std::string_view path);
// Drops one trailing separator; a root ("/", "X:\") stays as it is.
std::string ExcludeTrailingPathDelimiter(std::string_view path);
// The absolute name with "/" separators and "." and ".." resolved, relative to the
// current folder.
std::string ExpandFileName(std::string_view name);

bool FileExists(const std::string& name);  // a file, not a folder
bool DirectoryExists(const std::string& name);
// Creates the folder and every missing parent; false when it cannot.
bool ForceDirectories(const std::string& dir);
bool DeleteFile(const std::string& name);
// Renames a file; false when it cannot or when `newName` already exists.
bool RenameFile(const std::string& oldName, const std::string& newName);
// The last modification of a file, in seconds since 1970 (UTC), -1 when there is none.
int64_t FileAge(const std::string& name);
// The same at full precision.
std::optional<std::chrono::system_clock::time_point> FileModificationTime(const std::string& name);

// ---- saving files (platform/FileSave.cpp) ---------------------------------------------
// What identifies the version of a file that was read: whether there was a file, and the
// SHA-256 digest of its bytes. A file touched but not changed is the same version; a file
// changed in any byte is another one.
struct TFileVersion {
    bool Exists = false;
    std::array<unsigned char, 32> Digest{};
    friend bool operator==(const TFileVersion&, const TFileVersion&) = default;
};
TFileVersion FileVersionOf(std::string_view bytes);
inline constexpr TFileVersion NoFile{};

// A save refused because the file on disk is not the version the caller read.
class EFileChanged : public EWriteError {
public:
    explicit EFileChanged(std::string fileName);
    ~EFileChanged() override;
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

struct TFileWrite {
    std::string FileName;
    std::string_view Bytes;
    // The version the caller read: the save is refused (EFileChanged) when the file is
    // another one by the time it would be replaced. None: no such check.
    std::optional<TFileVersion> Expected;
};

// Replaces the files' contents as one whole: every file has its new bytes or none has.
// - A symbolic link stays a link: its target is written (a dangling link's target is made).
// - A replaced file keeps its mode, owner and group: the new bytes go to a temporary file
//   beside the target, flushed to disk and renamed over it; a file that a rename would
//   change in other ways (hard links, extended attributes such as access lists, an owner
//   the process cannot give) has its bytes replaced in place instead, from a flushed
//   journal copy, so that it stays the same file.
// - A file the process may not write is refused: one without any write permission bit
//   (read-only for everybody, root included, as the read-only attribute is) or one that
//   the system's access check refuses to the process.
// - Two or more files, or a file replaced in place, commit through a record flushed
//   beside the first file: a process killed before the record exists leaves every file
//   as it was; one killed after it leaves a save that RecoverInterruptedSaves (and the
//   first save in that folder of a later process) completes. A failure of the process's own (a full disk, a
//   file that cannot be replaced) puts back the files already replaced.
// - Nothing is left behind: temporary files are unnamed while written where the file
//   system allows; a named one that a killed process left is removed by the first save
//   or recovery in its folder of a later process. Concurrent saves of the same file by
//   processes of this library are serialised by a lock on the file, so an expected
//   version is checked against what the other save wrote.
// Raises EWriteError naming the file (as the caller named it) and saying why.
void WriteFilesAtomic(const std::vector<TFileWrite>& files);
void WriteFileAtomic(const std::string& name, std::string_view bytes,
                     const std::optional<TFileVersion>& expected = std::nullopt);
// Completes the saves that a killed process left committed in the folder of the file (and
// of its link target) and removes its stale temporary files, before the file is read.
// A folder is looked at once a process (a save looks at its folders the same way) unless
// `always` asks again. Raises EWriteError when a committed save cannot be completed.
void RecoverInterruptedSaves(const std::string& fileName, bool always = true);

}  // namespace rtl
