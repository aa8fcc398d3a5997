// gd_assetgen: builds the game's textures (PNG), icons (PNG) and sounds (Ogg Vorbis) from the recipes in content/.
#include "AssetGen.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return assetgen::runCommandLine(args, std::cout, std::cerr);
}
