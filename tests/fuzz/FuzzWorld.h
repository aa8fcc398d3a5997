// The program's start-up for the fuzz harnesses: asset roots, every component type registered,
// the shipped settings, and a fresh engine with the program's systems in frame order (null
// rendering, silent audio). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/core/Engine.h"

namespace gdfuzz {

// Once per process: registration, asset roots, the shipped settings, a quiet log (the harnesses
// feed it garbage by design; stderr stays for the sanitizers' reports), and the user's data
// folder in scratchFolder().
void prepareProcess();

// Forgets what one input left behind: the shipped settings again, an empty in-memory preference
// store, no pending host messages, no host, the bridge's process state. (The template cache
// stays: it holds the content's own templates, which no input changes.)
void resetProcessState();

// A new engine, current until destroyed, with the program's systems. The caller owns it.
std::unique_ptr<engine::Engine> makeEngine();

// A private scratch folder of this process (made on first use), for inputs that are files.
const std::filesystem::path& scratchFolder();
// Writes `data` to scratchFolder()/name and returns the path.
std::filesystem::path writeScratchFile(const char* name, const std::uint8_t* data, std::size_t size);

// Steps `e` by `frames` frames of `dt` seconds.
void stepFrames(engine::Engine& e, int frames, float dt = 1.0f / 30.0f);

} // namespace gdfuzz
