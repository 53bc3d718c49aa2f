// The system libraries (date and time, Windows version, hardware, product texts)
// and the math library. Library and member names are prefix tests of their own
// length, tried in table order; the first that holds wins.
#include "libs/Libraries.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "core/Evaluate.h"
#include "core/LibraryInterface.h"
#include "core/NumberReader.h"
#include "core/Session.h"
#include "libs/Hardware.h"
#include "libs/WindowsVersion.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/SystemInfo.h"
#include "platform/Text.h"

namespace qvlc::libs {

namespace {

using core::Session;

// The members the dispatch tables below name; each reads the path below its library word.
void DateTimeMember(const std::string& name, Variant& result);
void WinVerMember(const std::string& name, Variant& result);
void HardwareMember(const std::string& path, Variant& result);
void ProductInfoMember(const std::string& name, Variant& result);
// The random members draw from the session's generator. Paths are read in place; the root
// function evaluates its arguments, which may nest references.
void MathConstant(Session& session, std::string_view name, Variant& result);
void TrigonometricFunction(std::string_view path, Variant& result);
void SquareOrPower(std::string_view argument, Variant& result);
void RootFunction(Session& session, std::string_view argument, Variant& result);
void LogarithmFunction(std::string_view argument, Variant& result);

constexpr const char* InvalidOpText = "Invalid floating point operation";
constexpr const char* ZeroDivideText = "Floating point division by zero";
constexpr const char* OverflowText = "Floating point overflow";
constexpr const char* NotAFloatText = "'%s' is not a valid floating point value";

using Member = void (*)(const std::string& rest, Variant& result);
using MemberNames = std::vector<std::string> (*)();

struct LibraryRow {
    const char* name;
    Member member;       // gets the path after the name and the one character that follows it
    MemberNames names;   // the member paths below the name, for editors
};

// The rest of a path after a name and the one character after it, not looked at. Paths and
// arguments are views into the reference's text: a nested reference copies none of it.
std::string_view RestAfter(std::string_view path, const char* name) {
    const size_t from = std::strlen(name) + 1;
    return from < path.size() ? path.substr(from) : std::string_view();
}

// The argument text of a function member: after the name and one character, up to
// but not including the member's last character («exp(2)», «exp[2]», «exp 2x» all give «2»).
std::string_view ArgumentText(std::string_view member, const char* name) {
    const size_t from = std::strlen(name) + 1;
    return from + 1 < member.size() ? member.substr(from, member.size() - 1 - from) : std::string_view();
}

// ---- Date and time, Windows version and product texts ----

bool IsMidnight(const std::tm& t) { return t.tm_hour == 0 && t.tm_min == 0 && t.tm_sec == 0; }

struct TextRow {
    const char* name;
    const char* text;
};
constexpr TextRow productTexts[] = {
    {"version", "1.2 preview release"},
    {"develinfo", "1.2.000.0180 03262008"},
    {"author", "the QVLC authors"},
    {"name", "Quorvel Compilator"},
    {"copyinfo", "Copyright (C) the QVLC authors"},
};

struct DateTimeRow {
    const char* name;
    std::string (*text)(const std::tm& now);
};
const DateTimeRow dateTimeRows[] = {
    {"now", [](const std::tm& now) {
         std::string text = platform::FormatShortDate(now);
         if (!IsMidnight(now)) text += " " + platform::FormatLongTime(now);
         return text;
     }},
    {"date", [](const std::tm& now) { return platform::FormatShortDate(now); }},
    {"time", [](const std::tm& now) { return platform::FormatLongTime(now); }},
};

struct WinVerRow {
    const char* name;
    Variant (*value)();
};
constexpr WinVerRow winVerRows[] = {
    {"name", [] { return Variant::FromString(WindowsVersionName()); }},
    {"code", [] { return Variant::FromInteger(WindowsVersionCode()); }},
    {"build", [] { return Variant::FromInteger(WindowsBuildNumber()); }},
    {"info", [] { return Variant::FromString(WindowsServicePack()); }},
    {"tostring", [] { return Variant::FromString(WindowsVersionText()); }},
};

template <class Row, size_t N> std::vector<std::string> RowNames(const Row (&rows)[N]) {
    std::vector<std::string> names;
    for (const Row& row : rows) names.emplace_back(row.name);
    return names;
}

std::vector<std::string> HardwarePaths();

constexpr LibraryRow systemLibraries[] = {
    {"datetime", DateTimeMember, [] { return RowNames(dateTimeRows); }},
    {"winver", WinVerMember, [] { return RowNames(winVerRows); }},
    {"hardware", HardwareMember, HardwarePaths},
    {"qvlc", ProductInfoMember, [] { return RowNames(productTexts); }},
};

constexpr LibraryRow hardwareParts[] = {
    {"memory", MemoryStatusMember, MemoryMemberNames},
    {"cpu", ProcessorInfoMember, ProcessorMemberNames},
};

// "NAME.MEMBER" for every row and every member path below it.
template <size_t N> std::vector<std::string> PathsBelow(const LibraryRow (&rows)[N]) {
    std::vector<std::string> paths;
    for (const LibraryRow& row : rows)
        for (const std::string& member : row.names()) paths.push_back(std::string(row.name) + "." + member);
    return paths;
}

std::vector<std::string> HardwarePaths() { return PathsBelow(hardwareParts); }

void DispatchPrefix(const LibraryRow* rows, size_t count, const std::string& path, Variant& result) {
    for (size_t i = 0; i < count; ++i) {
        if (!platform::StartsWith(path, rows[i].name)) continue;
        rows[i].member(std::string(RestAfter(path, rows[i].name)), result);
        return;
    }
}

// ---- Floating point with checks on operands and results ----

[[noreturn]] void RaiseInvalidOp() { throw platform::EInvalidOp(InvalidOpText); }
[[noreturn]] void RaiseZeroDivide() { throw platform::EZeroDivide(ZeroDivideText); }

// Stores an extended result as a double; a value beyond the double range overflows.
void StoreFloat(long double value, Variant& result) {
    if (std::isnan(value)) RaiseInvalidOp();
    const double stored = static_cast<double>(value);
    if (std::isinf(stored)) throw platform::EOverflow(OverflowText);
    result = Variant::FromDouble(stored);
}

long double Divide(long double dividend, long double divisor) {
    if (divisor == 0) {
        if (dividend == 0) RaiseInvalidOp();
        RaiseZeroDivide();
    }
    return dividend / divisor;
}

// Logarithms: a negative operand is invalid, zero divides by zero.
long double CheckLogOperand(long double x) {
    if (x < 0) RaiseInvalidOp();
    if (x == 0) RaiseZeroDivide();
    return x;
}
long double NaturalLog(long double x) { return std::log(CheckLogOperand(x)); }
long double Log10(long double x) { return std::log10(CheckLogOperand(x)); }
long double Log2(long double x) { return std::log2(CheckLogOperand(x)); }

long double SquareRoot(long double x) {
    if (x < 0) RaiseInvalidOp();
    return std::sqrt(x);
}

// Base to a whole power by repeated squaring; a negative power gives the reciprocal.
long double IntegralPower(long double base, long long exponent) {
    if (exponent < 0 && base == 0) RaiseZeroDivide();
    unsigned long long n = static_cast<unsigned long long>(exponent < 0 ? -exponent : exponent);
    long double power = 1;
    for (long double square = base; n != 0; n >>= 1) {
        if (n & 1) power *= square;
        if (n > 1) square *= square;
    }
    return exponent < 0 ? 1 / power : power;
}

// The root function reads each part as a value text (a reference or quoted number may stand there).
long double EvaluateNumberArgument(Session& session, std::string_view argument) {
    return TextToNumber(core::ToText(core::EvaluateValue(session, argument)));
}

// Splits an argument text at its first comma; false when there is none.
bool SplitAtComma(std::string_view argument, std::string_view& before, std::string_view& after) {
    const auto comma = argument.find(',');
    if (comma == std::string_view::npos) return false;
    before = argument.substr(0, comma);
    after = argument.substr(comma + 1);
    return true;
}

// ---- Random numbers ----

// A draw below n: the next seed times n, upper 32 bits (0 for n = 0).
int32_t DrawBelow(uint32_t& seed, int32_t bound) {
    seed = seed * 134775813u + 1u;
    const uint64_t product = static_cast<uint64_t>(seed) * static_cast<uint32_t>(bound);
    return static_cast<int32_t>(static_cast<uint32_t>(product >> 32));
}

void ReseedFromCounter(uint32_t& seed) {
    seed = static_cast<uint32_t>(platform::HighResolutionCounter());
}

// ---- Math members ----

// A name ending in "(" is a function; `shape` shows its arguments to editors.
struct ConstantRow {
    const char* name;
    void (*apply)(Session& session, std::string_view member, Variant& result);
    const char* shape = "";
};
constexpr ConstantRow constantRows[] = {
    {"random(", [](Session& s, std::string_view m, Variant& r) {
         const std::string bound = platform::Copy(m, 8, static_cast<long long>(m.size()) - 8);
         r = Variant::FromInteger(DrawBelow(s.randomSeed, core::TextToInteger(bound)));
     }, "(N)"},
    {"randomize", [](Session& s, std::string_view, Variant&) { ReseedFromCounter(s.randomSeed); }},
    {"random", [](Session& s, std::string_view, Variant& r) { r = Variant::FromInteger(DrawBelow(s.randomSeed, 1000)); }},
    {"infinity", [](Session&, std::string_view, Variant& r) { r = Variant::FromDouble(std::numeric_limits<double>::infinity()); }},
    {"!infinity", [](Session&, std::string_view, Variant& r) { r = Variant::FromDouble(-std::numeric_limits<double>::infinity()); }},
    {"neginf", [](Session&, std::string_view, Variant& r) { r = Variant::FromDouble(-std::numeric_limits<double>::infinity()); }},
    {"pi", [](Session&, std::string_view, Variant& r) { StoreFloat(std::numbers::pi_v<long double>, r); }},
    {"e", [](Session&, std::string_view, Variant& r) { StoreFloat(std::numbers::e_v<long double>, r); }},
};

long double HyperbolicSine(long double x) { return x == 0 ? 0 : (std::exp(x) - std::exp(-x)) / 2; }
long double HyperbolicCosine(long double x) { return x == 0 ? 1 : (std::exp(x) + std::exp(-x)) / 2; }
// The sine divided by the cosine, both in extended precision: where they overflow (|x| above
// about 11356) so does the tangent, instead of settling at ±1.
long double HyperbolicTangent(long double x) {
    if (x == 0) return 0;
    const long double sine = HyperbolicSine(x), cosine = HyperbolicCosine(x);
    if (std::isinf(sine) || std::isinf(cosine)) throw platform::EOverflow(OverflowText);
    return sine / cosine;
}

// Every trigonometric function takes one whole number of radians: "(X)".
struct TrigonometricRow {
    const char* name;
    long double (*apply)(long double x);
};
// Each hyperbolic name before the circular name it begins with, "cotgh" before "cotg".
constexpr TrigonometricRow trigonometricRows[] = {
    {"sinh", HyperbolicSine},
    {"cosh", HyperbolicCosine},
    {"tanh", HyperbolicTangent},
    {"cotgh", [](long double x) { return Divide(1, HyperbolicTangent(x)); }},
    {"sin", [](long double x) { return std::sin(x); }},
    {"cos", [](long double x) { return std::cos(x); }},
    {"tan", [](long double x) { return std::tan(x); }},
    {"cotg", [](long double x) { return Divide(1, std::tan(x)); }},
    {"arcsin", [](long double x) { return std::atan2(x, SquareRoot(1 - x * x)); }},
    {"arccos", [](long double x) { return std::atan2(SquareRoot(1 - x * x), x); }},
    {"arctan", [](long double x) { return std::atan(x); }},
    {"arccotg", [](long double x) { return x == 0 ? std::numbers::pi_v<long double> / 2 : std::atan(1 / x); }},
};

struct MathRow {
    const char* name;
    void (*apply)(Session& session, std::string_view path, const char* name, Variant& result);
    const char* shape;  // the arguments of a function as editors show them; "" for a group of members
};
constexpr MathRow mathRows[] = {
    {"const", [](Session& s, std::string_view p, const char* n, Variant& r) { MathConstant(s, RestAfter(p, n), r); }, ""},
    {"trigonometric", [](Session&, std::string_view p, const char* n, Variant& r) { TrigonometricFunction(RestAfter(p, n), r); }, ""},
    {"exp", [](Session&, std::string_view p, const char* n, Variant& r) { StoreFloat(std::exp(TextToNumber(ArgumentText(p, n))), r); }, "(X)"},
    {"ln", [](Session&, std::string_view p, const char* n, Variant& r) { StoreFloat(NaturalLog(TextToNumber(ArgumentText(p, n))), r); }, "(X)"},
    {"log", [](Session&, std::string_view p, const char* n, Variant& r) { LogarithmFunction(ArgumentText(p, n), r); }, "(X) or (BASE,X)"},
    {"sqrt", [](Session& s, std::string_view p, const char* n, Variant& r) { RootFunction(s, ArgumentText(p, n), r); }, "(X) or (X,DEGREE)"},
    {"sqr", [](Session&, std::string_view p, const char* n, Variant& r) { SquareOrPower(ArgumentText(p, n), r); }, "(X) or (BASE,POWER)"},
};

}  // namespace

// ---- System libraries ----

void EvaluateSystemLibrary(const std::string& path, Variant& result) {
    DispatchPrefix(systemLibraries, std::size(systemLibraries), platform::LowerCase(path), result);
}

namespace {

void DateTimeMember(const std::string& name, Variant& result) {
    const std::tm now = platform::LocalNow();
    for (const DateTimeRow& row : dateTimeRows) {
        if (name != row.name) continue;
        result = Variant::FromString(row.text(now));
        return;
    }
}

void WinVerMember(const std::string& name, Variant& result) {
    for (const WinVerRow& row : winVerRows) {
        if (name != row.name) continue;
        result = row.value();
        return;
    }
}

void HardwareMember(const std::string& path, Variant& result) {
    DispatchPrefix(hardwareParts, std::size(hardwareParts), path, result);
}

void ProductInfoMember(const std::string& name, Variant& result) {
    for (const TextRow& row : productTexts) {
        if (name != row.name) continue;
        result = Variant::FromString(row.text);
        return;
    }
}

}  // namespace

// ---- Math library ----

void EvaluateMathLibrary(Session& session, std::string_view path, Variant& result) {
    std::string store;
    const std::string_view lower = platform::LowerCaseView(path, store);
    for (const MathRow& row : mathRows) {
        if (!platform::StartsWith(lower, row.name)) continue;
        row.apply(session, lower, row.name, result);
        return;
    }
}

namespace {

void MathConstant(Session& session, std::string_view name, Variant& result) {
    for (const ConstantRow& row : constantRows) {
        if (!platform::StartsWith(name, row.name)) continue;
        row.apply(session, name, result);
        return;
    }
}

void TrigonometricFunction(std::string_view path, Variant& result) {
    for (const TrigonometricRow& row : trigonometricRows) {
        if (!platform::StartsWith(path, row.name)) continue;
        const long double x = core::TextToInteger(std::string(ArgumentText(path, row.name)));
        StoreFloat(row.apply(x), result);
        return;
    }
}

void SquareOrPower(std::string_view argument, Variant& result) {
    std::string_view before, after;
    if (!SplitAtComma(argument, before, after)) {
        const long double x = TextToNumber(argument);
        StoreFloat(x * x, result);
        return;
    }
    const long double base = TextToNumber(before);
    StoreFloat(RaiseToPower(base, TextToNumber(after)), result);
}

void RootFunction(Session& session, std::string_view argument, Variant& result) {
    std::string_view before, after;
    if (!SplitAtComma(argument, before, after)) {
        StoreFloat(SquareRoot(EvaluateNumberArgument(session, argument)), result);
        return;
    }
    // The degree is read first.
    const long double exponent = Divide(1, EvaluateNumberArgument(session, after));
    StoreFloat(RaiseToPower(EvaluateNumberArgument(session, before), exponent), result);
}

void LogarithmFunction(std::string_view argument, Variant& result) {
    std::string_view before, after;
    if (!SplitAtComma(argument, before, after)) {
        StoreFloat(Log10(TextToNumber(argument)), result);
        return;
    }
    const long double base = TextToNumber(before);
    const long double x = TextToNumber(after);
    const long double numerator = Log2(x);
    StoreFloat(Divide(numerator, Log2(base)), result);
}

}  // namespace

long double RaiseToPower(long double base, long double exponent) {
    if (exponent == 0) return 1;
    if (exponent == std::trunc(exponent) && std::fabs(exponent) <= 2147483647.0L)
        return IntegralPower(base, static_cast<long long>(exponent));
    if (base == 0) {
        // Zero to a negative power is a division by zero, whether the power is whole or not.
        if (exponent < 0) RaiseZeroDivide();
        return 0;
    }
    return std::exp2(exponent * Log2(base));
}

long double TextToNumber(std::string_view text) {
    // Read in the extended format: too small a value becomes zero, too large a one is no number.
    long double value = 0;
    if (core::ReadDecimalNumber(text, value) != core::NumberReading::Number)
        throw platform::EConvertError(platform::FormatMessage(NotAFloatText, std::string(text)));
    return value;
}

namespace {

// Every member path with its library head, from the editors' lists: a constant's function form
// ("const.random" taking "(N)") is left out, as its value twin ("const.random") names it.
std::vector<std::string> LibraryMemberPaths() {
    const std::vector<MemberPath> system = SystemMemberPaths();
    std::vector<std::string> paths;
    for (const char* head : {"system.", "libs."})
        for (const MemberPath& member : system) paths.push_back(head + member.path);
    for (const MemberPath& member : MathMemberPaths())
        if (!member.path.starts_with("const.") || member.shape.empty()) paths.push_back("math." + member.path);
    return paths;
}

// The libraries as evaluation reaches them.
class StandardLibrarySet final : public core::Libraries {
public:
    void EvaluateSystemLibrary(Session&, std::string_view path, Variant& result) const override {
        libs::EvaluateSystemLibrary(std::string(path), result);
    }
    void EvaluateMathLibrary(Session& session, std::string_view path, Variant& result) const override {
        libs::EvaluateMathLibrary(session, path, result);
    }
    const std::vector<std::string>& MemberPaths() const override {
        static const std::vector<std::string> paths = LibraryMemberPaths();
        return paths;
    }
};

}  // namespace

const core::Libraries& StandardLibraries() {
    static const StandardLibrarySet libraries;
    return libraries;
}

std::vector<MemberPath> SystemMemberPaths() {
    std::vector<MemberPath> paths;
    for (std::string& path : PathsBelow(systemLibraries)) paths.push_back({std::move(path), ""});
    return paths;
}

std::vector<MemberPath> MathMemberPaths() {
    std::vector<MemberPath> paths;
    for (const ConstantRow& row : constantRows) {
        std::string name = row.name;
        if (name.ends_with('(')) name.pop_back();
        paths.push_back({"const." + name, row.shape});
    }
    for (const TrigonometricRow& row : trigonometricRows)
        paths.push_back({std::string("trigonometric.") + row.name, "(X)"});
    for (const MathRow& row : mathRows)
        if (*row.shape) paths.push_back({row.name, row.shape});
    return paths;
}

}  // namespace qvlc::libs
