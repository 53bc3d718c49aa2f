#pragma once
// The error family of the run-time library and the toolkit. Every error carries
// its kind (the class name a user sees in the "Application Error" box) and one
// fixed message text; where it was raised in a script is added on the way out.
#include <stdexcept>
#include <string>

namespace qvlc::platform {

class Exception : public std::runtime_error {
public:
    Exception(std::string kind, const std::string& message)
        : std::runtime_error(message), kind_(std::move(kind)) {}
    const std::string& Kind() const { return kind_; }
    std::string Message() const { return what(); }

    // The script statement that was being applied, when known.
    const std::string& SourceFile() const { return file_; }
    int SourceLine() const { return line_; }
    bool HasSource() const { return line_ > 0; }
    // "FILE:LINE" of the statement, or "" when none is known.
    std::string SourcePlace() const { return HasSource() ? file_ + ":" + std::to_string(line_) : std::string(); }
    void SetSource(std::string file, int line) { file_ = std::move(file); line_ = line; }

private:
    std::string kind_;
    std::string file_;
    int line_ = 0;
};

#define QVLC_ERROR_CLASS(Name, Base) \
    class Name : public Base { \
    public: \
        explicit Name(const std::string& message) : Base(#Name, message) {} \
    protected: \
        Name(std::string kind, const std::string& message) : Base(std::move(kind), message) {} \
    };

QVLC_ERROR_CLASS(EConvertError, Exception)          // text to number conversions
QVLC_ERROR_CLASS(EInOutError, Exception)            // reading script and text files
QVLC_ERROR_CLASS(EVariantError, Exception)          // Variant conversions
QVLC_ERROR_CLASS(EVariantTypeCastError, EVariantError)
QVLC_ERROR_CLASS(EVariantOverflowError, EVariantError)
QVLC_ERROR_CLASS(ERangeError, Exception)            // integer range checks
QVLC_ERROR_CLASS(EMathError, Exception)             // floating-point faults
QVLC_ERROR_CLASS(EInvalidOp, EMathError)
QVLC_ERROR_CLASS(EZeroDivide, EMathError)
QVLC_ERROR_CLASS(EOverflow, EMathError)
QVLC_ERROR_CLASS(EComponentError, Exception)        // component naming rule
QVLC_ERROR_CLASS(EInvalidOperation, Exception)      // toolkit operations on a control without window
QVLC_ERROR_CLASS(EFOpenError, Exception)            // opening a file stream
QVLC_ERROR_CLASS(EInvalidGraphic, Exception)        // image files
QVLC_ERROR_CLASS(ELoadError, Exception)             // the load pipeline refuses a script (cycles, runaway growth)
QVLC_ERROR_CLASS(ENestingError, Exception)          // references nested beyond the evaluator's depth limit

#undef QVLC_ERROR_CLASS

// Formats a message pattern with one "%s" (the only placeholder the system's texts use).
std::string FormatMessage(const std::string& pattern, const std::string& arg);
std::string FormatMessage(const std::string& pattern, const std::string& arg1, const std::string& arg2);

}  // namespace qvlc::platform
