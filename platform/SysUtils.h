// SysUtils: the exception family and the run-time checks of the class library.
#pragma once

#include <stdexcept>
#include <string>

#include "System.h"

namespace rtl {

// The base of every error the class library and the add-in raise. The message is an
// 8-bit string as the source wrote it (the framework's own messages are code page 936).
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A failed assertion: the message, the source unit and the line, as the IDE reports it:
// "<message> (<unit>, line <n>)".
class EAssertionFailed : public Exception {
public:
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
    static EListError IndexOutOfBounds(long index);
};

// "Invalid class typecast"
class EInvalidCast : public Exception {
public:
    EInvalidCast() : Exception("Invalid class typecast") {}
    using Exception::Exception;
};

// "Interface not supported"
class EIntfCastError : public Exception {
public:
    EIntfCastError() : Exception("Interface not supported") {}
    using Exception::Exception;
};

// "Resource %s not found"
class EResNotFound : public Exception {
public:
    using Exception::Exception;
    static EResNotFound Named(const std::string& name);
};

// Component naming and ownership errors.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

// Conversions of text to numbers and back ("'%s' is not a valid integer value").
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Streams, files and the settings registry.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class ERegistryException : public Exception {
public:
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

}  // namespace rtl
