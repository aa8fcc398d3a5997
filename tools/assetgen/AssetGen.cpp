// Generation of all assets from the recipe folder, change-aware writing, contact sheet, CLI.
#include "AssetGen.h"

#include "Glyphs.h"
#include "RecipeReader.h"
#include "Sound.h"
#include "Texture.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <thread>

namespace assetgen {

namespace fs = std::filesystem;

namespace {

// Runs jobs on a few threads. Each job writes only its own slot, so the result does not depend
// on the scheduling.
void runParallel(std::size_t count, const std::function<void(std::size_t)>& job) {
    // hardware_concurrency may return 0 when the number is not known, and the clamp turns that
    // into one thread. The upper limit is 8.
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::atomic<std::size_t> nextJob{0};
    // An exception that left a thread's function would end the program, so each job's exception is
    // kept in its own slot and thrown again on the calling thread.
    std::vector<std::exception_ptr> errors(count);
    auto worker = [&] {
        // The atomic increment hands each index to exactly one worker. A failed job does not stop
        // the others, so all of them have run by the time an error is reported.
        for (std::size_t i = nextJob++; i < count; i = nextJob++) {
            try {
                job(i);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread works as well, through the direct call
    // below.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    // The slots are read only after all threads have joined. The failure with the lowest index is
    // thrown, so the reported error does not depend on which thread finished first.
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

// Both pointers refer into the vector given to textureJobs, which must outlive the jobs and must
// not be resized meanwhile.
struct TextureJob {
    const TextureRecipe* recipe;
    const StateStyle* state; // null: the plain texture
    std::string name;
};

// A texture "a" with the state "pressed" gives two jobs, "a" and "a_pressed", the plain one first.
std::vector<TextureJob> textureJobs(const std::vector<TextureRecipe>& textures) {
    std::vector<TextureJob> jobs;
    for (const auto& t : textures) {
        jobs.push_back({&t, nullptr, t.name});
        for (const auto& s : t.states) jobs.push_back({&t, &s, t.name + "_" + s.name});
    }
    return jobs;
}

// A file that cannot be opened gives an empty result rather than an error, so writeAssets sees it
// as different from any non-empty asset and writes it again.
std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CheckerPaint final : public Paint {
public:
    // Squares are 12 pixels wide and dark where column plus row is even: (5, 5) is dark, (13, 5)
    // light and (13, 13) dark again. The cast drops the fraction, which suits the sheet's
    // coordinates, as they start at 0.
    Color at(Vec2 p) const override {
        bool dark = (static_cast<int>(p.x / 12.0f) + static_cast<int>(p.y / 12.0f)) % 2 == 0;
        float v = dark ? 0.60f : 0.72f;
        return {v, v, v + 0.04f, 1.0f};
    }
};

class InkPaint final : public Paint {
public:
    Color at(Vec2) const override { return {0.05f, 0.07f, 0.15f, 1.0f}; }
};

const char* kUsage = "usage: gd_assetgen RECIPES_DIR OUTPUT_DIR\n"
                     "       gd_assetgen --contact-sheet OUT.png RECIPES_DIR\n";

} // namespace

std::vector<GeneratedFile> generateAssets(const fs::path& recipesDir) {
    auto textures = loadTextureRecipes((recipesDir / kTextureRecipeFile).string());
    auto sounds = loadSoundRecipes((recipesDir / kSoundRecipeFile).string());
    // Pictures: every texture and state, and each size of every icon.
    std::vector<std::function<GeneratedFile()>> pictures;
    for (const TextureJob& job : textureJobs(textures)) {
        // A recipe with icon sizes yields only icons. For the others the list is empty, so the
        // loop below adds nothing.
        if (job.recipe->iconSizes.empty()) {
            pictures.push_back([job] {
                return GeneratedFile{"textures/" + job.name + ".png", encodePng(renderTexture(*job.recipe, job.state))};
            });
        }
        for (int side : job.recipe->iconSizes) {
            pictures.push_back([job, side] {
                return GeneratedFile{"icons/" + job.name + "_" + std::to_string(side) + ".png",
                                     encodePng(renderIcon(*job.recipe, side))};
            });
        }
    }

    // All slots exist before the threads start, so no job can move the vector under another.
    // Indices run over the pictures first and then the sounds: with 40 pictures, job 42 is sound
    // 2.
    std::vector<GeneratedFile> files(pictures.size() + sounds.size());
    runParallel(files.size(), [&](std::size_t i) {
        if (i < pictures.size()) {
            files[i] = pictures[i]();
        } else {
            const SoundRecipe& s = sounds[i - pictures.size()];
            files[i] = {"sounds/" + s.name + ".ogg", encodeOggVorbis(renderSound(s), s.sampleRate, s.name)};
        }
    });
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return files;
}

WriteReport writeAssets(const std::vector<GeneratedFile>& files, const fs::path& outDir) {
    WriteReport report;
    std::set<fs::path> made;
    for (const auto& f : files) {
        fs::path target = outDir / f.path;
        // Paths are normalised here and again in the stale check, so that different spellings of
        // one folder, such as "out/./icons" and "out/icons", compare equal. Otherwise a file just
        // made could be taken for a stale one.
        made.insert(target.lexically_normal());
        fs::create_directories(target.parent_path());
        // The size is compared first, so contents are read only when the lengths agree. An
        // identical file is not touched and keeps its modification time.
        if (fs::exists(target) && fs::file_size(target) == f.bytes.size() && readFile(target) == f.bytes) {
            ++report.unchanged;
            continue;
        }
        // Write beside the target and rename, so a reader never sees half a file.
        fs::path temp = target;
        temp += ".tmp";
        {
            // The inner block closes the stream before the rename, so its buffer has been handed
            // over by then. The temporary file sits in the target's folder, which keeps the rename
            // within one file system.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
            if (!out) throw std::runtime_error("cannot write " + temp.string());
        }
        fs::rename(temp, target);
        ++report.written;
    }
    for (const char* sub : {"textures", "icons", "sounds"}) {
        fs::path dir = outDir / sub;
        if (!fs::is_directory(dir)) continue;
        // Names are collected first and removed afterwards, because it is unspecified whether a
        // directory iterator notices changes made while it runs. Subfolders and files with other
        // extensions are left alone.
        std::vector<fs::path> stale;
        for (const auto& entry : fs::directory_iterator(dir)) {
            auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".png" || ext == ".ogg" || ext == ".wav") &&
                !made.count(entry.path().lexically_normal()))
                stale.push_back(entry.path());
        }
        std::sort(stale.begin(), stale.end());
        for (const auto& p : stale) {
            fs::remove(p);
            ++report.removed;
        }
    }
    return report;
}

std::vector<std::uint8_t> makeContactSheet(const fs::path& recipesDir) {
    auto textures = loadTextureRecipes((recipesDir / kTextureRecipeFile).string());
    auto jobs = textureJobs(textures);
    std::vector<Image> images(jobs.size());
    runParallel(jobs.size(), [&](std::size_t i) { images[i] = renderTexture(*jobs[i].recipe, jobs[i].state); });

    const int cell = 168, label = 22, pad = 8, columns = 10;
    // Rounds up, so 24 jobs need (24 + 9) / 10 = 3 rows. The sheet is then 1768 pixels wide and 3
    // * (168 + 22 + 8) + 8 = 602 high.
    const int rows = static_cast<int>((jobs.size() + columns - 1) / columns);
    const int width = columns * (cell + pad) + pad;
    const int height = rows * (cell + label + pad) + pad;
    Canvas sheet(width, height);
    // Checkerboard so that transparency and white shapes both show.
    DrawOp board;
    board.fill = std::make_unique<CheckerPaint>();
    sheet.draw(board, Affine{});
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        float x = static_cast<float>(pad + col * (cell + pad));
        float y = static_cast<float>(pad + row * (cell + label + pad));
        const Image& img = images[i];
        // The tighter side decides the scale and the cap at 1 keeps small pictures at their own
        // size. A picture of 336 by 84 gets 0.5, becomes 168 by 42, and is centred with 63 pixels
        // above and below.
        float fit = std::min(static_cast<float>(cell) / static_cast<float>(img.width),
                             static_cast<float>(cell) / static_cast<float>(img.height));
        fit = std::min(fit, 1.0f);
        float w = static_cast<float>(img.width) * fit, h = static_cast<float>(img.height) * fit;
        sheet.blit(img, x + (static_cast<float>(cell) - w) * 0.5f, y + (static_cast<float>(cell) - h) * 0.5f, w, h);

        TextStyle style;
        style.height = 9.0f;
        style.stroke = 1.6f;
        // The label is shortened from its end until it fits the cell, but never below four
        // characters.
        std::string name = jobs[i].name;
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        while (name.size() > 4 && textWidth(name, style) > static_cast<float>(cell)) name.pop_back();
        DrawOp text;
        text.shape =
            makeText(name, {x + static_cast<float>(cell) * 0.5f, y + static_cast<float>(cell) + 11.0f}, style, nullptr);
        text.fill = std::make_unique<InkPaint>();
        sheet.draw(text, Affine{});
    }
    return encodePng(sheet.toImage());
}

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        // This form is tested first, because the check below refuses a first argument that starts
        // with "-".
        if (args.size() == 3 && args[0] == "--contact-sheet") {
            auto png = makeContactSheet(args[2]);
            std::ofstream file(args[1], std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            if (!file) {
                err << "gd_assetgen: cannot write " << args[1] << "\n";
                return 1;
            }
            out << "gd_assetgen: contact sheet " << args[1] << "\n";
            return 0;
        }
        if (args.size() != 2 || args[0].starts_with("-") || args[1].starts_with("-")) {
            err << kUsage;
            return 2;
        }
        auto files = generateAssets(args[0]);
        WriteReport r = writeAssets(files, args[1]);
        out << "gd_assetgen: " << files.size() << " assets in " << args[1] << " (" << r.written << " written, "
            << r.unchanged << " unchanged, " << r.removed << " stale removed)\n";
        return 0;
    } catch (const RecipeError& e) {
        // Recipe errors share code 2 with wrong usage, while other failures give 1. The text
        // already begins with the file name, so no program name is put before it.
        err << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "gd_assetgen: " << e.what() << "\n";
        return 1;
    }
}

} // namespace assetgen
