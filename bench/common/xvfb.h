#pragma once
// An Xvfb server for a benchmark: it picks a free display and names it on a pipe.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace bench {

// Starts Xvfb with one 1280 x 1024 screen; returns its display (":N") and sets *pid, or
// returns "" when it did not start.
inline std::string StartXvfb(pid_t* pid) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    *pid = fork();
    if (*pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    ssize_t got = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (got <= 0) return "";
    return ":" + std::string(number, std::strcspn(number, "\n"));
}

}  // namespace bench
