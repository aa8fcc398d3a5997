// The answers a request's call-back receives, collected in order, for the request interface
// tests (host) and the ads tests.
#pragma once

#include <string>
#include <vector>

#include "framework/host/ExternalInterfaceHandler.h"

namespace gdtest {

struct Answer {
    gd::eEXTERNAL_REQ_TYPE type;
    std::string data, result;
    bool operator==(const Answer&) const = default;
};

// Collects every call-back answer.
struct Answers {
    std::vector<Answer> got;
    gd::ReceivedCallBack callback() {
        return [this](gd::eEXTERNAL_REQ_TYPE t, const std::string& d, const std::string& r) {
            got.push_back({t, d, r});
        };
    }
    // The answers as "Type data result" lines.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const Answer& a : got) out.push_back(std::string(gd::toString(a.type)) + " " + a.data + " " + a.result);
        return out;
    }
};

} // namespace gdtest
