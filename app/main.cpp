// Entry point of the desktop program.
#include <exception>
#include <iostream>

#include "app/Options.h"
#include "app/Program.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    gd::ParseResult parsed = gd::parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "gobbledorf: " << parsed.error << "\n" << gd::usageText();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << gd::usageText();
        return 0;
    }
    try {
        return gd::runProgram(parsed.options);
    } catch (const std::exception& e) {
        std::cerr << "gobbledorf: " << e.what() << "\n";
        return 1;
    }
}
