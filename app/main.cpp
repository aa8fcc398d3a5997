// Entry point of the desktop program.
#include <exception>
#include <iostream>

#include "app/Options.h"
#include "app/Program.h"

// A sanitizer build of the program reads the suppressions of the GL driver's leaks by itself
// (LSAN_OPTIONS, when set, still has the last word).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GD_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GD_ADDRESS_SANITIZER 1
#endif
#ifdef GD_ADDRESS_SANITIZER
// print_suppressions=0: a clean exit prints nothing about the suppressed leaks either.
extern "C" const char* __lsan_default_options() { return "suppressions=" GD_LSAN_SUPPRESSIONS ":print_suppressions=0"; }
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    gd::ParseResult parsed = gd::parseOptions(args);
    if (!parsed.error.empty()) {
        // The one line, and where the rest is: the whole usage text would scroll it away.
        std::cerr << "gobbledorf: " << parsed.error << "\nTry 'gobbledorf --help'.\n";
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
