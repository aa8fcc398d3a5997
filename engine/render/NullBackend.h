// NullBackend: a render backend without a GPU. It captures a black picture of the frame's size,
// saying so once in the log. It wants no draw list, so a headless run gathers none, unless told
// to record one: it then keeps what the last frame asked for (passes and screen quads, for
// tests).
#pragma once

#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

class NullBackend final : public RenderBackend {
public:
    // The frame size until the first beginFrame (what a capture before any frame gives).
    NullBackend(int width, int height) : width_(width), height_(height) {}
    const char* name() const override { return "null"; }
    void beginFrame(int width, int height) override;
    void drawPass(const RenderPass& pass) override { passes_.push_back(pass); }
    void drawScreenQuads(const std::vector<ScreenQuad>& quads) override;
    void endFrame() override { ++framesEnded_; }
    bool wantsDrawList() const override { return recording_; }
    std::vector<std::uint8_t> readPixelsRGB(int& width, int& height) override;

    // Off by default: whether the render system gathers each frame's passes and quads for it.
    void setRecording(bool on) { recording_ = on; }
    bool recording() const { return recording_; }

    // The passes of the frame begun last, in drawing order. Their mesh and material pointers
    // are only good while the drawn objects live.
    const std::vector<RenderPass>& passes() const { return passes_; }
    const std::vector<ScreenQuad>& screenQuads() const { return quads_; }
    int framesEnded() const { return framesEnded_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<RenderPass> passes_;
    std::vector<ScreenQuad> quads_;
    int framesEnded_ = 0;
    bool recording_ = false;
    bool captureLogged_ = false;
};

} // namespace engine
