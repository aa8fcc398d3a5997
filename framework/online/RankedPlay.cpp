// The screens' question to online play, and the program's answer.
#include "framework/online/RankedPlay.h"

namespace gd::RankedPlay {

namespace {
std::function<bool(std::optional<RunKind>)>& starter() {
    static std::function<bool(std::optional<RunKind>)> s;
    return s;
}
} // namespace

bool startInstead(RunKind kind) { return starter() && starter()(kind); }
bool againInstead() { return starter() && starter()(std::nullopt); }
void setStarter(std::function<bool(std::optional<RunKind>)> s) { starter() = std::move(s); }

} // namespace gd::RankedPlay
