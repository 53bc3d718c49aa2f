#pragma once
// A small streaming JSON writer for the inspect report.
#include <string>
#include <string_view>
#include <vector>

namespace qvlc::tools {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(const std::string& key);
    JsonWriter& String(std::string_view value);  // 8-bit text: UTF-8 when valid, else a code point per byte
    JsonWriter& Int(long long value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    JsonWriter& StringArray(const std::vector<std::string>& values);
    const std::string& Text() const { return out_; }

private:
    void Separate();
    std::string out_;
    std::vector<bool> first_;  // per open container: nothing written yet
    bool afterKey_ = false;
};

}  // namespace qvlc::tools
