// Writes the signal that this process is to get when its parent ends (0: none), to the file that
// its argument names, else to standard output.
#include <cstdio>
#include <sys/prctl.h>

int main(int argc, char** argv) {
    int signalNumber = -1;
    prctl(PR_GET_PDEATHSIG, &signalNumber);
    std::FILE* out = argc > 1 ? std::fopen(argv[1], "w") : stdout;
    if (!out)
        return 1;
    std::fprintf(out, "%d\n", signalNumber);
    return std::fclose(out) == 0 ? 0 : 1;
}
