// Test main for the Windows build. The test exe doubles as a child program
// for the runner tests: "--child <mode>" makes it behave as one.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

static int run_as_child(const char* mode, int argc, char** argv) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written;
    auto write = [&](const std::string& bytes) { WriteFile(out, bytes.data(), (DWORD)bytes.size(), &written, nullptr); };
    if (strcmp(mode, "echo") == 0) {          // prints its arguments' bytes, then exits with 7
        for (int i = 3; i < argc; ++i)
            write(argv[i]);
        return 7;
    }
    if (strcmp(mode, "chunks") == 0) {        // a line split across writes, CR LF, no final LF
        write("first par");
        Sleep(50);
        write("t\r");
        Sleep(50);
        write("\nlast");
        return 0;
    }
    if (strcmp(mode, "env") == 0) {           // prints a variable's value
        char value[256] = {};
        DWORD length = GetEnvironmentVariableA(argv[3], value, sizeof(value));
        write(length ? std::string(value, length) : std::string("(absent)"));
        return 0;
    }
    if (strcmp(mode, "cwd") == 0) {
        char folder[MAX_PATH];
        DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
        write(std::string(folder, length));
        return 0;
    }
    if (strcmp(mode, "sleep") == 0) {         // writes a line, then waits to be killed
        write("before the kill\n");
        Sleep(60000);
        return 0;
    }
    if (strcmp(mode, "many") == 0) {          // n numbered lines
        int count = atoi(argv[3]);
        std::string text;
        for (int i = 1; i <= count; ++i)
            text += "line " + std::to_string(i) + "\n";
        write(text);
        return 0;
    }
    return 99;
}

int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "--child") == 0)
        return run_as_child(argv[2], argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
