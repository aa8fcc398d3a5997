// AnimationDataParams: one named flip-book animation as a layout gives it (frame names, cycle
// rate, loop count). In a layout:
//   { "_name": "Run", "_frameNames": ["run1", "run2"], "_fps": 30, "_loopCycles": -1 }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/FieldCodec.h"

namespace gd {

struct AnimationDataParams {
    std::string _name;                    // looked up exactly
    std::vector<std::string> _frameNames; // in playing order
    std::int32_t _fps = 0;                // the whole cycle lasts _fps / 60 seconds
    std::int32_t _loopCycles = 0;         // extra cycles after the first; negative: for ever

    static void describe(engine::RecordFields<AnimationDataParams>& r) {
        r.field("_name", &AnimationDataParams::_name)
            .field("_frameNames", &AnimationDataParams::_frameNames)
            .field("_fps", &AnimationDataParams::_fps)
            .field("_loopCycles", &AnimationDataParams::_loopCycles);
    }
};

} // namespace gd
