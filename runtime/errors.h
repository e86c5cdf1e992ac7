#pragma once
// Every failure in stegdrop is an exception carrying a type name and a
// message. The type name lets the error box (and the command-line tool) show
// "message [TypeName]" for any of them without a chain of catch clauses.

#include <exception>
#include <stdexcept>
#include <string>

namespace stegdrop {

class Error : public std::runtime_error {
public:
    Error(std::string typeName, const std::string& message)
        : std::runtime_error(message), mTypeName(std::move(typeName)) {}

    const std::string& typeName() const noexcept { return mTypeName; }
    std::string message() const { return what(); }

private:
    std::string mTypeName;
};

// A file could not be opened, read or written.
class IOError : public Error {
public:
    explicit IOError(const std::string& message) : Error("IOError", message) {}
};

// The operating system refused a query (a file's size, its attributes).
class OSError : public Error {
public:
    explicit OSError(const std::string& message) : Error("OSError", message) {}
};

// An argument or a piece of data is malformed (bad hexadecimal, empty key...).
class ValueError : public Error {
public:
    explicit ValueError(const std::string& message) : Error("ValueError", message) {}
};

// A position lies outside a buffer.
class IndexError : public Error {
public:
    explicit IndexError(const std::string& message) : Error("IndexError", message) {}
};

// Work was stopped on request: a progress listener threw it to end the work
// where it stood (the window is being closed). Deliberately no Error, so
// that no operation turns it into a result line: it passes to whoever asked.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// The type name of any exception: ours carry one; standard ones are named
// after their C++ class where we can tell it.
std::string errorTypeName(const std::exception& error);

// "message [TypeName]", the text of the error box.
std::string describeError(const std::exception& error);

}  // namespace stegdrop
