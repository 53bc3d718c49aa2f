// Memory and processor facts, queried afresh on every call.
#include "libs/Hardware.h"

#include <cmath>

#include "platform/SystemInfo.h"

namespace qvlc::libs {

using qvlc::core::Variant;

namespace {

// Percent rows are written as the bare decimal value; Megabytes rows go through MegabytesText.
enum class MemoryForm { Megabytes, Percent };

struct MemoryRow {
    const char* name;
    uint64_t (*field)(const platform::MemoryStatus&);
    MemoryForm form;
};
// Names are matched whole, not as prefixes; the first equal row wins, and this order is also the
// one MemoryMemberNames lists.
constexpr MemoryRow memoryRows[] = {
    {"phystotal", [](const platform::MemoryStatus& m) { return m.totalPhys; }, MemoryForm::Megabytes},
    {"physnow", [](const platform::MemoryStatus& m) { return m.availPhys; }, MemoryForm::Megabytes},
    {"virtotal", [](const platform::MemoryStatus& m) { return m.totalVirtual; }, MemoryForm::Megabytes},
    {"virnow", [](const platform::MemoryStatus& m) { return m.availVirtual; }, MemoryForm::Megabytes},
    {"pftotal", [](const platform::MemoryStatus& m) { return m.totalPageFile; }, MemoryForm::Megabytes},
    {"pfnow", [](const platform::MemoryStatus& m) { return m.availPageFile; }, MemoryForm::Megabytes},
    {"memload", [](const platform::MemoryStatus& m) -> uint64_t { return m.memoryLoad; }, MemoryForm::Percent},
    // The record's own length (32 bytes), so always "0 MB".
    {"memlen", [](const platform::MemoryStatus& m) -> uint64_t { return m.length; }, MemoryForm::Megabytes},
};

// Word rows are cut to their low 16 bits before FromWord, so 0x12345 would read 0x2345; LongWord
// rows keep all 32 bits.
enum class Width { Word, LongWord };

struct ProcessorRow {
    const char* name;
    uint32_t (*field)(const platform::SystemInfo&);
    Width width;
};
// The first row equal to the name wins; values come from the QuerySystemInfo call made for that
// lookup.
constexpr ProcessorRow processorRows[] = {
    {"count", [](const platform::SystemInfo& s) -> uint32_t { return s.numberOfProcessors; }, Width::LongWord},
    {"type", [](const platform::SystemInfo& s) -> uint32_t { return s.processorType; }, Width::LongWord},
    {"oemid", [](const platform::SystemInfo& s) -> uint32_t { return s.OemId(); }, Width::LongWord},
    {"reserved", [](const platform::SystemInfo& s) -> uint32_t { return s.reserved; }, Width::Word},
    {"pagesize", [](const platform::SystemInfo& s) -> uint32_t { return s.pageSize; }, Width::LongWord},
    {"mask", [](const platform::SystemInfo& s) -> uint32_t { return s.activeProcessorMask; }, Width::LongWord},
    {"revision", [](const platform::SystemInfo& s) -> uint32_t { return s.processorRevision; }, Width::Word},
    {"level", [](const platform::SystemInfo& s) -> uint32_t { return s.processorLevel; }, Width::Word},
    {"arch", [](const platform::SystemInfo& s) -> uint32_t { return s.processorArchitecture; }, Width::Word},
};

// Bytes to whole mebibytes, a quotient exactly halfway going to the even neighbour.
std::string MegabytesText(uint64_t bytes) {
    // Rounded in the current rounding mode: 3,670,016 bytes is 3.5 MiB and gives "4 MB", 2,621,440
    // bytes is 2.5 MiB and gives "2 MB"; byte counts above 2^53 are already rounded when converted
    // to double.
    const double mebibytes = static_cast<double>(bytes) / 1024.0 / 1024.0;
    return std::to_string(static_cast<long long>(std::nearbyint(mebibytes))) + " MB";
}

}  // namespace

void MemoryStatusMember(const std::string& name, Variant& result) {
    for (const MemoryRow& row : memoryRows) {
        if (name != row.name) continue;
        // The status is queried only once a name matches, so an unknown name neither queries nor
        // touches result.
        const platform::MemoryStatus status = platform::QueryMemoryStatus();
        const uint64_t value = row.field(status);
        result = Variant::FromString(row.form == MemoryForm::Percent ? std::to_string(value) : MegabytesText(value));
        return;
    }
}

void ProcessorInfoMember(const std::string& name, Variant& result) {
    // Unlike the memory lookup, the system info is queried before the name is checked, so even an
    // unknown name queries it; result is then left as it was.
    const platform::SystemInfo info = platform::QuerySystemInfo();
    for (const ProcessorRow& row : processorRows) {
        if (name != row.name) continue;
        const uint32_t value = row.field(info);
        result = row.width == Width::Word ? Variant::FromWord(static_cast<uint16_t>(value)) : Variant::FromLongWord(value);
        return;
    }
}

// Table order, one name per row, for editor completion; these are exactly the names
// MemoryStatusMember accepts.
std::vector<std::string> MemoryMemberNames() {
    std::vector<std::string> names;
    for (const MemoryRow& row : memoryRows) names.emplace_back(row.name);
    return names;
}

// The same for the processor table and ProcessorInfoMember.
std::vector<std::string> ProcessorMemberNames() {
    std::vector<std::string> names;
    for (const ProcessorRow& row : processorRows) names.emplace_back(row.name);
    return names;
}

}  // namespace qvlc::libs
